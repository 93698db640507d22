// Uninstall data as the installer lays it out, built piece by piece so a
// test can bend any part of it.
#pragma once
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

typedef std::vector<uint8_t> Bytes;

struct FileSpec {
  std::string folder, name;
  uint8_t flags;
};
struct LinkSpec {
  uint8_t level;
  std::string folder, alternative, name;
};
struct KeySpec {
  uint32_t root;
  std::string key;
};

Bytes u16(uint32_t v);
Bytes u32(uint32_t v);
Bytes cat(const std::vector<Bytes>& parts);
Bytes text(const std::string& s);  // u16 length + bytes
Bytes block_head(uint16_t tag, uint16_t flags, uint32_t size);
Bytes block(uint16_t tag, uint16_t flags, const Bytes& body);
// A block whose body is a u32 count followed by `entries`.
Bytes counted(uint16_t tag, uint32_t count, const Bytes& entries);
Bytes entry(const std::string& folder, const std::string& name, uint8_t flags);
Bytes file_entries(const std::vector<FileSpec>& files);
Bytes shortcut_entries(const std::vector<LinkSpec>& links);
Bytes key_list(const std::vector<KeySpec>& keys);
Bytes end_marker();
// A PE header of the given machine with sections (raw offset, raw size).
Bytes pe_header(uint16_t machine, const std::vector<std::pair<uint32_t, uint32_t>>& sections);
