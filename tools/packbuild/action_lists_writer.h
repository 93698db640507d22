// The per-language INI (5184), registry (5185) and file-edit (5186) lists,
// encoded and scrambled with the installer's keys. The manifest gives them as
// a language's "ini_entries", "registry_entries" and "file_edits"
// (manifest_actions.cpp).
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
