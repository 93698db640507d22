// Binary patches: a patch record's streams turn a base file into the new
// file.
#pragma once
#include <stdint.h>

#include "setup_state.h"

// Builds the new file from `base_file` and the streams of `record`, read
// from `source` (the data area positioned at the record's data, or its
// fetched data file), then replaces the base file with it. False with
// error_code set.
bool apply_patch(SetupState& state, const uint8_t* record, const char* base_file,
                 FileHandle& source, int progress_from, int progress_to);
