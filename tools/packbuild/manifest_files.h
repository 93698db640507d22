// The "files" and "uninstall_keys" of a language in the manifest, and what
// they become: the language's file list and uninstall key list blocks, the
// stored streams in the data area and the uninstaller's file prefix.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "manifest.h"

// Reads `language["files"]` and `language["uninstall_keys"]` (path names the
// language in error messages; file names count from base_dir).
bool read_language_files(const nlohmann::json& language, const std::string& path,
                         const std::string& base_dir, Storage default_storage,
                         LanguageSettings& lang, BuildError& error);
// Once the whole manifest is read: appends every language's streams to the
// data area after the payload, puts each file list and uninstall key list
// right after its language record, and fills the file prefix from the
// uninstaller when the manifest gives none.
bool place_language_files(Manifest& manifest, BuildError& error);
