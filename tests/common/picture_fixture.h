// Packed device-independent bitmaps and page pictures blocks for tests.
#pragma once
#include <stdint.h>

#include "test_files.h"

struct TestPicture {
  int32_t width = 4, height = 2;  // negative height: top-down rows
  uint16_t bits = 24, planes = 1;
  uint32_t header_size = 40, compression = 0, colours_used = 0;
  uint32_t table_entries = ~0u;  // written table size; ~0: as the header says
  int64_t row_bytes = -1;        // pixel bytes to write; -1: exactly enough
  uint32_t fill = 0;  // 0x00RRGGBB: every table entry, and every pixel of 24 or 32 bits
};

// BITMAPINFOHEADER, colour table and pixel rows.
Bytes packed_dib(const TestPicture& picture);
// u32 count, count u32 offsets, then the pictures; an empty picture leaves
// its offset 0.
Bytes page_pictures_block(const std::vector<Bytes>& pictures);
