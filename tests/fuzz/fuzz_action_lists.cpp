// Arbitrary bytes as each of the three package lists, as ":hex:" data and
// numbers, as a TrueType file for the font-name reader and as the file a
// pattern is searched in.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "actions/action_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* list = (uint8_t*)malloc(size ? size : 1);
  memcpy(list, data, size);
  ListReader r;
  IniEntry ini;
  RegistryEntry reg;
  FileEdit edit;
  start_list(r, list, (uint32_t)size);
  while (next_ini_entry(r, ini)) {
    if (strlen(ini.value) >= size) abort();
  }
  start_list(r, list, (uint32_t)size);
  while (next_registry_entry(r, reg)) {
    uint8_t* out = (uint8_t*)malloc(strlen(reg.data) + 1);
    if (decode_hex_data(reg.data, out) > strlen(reg.data)) abort();
    parse_decimal(reg.data);
    free(out);
  }
  start_list(r, list, (uint32_t)size);
  while (next_file_edit(r, edit)) {
    if (edit.pattern + edit.pattern_length > list + size) abort();
  }
  free(list);

  static char path[64];
  if (!path[0]) {
    snprintf(path, sizeof(path), "/tmp/fuzz_action_lists.%d", (int)getpid());
    atexit([] { unlink(path); });
  }
  FILE* f = fopen(path, "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  char name[kFontNameSize];
  read_font_name(path, name);
  if (strlen(name) > kFontNameSize - 12) abort();
  FileHandle h = open_for_reading(path);
  uint32_t at;
  if (size > 4 && find_pattern(h, data + size - 4, 4, &at) && at > size - 4) abort();
  close_file(h);
  return 0;
}
