// Whole installer files through the package reader: any bytes after a
// small program image, with the magic in front or not.
//
// Input: u8 mode (bit 0: put the magic before the bytes; bit 1: resume
// mode; bits 2-3: screen size), then the file's bytes after offset 1020.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/string_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t mode = data[0];
  char path[64];
  snprintf(path, sizeof path, "/tmp/fuzz_package_%d.exe", (int)getpid());
  FILE* f = fopen(path, "wb");
  if (!f) abort();
  static const uint8_t image[1020] = {'M', 'Z'};
  fwrite(image, 1, sizeof image, f);
  if (mode & 1) {
    static const uint8_t magic[6] = {0x77, 0x77, 0x67, 0x54, 0x29, 0x48};
    fwrite(magic, 1, 6, f);
  }
  fwrite(data + 1, 1, size - 1, f);
  fclose(f);

  SetupState state;
  init_setup_state(state);
  static const int sizes[4][2] = {{640, 480}, {800, 600}, {1024, 768}, {1920, 1080}};
  state.screen_width = sizes[(mode >> 2) & 3][0];
  state.screen_height = sizes[(mode >> 2) & 3][1];
  state.resume_language = (mode & 2) ? 1 : 0;
  copy_path(state.source_path, path);
  if (load_package(state)) {
    // Everything a later stage reads must be readable.
    for (int g = 0; g < 14; ++g)
      for (int i = 0; i < 40; ++i) (void)strlen(string_at(state, g, i));
    for (int l = 0; l < state.language_count; ++l) select_language(state, l);
  }
  free_package(state);
  unlink(path);
  return 0;
}
