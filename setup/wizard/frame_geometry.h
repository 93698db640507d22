// The arithmetic of the background and wizard frame painting: colours,
// picture positions and the checks of the packed pictures. No Windows
// headers, so it runs natively under the sanitizers.
#pragma once
#include <stdint.h>

#include "core/package_format.h"

// Colours are COLORREF values, 0x00BBGGRR; kNoColour is the system default.

struct PaintRect {
  int left, top, right, bottom;
};

// Colour of gradient row y on a client area `height` rows high: each
// component moves from top to bottom with the square of the row, so slowly
// at the top and fast at the bottom. Rows at or below `height` are `bottom`.
uint32_t gradient_colour(uint32_t top, uint32_t bottom, int y, int height);

// Which of a band's 8 row colours each pixel of the 8x8 pattern takes, in
// the order a bottom-up DIB stores them.
extern const uint8_t kDitherTable[64];
const int kDitherTileBytes = 8 * 8 * 3;
// The 24-bit pixel rows of the dithered 8x8 pattern of one band.
void fill_dither_tile(const uint32_t row_colours[8], uint8_t* pixels);

// Top-left corner of an unscaled background picture (neither tiled nor
// stretched) on the client area.
void place_background_picture(uint32_t layout_flags, int client_width, int client_height,
                              int width, int height, int* x, int* y);
// The banner picture's rectangle on a banner of the given size.
PaintRect banner_picture_rect(uint32_t page_flags, int banner_width, int banner_height,
                              int width, int height);
// The side picture's rectangle on a side panel of the given size.
PaintRect side_picture_rect(uint32_t page_flags, int panel_width, int panel_height, int width,
                            int height);
// Each component halved: the dark half of an etched edge.
inline uint32_t shadow_colour(uint32_t colour) { return (colour & 0xFEFEFE) >> 1; }

// A packed DIB: BITMAPINFOHEADER, colour table, pixel rows. Only
// uncompressed pictures are drawn; the rows and table must lie in `size`.
struct PictureInfo {
  int width, height;      // height as stored (negative: top-down)
  int bits;               // per pixel
  uint32_t colours;       // colour table entries
  uint32_t rows_offset;   // from the header's first byte
};
const uint32_t kDibHeaderSize = 40;
const uint32_t kBitmapFileHeaderSize = 14;
// Fills info and returns true when the DIB at `dib` fits in `size` bytes.
bool check_packed_dib(const uint8_t* dib, uint32_t size, PictureInfo* info);
// Picture `number` (from 1) of a page pictures block (u32 count N, then N
// u32 offsets, slot n at byte 4n): its header, or null when the number is
// out of range or the picture does not lie inside the block.
const uint8_t* find_page_picture(const uint8_t* block, uint32_t size, int number,
                                 PictureInfo* info);

// Origin that centres a window of `size` on a screen of `screen` pixels;
// 0 when the window is larger.
inline int centred_origin(int screen, int size) { return screen > size ? (screen - size) / 2 : 0; }
