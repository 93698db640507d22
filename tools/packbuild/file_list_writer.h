// File lists (block 5178) and uninstall key lists (block 5189) of a
// language, and the stored streams of its files in the data area. Record
// layout: package_format.h.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "byte_buffer.h"
#include "core/package_format.h"

const uint16_t kOwnLanguage = 0xFFFF;
const uint32_t kNotInDataArea = 0xFFFFFFFF;

// One file record as the manifest describes it.
struct FileEntry {
  uint16_t state = 0;  // kStatePatch, kStateUninstaller
  uint16_t icon_index = 0;
  uint32_t flags = 0, extra_flags = 0, type = 0;
  bool has_stream = false;  // content goes into the data area
  Bytes content;            // the installed file's bytes
  uint8_t method = 1;       // 1 zlib, 2 bzip2
  uint32_t size = 0;        // written as the record's size when there is no stream
  uint32_t version_high = 0, version_low = 0, translation = 0;
  uint64_t times[3] = {0, 0, 0};  // creation, last access, last write
  uint32_t base_index = 0;        // patch records only; else the own position
  uint16_t base_list = 0;         // kOwnLanguage: the record's own, until resolved
  Bytes patch;  // patch records: their stored stream (patch_writer.h)
  uint32_t data_offset = kNotInDataArea;  // set by encode_file_list
  uint32_t stored_size = 0;               // of its stream; set by encode_file_list
  std::string strings[kRecStringCount];  // ANSI
};

// A separate data file: the stored stream of a record with kFileDownload,
// fetched by the installer from "<data file prefix><number>.bin". The number
// is the record's data offset; the numbers count the data files' bytes, so
// that no two files share one.
struct DataFile {
  uint32_t number;
  Bytes stream;
};

// A range of the data area [from, to) that must lie on one disk file.
struct DataSpan {
  uint32_t from, to;
};

struct UninstallKey {
  uint32_t root;  // predefined key handle value
  std::string key;
};

// A stored stream: the method byte and the compressed bytes.
bool encode_stream(const Bytes& content, uint8_t method, Bytes& stream);

// Appends the streams of `files` to `data` and returns the file list body
// (u32 count, records). False when the data area would pass 4 GiB. With
// `store_incompressible`, a stream that would be larger than the same bytes
// in stored zlib blocks is written that way instead (method 1), so that
// the installer copies it rather than decoding it. With `data_files`, the
// streams of records with kFileDownload become data files instead. Sets
// each record's data_offset when its stream went into `data`.
bool encode_file_list(std::vector<FileEntry>& files, Bytes& data, Bytes& list,
                      std::string& problem, bool store_incompressible = false,
                      std::vector<DataFile>* data_files = nullptr);

// A uninstall key list: one block of tag 4663 (u32 count, then per key u32
// root, u16 length, path), in the uninstall data's block format.
Bytes encode_uninstall_keys(const std::vector<UninstallKey>& keys);

// The placeholder the installer overwrites with the file entry block head:
// the last 8 bytes of an installed uninstaller.
Bytes uninstall_data_placeholder();

// Rolling checksum of the installed bytes.
uint32_t file_checksum_of(const Bytes& content);
