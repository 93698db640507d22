// The manifest's vocabulary: the keys of each of its objects and the names
// of file flags and destinations. The readers check every object against
// these sets, and packbuild --list-fields prints them, so that the JSON
// Schema (manifest.schema.json) can be checked against what is read.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

struct KeySet {
  const char* const* keys;
  size_t count;
};

extern const KeySet kTopKeys, kLayoutKeys, kFontKeys, kInstalledKeyKeys, kPictureKeys,
    kControlKeys, kPageKeys, kSidePanelKeys, kBannerKeys, kBackgroundKeys, kBackgroundTitleKeys,
    kTitleStyleKeys, kUninstallModeKeys, kFilePrefixKeys, kRawBlockKeys, kDataKeys, kLanguageKeys,
    kFolderRegistryKeys, kFolderIniKeys, kStringGroupKeys, kFileKeys, kPatchBaseKeys,
    kUninstallKeyKeys, kIniEntryKeys, kRegistryEntryKeys, kFileEditKeys;

// The position of `key` in `set`, or -1.
int key_index(const KeySet& set, const std::string& key);

// Every object of the manifest, one a line: its place ("languages[].files[]",
// "" for the manifest itself), a colon and its keys.
std::string manifest_fields_text();

struct NamedValue {
  const char* name;
  uint32_t value;
};

// File record flags (kFile...) and destination types, by their manifest names.
extern const NamedValue kFileFlagNames[16];
extern const NamedValue kDestinationNames[11];
