/*
 * Encodes the INI, registry and file-edit action lists into block contents. Each encoder reserves
 * two leading bytes and appends every entry's fields in a fixed order. finish then stores the
 * entry count in those bytes and passes the whole buffer through unscramble_list with that list's
 * key. An empty list yields an empty buffer.
 */
#include "action_lists_writer.h"

#include "actions/action_lists.h"
#include "core/package_format.h"

namespace {

// The count goes little-endian into the two reserved bytes, so 300 entries give 0x2C then 0x01;
// the key's transform covers these count bytes too.
Bytes finish(Bytes b, size_t count, uint8_t key) {
  if (!count) return Bytes();
  b[0] = (uint8_t)count;
  b[1] = (uint8_t)(count >> 8);
  unscramble_list(b.data(), (uint32_t)b.size(), key);
  return b;
}

}  // namespace

Bytes encode_ini_list(const std::vector<IniListEntry>& entries) {
  Bytes b(2);
  for (const IniListEntry& e : entries) {
    b.push_back(e.flags);
    append_text(b, e.file);
    append_text(b, e.section);
    append_text(b, e.key);
    append_text(b, e.value);
  }
  return finish(b, entries.size(), kIniListKey);
}

Bytes encode_registry_list(const std::vector<RegistryListEntry>& entries) {
  Bytes b(2);
  for (const RegistryListEntry& e : entries) {
    append_u32(b, e.root_index);
    b.push_back(e.flags);
    append_text(b, e.key);
    append_text(b, e.name);
    append_text(b, e.data);
  }
  return finish(b, entries.size(), kRegistryListKey);
}

Bytes encode_file_edit_list(const std::vector<FileEditEntry>& entries) {
  Bytes b(2);
  for (const FileEditEntry& e : entries) {
    append_u32(b, e.offset);
    append_u32(b, (uint32_t)e.pattern.size());
    append_u32(b, 0);
    b.push_back(e.flags);
    append_text(b, e.file);
    append_text(b, e.text);
    // The raw pattern bytes go last, and their length is the second u32 written above.
    b.insert(b.end(), e.pattern.begin(), e.pattern.end());
  }
  return finish(b, entries.size(), kFileEditListKey);
}
