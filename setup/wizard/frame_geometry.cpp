#include "wizard/frame_geometry.h"

#include "core/package_format.h"

// The component at `shift` of a gradient row: c1 + t^2 (c2 - c1) / H^2,
// truncated toward zero. In doubles, since t^2 * 255 exceeds 32 bits on
// tall screens and 64-bit division would add a runtime helper; the
// products stay exact far beyond any screen height.
static uint32_t gradient_component(uint32_t top, uint32_t bottom, int shift, double t2,
                                   double h2) {
  int c1 = (int)(top >> shift & 0xFF), c2 = (int)(bottom >> shift & 0xFF);
  return (uint32_t)(c1 + (int)(t2 * (c2 - c1) / h2)) << shift;
}

uint32_t gradient_colour(uint32_t top, uint32_t bottom, int y, int height) {
  if (height <= 0) return top;
  int t = y < height ? (y > 0 ? y : 0) : height;
  double t2 = (double)t * t, h2 = (double)height * height;
  return gradient_component(top, bottom, 0, t2, h2) | gradient_component(top, bottom, 8, t2, h2) |
         gradient_component(top, bottom, 16, t2, h2);
}

const uint8_t kDitherTable[64] = {
    0, 3, 1, 4, 2, 5, 3, 6,  //
    7, 4, 6, 3, 5, 2, 4, 1,  //
    2, 5, 3, 6, 4, 7, 5, 0,  //
    1, 6, 0, 5, 7, 4, 6, 3,  //
    4, 7, 5, 0, 6, 1, 7, 2,  //
    3, 0, 2, 7, 1, 6, 0, 5,  //
    6, 1, 7, 2, 0, 3, 1, 4,  //
    5, 2, 4, 1, 3, 0, 2, 7,
};

// 8 pixels of 3 bytes make a row of 24 bytes, already a multiple of 4.
void fill_dither_tile(const uint32_t row_colours[8], uint8_t* pixels) {
  for (int k = 0; k < 64; ++k) {
    uint32_t c = row_colours[kDitherTable[k]];
    pixels[0] = (uint8_t)(c >> 16);  // blue, green, red
    pixels[1] = (uint8_t)(c >> 8);
    pixels[2] = (uint8_t)c;
    pixels += 3;
  }
}

void place_background_picture(uint32_t flags, int client_width, int client_height, int width,
                              int height, int* x, int* y) {
  *x = flags & kLayoutRight ? client_width - width
       : flags & kLayoutCentreX ? (client_width - width) / 2 : 0;
  *y = flags & kLayoutBottom ? client_height - height
       : flags & kLayoutCentreY ? (client_height - height) / 2 : 0;
}

PaintRect banner_picture_rect(uint32_t flags, int banner_width, int banner_height, int width,
                              int height) {
  int x = 0, y = 0;
  if (flags & kPageBannerCentred) {
    y = (banner_height - height) / 2;
    x = y > 0 ? y : 0;
  }
  if (flags & kPageBannerPictureRight) x = banner_width - width - x;
  PaintRect r = {x, y, x + width, y + height};
  return r;
}

PaintRect side_picture_rect(uint32_t flags, int panel_width, int panel_height, int width,
                            int height) {
  if (flags & kPageSideCentred) {
    int x = (panel_width - width) / 2, y = (panel_height - height) / 2;
    PaintRect r = {x, y, x + width, y + height};
    return r;
  }
  PaintRect r = {0, 0, width < panel_width ? width : panel_width,
                 height < panel_height ? height : panel_height};
  return r;
}

// Header fields: +4 i32 width, +8 i32 height, +12 u16 planes, +14 u16 bits
// per pixel, +16 u32 compression (0 = uncompressed), +32 u32 colours used.
// Compressed pictures are refused: their rows cannot be bounded before
// the system decodes them.
bool check_packed_dib(const uint8_t* dib, uint32_t size, PictureInfo* info) {
  if (!dib || size < kDibHeaderSize || get_u32(dib) != kDibHeaderSize) return false;
  int width = (int)get_u32(dib + 4), height = (int)get_u32(dib + 8);
  int bits = get_u16(dib + 14);
  uint32_t colours = get_u32(dib + 32);
  if (get_u16(dib + 12) != 1 || get_u32(dib + 16) != 0 || width <= 0 || height == 0 ||
      colours > 256)
    return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (!colours && bits <= 8) colours = 1u << bits;
  uint32_t rows_offset = kDibHeaderSize + 4 * colours;
  uint64_t stride = ((uint64_t)width * (uint32_t)bits + 31) / 32 * 4;
  uint64_t rows = height < 0 ? (uint64_t)(-(int64_t)height) : (uint64_t)height;
  if (rows_offset > size || stride > size || stride * rows > size - rows_offset) return false;
  info->width = width;
  info->height = height;
  info->bits = bits;
  info->colours = colours;
  info->rows_offset = rows_offset;
  return true;
}

const uint8_t* find_page_picture(const uint8_t* block, uint32_t size, int number,
                                 PictureInfo* info) {
  if (!block || size < 4 || number < 1 || (uint32_t)number > get_u32(block) ||
      (uint32_t)number > (size - 4) / 4)
    return nullptr;
  uint32_t offset = get_u32(block + 4 * (uint32_t)number);
  if (!offset || offset >= size) return nullptr;
  return check_packed_dib(block + offset, size - offset, info) ? block + offset : nullptr;
}
