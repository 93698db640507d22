// Installer files made around fuzz bytes: a small program image, the magic,
// plain (uncompressed) blocks and the end block, so each target reaches
// its parser through load_package and the checks the reader applies.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "core/package_format.h"

// A per-process file name, removed when the fuzzer ends.
inline const char* fuzz_package_path() {
  static char path[64];
  if (!path[0]) {
    snprintf(path, sizeof path, "/tmp/fuzz_package_%d.exe", (int)getpid());
    atexit([] { unlink(path); });
  }
  return path;
}

inline FILE* begin_package() {
  FILE* f = fopen(fuzz_package_path(), "wb");
  if (!f) abort();
  static const uint8_t image[kMagicEarliest] = {'M', 'Z'};
  static const uint8_t magic[kMagicSize] = {0x77, 0x77, 0x67, 0x54, 0x29, 0x48};
  fwrite(image, 1, sizeof image, f);
  fwrite(magic, 1, sizeof magic, f);
  return f;
}

inline void put_block(FILE* f, uint16_t tag, const void* body, uint32_t size) {
  uint8_t head[kBlockHeadSize] = {(uint8_t)tag, (uint8_t)(tag >> 8), 0, 0,
                                  (uint8_t)size, (uint8_t)(size >> 8), (uint8_t)(size >> 16),
                                  (uint8_t)(size >> 24)};
  fwrite(head, 1, sizeof head, f);
  fwrite(body, 1, size, f);
}

// A language record with every offset absent: sound, and no texts.
inline void put_empty_language(FILE* f) {
  static const uint8_t record[kLangHeaderSize] = {};
  put_block(f, kTagLanguage, record, sizeof record);
}

// End block and an empty data area.
inline void end_package(FILE* f) {
  static const uint8_t end[kBlockHeadSize + 4] = {0x7F, 0x7F};
  fwrite(end, 1, sizeof end, f);
  fclose(f);
}

// True when [p, p + n) lies within [base, base + size).
inline bool within(const void* p, size_t n, const void* base, size_t size) {
  const uint8_t *a = (const uint8_t*)p, *b = (const uint8_t*)base;
  return a >= b && a <= b + size && n <= (size_t)(b + size - a);
}
