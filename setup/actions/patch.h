// Binary patches: a patch record's streams turn a base file into the new
// file (the stream format: patch_decoder.h).
#pragma once
#include <stdint.h>

#include "core/setup_state.h"

// Builds the new file beside `base_file` (".$AA") from the base and the
// streams of `record`, read from `source` (the data area positioned at the
// record's data, or its fetched data file), checks it against the record's
// size and checksum and puts it in the base file's place. `destination`
// names the file being installed in messages. False with error_code set;
// the base file is then as it was.
bool apply_patch(SetupState& state, const uint8_t* record, const char* base_file,
                 const char* destination, FileHandle& source, int progress_from,
                 int progress_to);
