// What an installation left for its uninstaller: the uninstall data after
// the uninstaller's program image (layout: package_format.h), read into
// plain lists. Everything is checked before anything is removed: data that
// does not parse exactly is damage, and damage removes nothing.
#pragma once
#include <stddef.h>
#include <stdint.h>

// A length-counted text inside the data (not NUL-terminated).
struct Text {
  const char* at;
  uint16_t length;
};

struct FileEntry {
  Text folder;  // ".", ".\sub" (below the uninstall folder) or absolute
  Text name;
  uint8_t flags;  // kEntry...
};

struct ShortcutEntry {
  uint8_t level;  // subfolders the installation made above the link's folder
  Text folder;
  Text alternative;  // where the shell saved the link instead; may be empty
  Text name;
};

struct KeyEntry {
  uint32_t root;  // predefined HKEY value, 0x80000000 to 0x80000003
  Text key;
};

// Every installation's entries in the order written (append mode puts a
// later installation after an earlier one).
struct UninstallList {
  FileEntry* files;
  uint32_t file_count;
  ShortcutEntry* shortcuts;
  uint32_t shortcut_count;
  KeyEntry* keys;
  uint32_t key_count;
};

enum ListResult {
  kListRead = 0,
  kListNoData = 1,   // the program without uninstall data
  kListDamaged = 2,  // cut, flipped or otherwise not as the installer writes it
  kListOutOfMemory = 3,
};

// The end of the program image of a PE file whose first `size` bytes are
// `head`: where the last section's raw data ends. 0 when it is not a PE file
// or its section table does not lie within `head`.
uint32_t image_end(const uint8_t* head, uint32_t size);

// Reads the bytes from the image end to the end of the file. The texts of
// `list` point into `data`, which must outlive it.
ListResult read_uninstall_list(const uint8_t* data, size_t size, UninstallList& list);
void free_uninstall_list(UninstallList& list);

// The full path of an entry (kMaxPath bytes): folder "." and ".\sub" count
// from `uninstall_folder` (no trailing backslash). False when it does not
// fit.
bool entry_path(const char* uninstall_folder, Text folder, Text name, char* out);
// Whether the entry's folder is the uninstall folder or below it.
bool in_uninstall_folder(Text folder);
// A text as a NUL-terminated path (kMaxPath bytes); false when too long.
bool text_path(Text text, char* out);
