// What a language's "files" and "uninstall_keys" become once the whole
// manifest is read (manifest_reader.h reads them): the language's file list
// and uninstall key list blocks, the stored streams in the data area and the
// uninstaller's file prefix.
#pragma once
#include "manifest.h"

// Appends every language's streams to the data area after the payload, puts
// each file list and uninstall key list right after its language record,
// and fills the file prefix from the uninstaller when the manifest gives
// none.
bool place_language_files(Manifest& manifest, BuildError& error);
