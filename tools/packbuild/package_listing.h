// Reads back what an installer file holds, through the installer's own
// package reader (locate_package, read_block_body): the blocks after the
// package magic, the end block, the data-area size and the disk files
// beside it.
#pragma once
#include <string>
#include <vector>

#include "byte_buffer.h"

// A record of a file list block.
struct ListedFile {
  std::string path, target_folder;  // ANSI, as stored
  uint16_t state;
  uint32_t flags, type, size, data_offset, stored_size, base_index;
  uint16_t base_list;
  int method;  // its stream's first byte (1 zlib, 2 bzip2); -1: none, or not found
};

struct ListedBlock {
  uint32_t offset;  // of the head in the file
  uint16_t tag;
  uint16_t flags;
  uint32_t size;    // body bytes in the file
  Bytes content;    // decoded when compressed
  int read_result;  // read_block_body's result: 0, kBlockNoMemory, kBlockBadStream
  std::vector<ListedFile> files;  // a file list's records
  bool files_cut;                 // a file list whose records are not sound
};

struct ListedDisk {
  std::string path;
  uint32_t file_size;
  uint32_t data_held;  // its u32 head
};

// The Windows program the package rides on, from its PE headers.
enum ProgramKind {
  kProgramUnknown = 0,
  kProgramX86 = 1,  // PE32, i386: the 32-bit installer
  kProgramX64 = 2,  // PE32+, x86-64: the installer for 64-bit Windows
};

struct PackageListing {
  uint32_t file_size;
  int program_kind;
  uint32_t package_offset;  // first block head, after the magic
  std::vector<ListedBlock> blocks;
  uint16_t end_flags;
  uint32_t data_size_offset;
  uint32_t data_held;  // D0
  std::vector<ListedDisk> disks;
};

enum ListResult {
  kListOk = 0,
  kListCannotOpen = 1,
  kListNoMagic = 2,
  kListTruncated = 3,  // a block head or body, or the end, is missing
};

int read_package(const std::string& path, PackageListing& listing);
// The kind of program whose first bytes are `head` (the DOS header's offset
// of the PE headers, the signature and the machine field).
int program_kind(const uint8_t* head, size_t size);
// The text of packbuild --list.
std::string describe_package(const std::string& path, const PackageListing& listing);
const char* tag_name(uint16_t tag);
// A text of a block at `offset` (0 = absent); empty when it runs past the end.
std::string text_at(const Bytes& content, uint32_t offset);
