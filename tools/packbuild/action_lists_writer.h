// The per-language INI (5184), registry (5185) and file-edit (5186) lists:
// read from a language's "ini_entries", "registry_entries" and "file_edits"
// in the manifest, encoded and scrambled with the installer's keys.
//
//   "ini_entries": [{"file", "section", "key", "value", "only_if_absent"}]
//   "registry_entries": [{"root": "HKCR"|"HKCU"|"HKLM"|"HKU"|0-4, "key",
//       "name", "data", "number", "only_if_absent", "delete"}]
//   "file_edits": [{"file", "text", "offset" | "after": "pattern",
//       "append", "new_line"}]
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "byte_buffer.h"

struct IniListEntry {
  uint8_t flags;
  std::string file, section, key, value;  // ANSI
};
struct RegistryListEntry {
  uint32_t root_index;
  uint8_t flags;
  std::string key, name, data;
};
struct FileEditEntry {
  uint32_t offset;  // 0xFFFFFFFF: after `pattern`
  uint8_t flags;
  std::string file, text;
  Bytes pattern;
};
struct ActionLists {
  std::vector<IniListEntry> ini;
  std::vector<RegistryListEntry> registry;
  std::vector<FileEditEntry> edits;
};

// Block contents, scrambled as stored; empty for an empty list.
Bytes encode_ini_list(const std::vector<IniListEntry>& entries);
Bytes encode_registry_list(const std::vector<RegistryListEntry>& entries);
Bytes encode_file_edit_list(const std::vector<FileEditEntry>& entries);

// Reads the three lists of one language from its JSON text (an object);
// `path` names the language in errors. Absent lists stay empty.
bool parse_action_lists(const std::string& language_json, const std::string& path,
                        ActionLists& lists, BuildError& error);
