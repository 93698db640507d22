// Arbitrary bytes as the uninstall data after the uninstaller's image, and
// as the image's own header. Whatever reads as a list must hold only texts
// inside the input that pass the path rules.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "core/path_utils.h"
#include "uninstall_list.h"

static void check_text(Text t, const uint8_t* data, size_t size) {
  if ((const uint8_t*)t.at < data || (const uint8_t*)t.at + t.length > data + size) abort();
  if (memchr(t.at, 0, t.length)) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  image_end(data, (uint32_t)size);
  UninstallList list;
  if (read_uninstall_list(data, size, list) != kListRead) return 0;
  char path[kMaxPath];
  for (uint32_t i = 0; i < list.file_count; ++i) {
    check_text(list.files[i].folder, data, size);
    check_text(list.files[i].name, data, size);
    if (memchr(list.files[i].name.at, '\\', list.files[i].name.length)) abort();
    entry_path("C:\\Program Files\\Atlas", list.files[i].folder, list.files[i].name, path);
  }
  for (uint32_t i = 0; i < list.shortcut_count; ++i) {
    check_text(list.shortcuts[i].folder, data, size);
    check_text(list.shortcuts[i].alternative, data, size);
    check_text(list.shortcuts[i].name, data, size);
  }
  for (uint32_t i = 0; i < list.key_count; ++i) {
    check_text(list.keys[i].key, data, size);
    if (list.keys[i].key.length == 0) abort();
  }
  free_uninstall_list(list);
  return 0;
}
