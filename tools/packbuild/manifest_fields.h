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

// The registry's predefined roots, valued by their index in package records
// (kRootClassesRoot ...); the last one only for a language's folder record.
// A root's key handle value is kKeyClassesRoot plus its index.
extern const NamedValue kRootNames[5];
const uint32_t kKeyClassesRoot = 0x80000000u;
const uint32_t kKeyCurrentUser = 0x80000001u;
const uint32_t kKeyLocalMachine = 0x80000002u;
const uint32_t kKeyUsers = 0x80000003u;

// The wizard's pages by name; the other page numbers have no page.
extern const NamedValue kPageNames[8];
// The controls the wizard fills or reads, by name, valued by their ids.
extern const NamedValue kControlNames[39];

// Entries of the string table by name: "messages" (group 7), "buttons"
// (group 8), and each page's group under the page's name, with the page
// texts (the banner's title and subtitle, the texts of controls 1000 to
// 1003) and the page's own entries.
struct NamedGroup {
  const char* key;  // in a language's "strings"
  int group;
  bool page;                  // kPageTexts name entries too
  const NamedValue* entries;  // valued by their index in the group
  size_t count;
};
extern const NamedValue kPageTexts[6];
extern const NamedGroup kNamedGroups[10];
