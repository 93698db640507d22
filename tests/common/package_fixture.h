// Builds installer files for tests, block by block, with streams compressed
// by the real zlib and libbzip2 encoders.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "test_files.h"

enum Storage { kPlain = 0, kZlib = 1, kBzip2 = 2 };

struct TestBlock {
  uint16_t tag;
  Bytes content;
  Storage storage = kPlain;
  uint16_t extra_flags = 0;
  int64_t size_override = -1;  // head size to write instead of the real one
};

struct TestPackage {
  Bytes image;                 // the program; padded with zeros to magic_at
  uint32_t magic_at = 1020;
  std::vector<TestBlock> blocks;
  bool end_block = true;
  Bytes data;                  // data area held in the installer file
  int64_t data_size_override = -1;
};

Bytes build_installer(const TestPackage& package);
Bytes compressed_body(const Bytes& content, Storage storage);  // u32 size + method + stream

struct TestLanguage {
  uint16_t flags = 0;
  uint32_t flags2 = 0;
  std::string product = "Sample", version = "English", default_folder = "C:\\Sample";
  uint32_t folder_root = 0;
  std::string folder_key, folder_value, ini_file, ini_section, ini_key;
  std::vector<uint8_t> pages = {0, 3, 4, 5, 6};
  std::vector<std::vector<std::string>> groups;  // up to 13; empty = absent
};
Bytes language_record(const TestLanguage& language);

// A layout block of the header size with the given page record offsets
// (each pointing at a zeroed 56-byte record appended after the header).
Bytes layout_block(int pages_with_records = 0, uint32_t installed_root = 0,
                   const std::string& installed_key = "");

// One file record of a file list (layout in package_format.h).
struct TestFileRecord {
  uint16_t state = 0;      // kStatePatch, kStateUninstaller
  uint32_t flags = 0x000FE000;  // every Windows version
  uint32_t extra_flags = 0;
  uint32_t type = 0;
  uint32_t checksum = 0, size = 0;
  uint32_t data_offset = 0, stored_size = 0;
  uint32_t base_index = 0;
  uint16_t base_list = 0;
  uint32_t version_high = 0, version_low = 0, translation = 0;  // written with flags 0x2 / 0x4
  uint64_t times[3] = {0, 0, 0};                               // written with flags 0x8
  std::vector<std::string> strings;  // string 0 first; missing ones are empty
};
Bytes file_record(const TestFileRecord& record);
// u32 count and the records.
Bytes file_list(const std::vector<TestFileRecord>& records);
// Appends `content` as a stored stream to `data` and points the record at
// it, with the content's size and checksum.
void store_file(Bytes& data, TestFileRecord& record, const Bytes& content,
                Storage storage = kZlib);
