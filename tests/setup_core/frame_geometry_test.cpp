/*
 * Checks the wizard's frame-drawing arithmetic against hand-computed expectations. It covers the
 * vertical background gradient, the 64-entry dither tile built from eight row colours, where
 * background, banner and side-panel pictures land, and the halved shadow colour. It also covers
 * how packed device-independent bitmaps are validated, both alone and inside a page-pictures
 * block. Most tests are tables, so a new case is one more row, and SCOPED_TRACE tags a failure
 * with its row's key. Picture inputs come from the picture fixture, so accepted sizes and offsets
 * follow from the header, the colour table and the padded rows.
 */
#include <gtest/gtest.h>

#include "picture_fixture.h"
#include "wizard/frame_geometry.h"

namespace {

// Each component moves from top to bottom by the square of y/height, truncated toward zero. For
// 0x000000 to 0xFFFFFF at y 599 of 600, 255 * 599^2 / 600^2 = 254.15, giving 0xFE. For 0xFFFFFF to
// 0x000000 at half height, the step of -63.75 truncates to -63, giving 255 - 63 = 0xC0. A y past
// the height still yields the bottom colour, height 0 yields the top colour, and the 50000/100000
// row fails if the squares are formed in 32 bits.
TEST(FrameGeometry, GradientRows) {
  struct Case {
    uint32_t top, bottom;
    int y, height;
    uint32_t expected;
  } cases[] = {
      {0x000000, 0xFFFFFF, 300, 600, 0x3F3F3F},  // 255 * 300^2 / 600^2 = 63.75
      {0x000000, 0xFFFFFF, 0, 600, 0x000000},
      {0x000000, 0xFFFFFF, 599, 600, 0xFEFEFE},
      {0x000000, 0xFFFFFF, 600, 600, 0xFFFFFF},
      {0x000000, 0xFFFFFF, 607, 600, 0xFFFFFF},  // last band below the client area
      {0xFFFFFF, 0x000000, 300, 600, 0xC0C0C0},  // 255 - 63.75, toward zero
      {0x102030, 0x405060, 150, 300, 0x1C2C3C},  // each component on its own
      {0x0000FF, 0xFF0000, 300, 600, 0x3F00C0},
      {0x000000, 0xFFFFFF, 50000, 100000, 0x3F3F3F},  // beyond 32-bit products
      {0x123456, 0xFFFFFF, 10, 0, 0x123456},          // empty client area
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    // Components are independent: 0x102030 to 0x405060 at 150 of 300 adds a quarter of each
    // difference (48 / 4 = 12), giving 0x1C2C3C.
    EXPECT_EQ(c.expected, gradient_colour(c.top, c.bottom, c.y, c.height));
  }
}

TEST(FrameGeometry, DitherTileTakesTheTablesRowColours) {
  uint32_t rows[8];
  // The row colours are all distinct, so a cell filled from the wrong row is caught.
  for (int i = 0; i < 8; ++i) rows[i] = 0x010203u * (uint32_t)(i + 1);  // COLORREF
  uint8_t pixels[kDitherTileBytes];
  // The tile holds three bytes per table entry, in the table's order.
  fill_dither_tile(rows, pixels);
  for (int k = 0; k < 64; ++k) {
    uint32_t c = rows[kDitherTable[k]];
    // A COLORREF keeps red in its low byte, so the bitmap order blue, green, red reads bits 16, 8
    // and 0.
    EXPECT_EQ((uint8_t)(c >> 16), pixels[3 * k]) << k;  // blue first
    EXPECT_EQ((uint8_t)(c >> 8), pixels[3 * k + 1]) << k;
    EXPECT_EQ((uint8_t)c, pixels[3 * k + 2]) << k;
  }
  // First stored row 0 3 1 4 2 5 3 6, then 7 4 6 ...; the last entry is 7.
  EXPECT_EQ(3, kDitherTable[1]);
  EXPECT_EQ(7, kDitherTable[8]);
  EXPECT_EQ(5, kDitherTable[56]);
  EXPECT_EQ(7, kDitherTable[63]);
  // Each of the 8 row indexes must fill exactly 8 of the 64 cells, so every row colour takes an
  // equal share of the tile.
  int uses[8] = {};
  for (uint8_t e : kDitherTable) ++uses[e];
  for (int u : uses) EXPECT_EQ(8, u);  // every row colour covers an eighth
}

// Each expected origin is (client - picture) per axis, halved when centred or taken whole at the
// far edge, with division truncating toward zero. A 1025x769 picture in 800x600 gives -225 / 2 =
// -112 and -169 / 2 = -84. With no flags the picture sits at (0, 0).
TEST(FrameGeometry, BackgroundPicturePlacement) {
  struct Case {
    uint32_t flags;
    int client_w, client_h, w, h, x, y;
  } cases[] = {
      {0x100 | 0x1000, 1280, 1024, 1024, 768, 128, 128},
      {0, 1280, 1024, 1024, 768, 0, 0},
      {0x200 | 0x100, 1280, 1024, 1024, 768, 256, 0},  // right wins over centred
      {0x2000 | 0x1000, 1280, 1024, 1024, 768, 0, 256},
      {0x200 | 0x2000, 800, 600, 100, 50, 700, 550},
      {0x100 | 0x1000, 800, 600, 1025, 769, -112, -84},  // larger: toward zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // Starting at -1 means a call that leaves either output untouched fails every row.
    int x = -1, y = -1;
    place_background_picture(c.flags, c.client_w, c.client_h, c.w, c.h, &x, &y);
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.y, y);
  }
}

// (1024 - 500) / 2 = 262. A one-pixel surplus halves to 0, and a window wider than the screen is
// put at 0 rather than at a negative origin.
TEST(FrameGeometry, PlainWindowCentring) {
  EXPECT_EQ(262, centred_origin(1024, 500));
  EXPECT_EQ(0, centred_origin(800, 799));
  EXPECT_EQ(0, centred_origin(800, 900));  // larger than the screen: at the edge
}

// Rectangles are left, top, right, bottom. In the banner rows a 214x60 picture in a 497x67 panel
// is centred vertically at (67 - 60) / 2 = 3, and right alignment puts its right edge at 497, or
// at 494 with the 3-pixel margin. A picture taller than the panel gets (67 - 80) / 2 = -6 and no
// margin. The side panel either clips the picture to its own size at the origin or centres it
// whole, e.g. (164 - 100) / 2 = 32 and (314 - 50) / 2 = 132.
TEST(FrameGeometry, PanelPictureRectangles) {
  struct Case {
    bool banner;
    uint32_t flags;
    int panel_w, panel_h, w, h;
    PaintRect expected;
  } cases[] = {
      // Right, centred vertically: 3 from the top and from the right.
      {true, 0xB20, 497, 67, 214, 60, {280, 3, 494, 63}},
      {true, 0x200, 497, 67, 214, 60, {3, 3, 217, 63}},
      {true, 0, 497, 67, 214, 60, {0, 0, 214, 60}},
      {true, 0x800, 497, 67, 214, 60, {283, 0, 497, 60}},
      {true, 0xA00, 497, 67, 214, 80, {283, -6, 497, 74}},  // taller: no margin
      // Side panel: clipped at (0,0), or centred at full size.
      {false, 0, 164, 314, 200, 400, {0, 0, 164, 314}},
      {false, 0x40, 164, 314, 100, 50, {0, 0, 100, 50}},
      {false, 0x20, 164, 314, 100, 50, {32, 132, 132, 182}},
      {false, 0x20, 164, 314, 200, 401, {-18, -43, 182, 358}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // Both helpers take the same arguments, so one table drives them, switched by the banner
    // column.
    PaintRect r = c.banner ? banner_picture_rect(c.flags, c.panel_w, c.panel_h, c.w, c.h)
                           : side_picture_rect(c.flags, c.panel_w, c.panel_h, c.w, c.h);
    EXPECT_EQ(c.expected.left, r.left);
    EXPECT_EQ(c.expected.top, r.top);
    EXPECT_EQ(c.expected.right, r.right);
    EXPECT_EQ(c.expected.bottom, r.bottom);
  }
}

TEST(FrameGeometry, ShadowHalvesEachComponent) {
  // Each byte is shifted right on its own, so no bit leaks into a neighbour: 0x01 halves to 0 and
  // 0xFF to 0x7F.
  EXPECT_EQ(0x706050u, shadow_colour(0xE0C0A0));  // red A0, green C0, blue E0
  EXPECT_EQ(0x7F7F7Fu, shadow_colour(0xFFFFFF));
  EXPECT_EQ(0x000000u, shadow_colour(0x010101));
}

// The expected rows_offset is the 40-byte header plus four bytes per colour-table entry. So 16
// colours give 40 + 64, the two colours of a 1-bit picture give 48, and three entries on a 32-bit
// picture give 52. Rejected pictures include other header sizes, two planes, run-length or
// bit-field coding, a 2-bit depth, zero or negative width, zero height, more than 256 colours, and
// sizes whose row arithmetic overflows.
TEST(FrameGeometry, PackedPictures) {
  struct Case {
    const char* name;
    TestPicture picture;
    bool ok;
    uint32_t colours, rows_offset;
  } cases[] = {
      {"24-bit, rows padded", {3, 2, 24}, true, 0, 40},
      {"top-down", {3, -2, 24}, true, 0, 40},
      {"8-bit, full table", {3, 2, 8}, true, 256, 40 + 1024},
      {"8-bit, 16 colours", {3, 2, 8, 1, 40, 0, 16}, true, 16, 40 + 64},
      {"4-bit", {5, 3, 4}, true, 16, 40 + 64},
      {"1-bit, 33 wide", {33, 1, 1}, true, 2, 48},
      {"32-bit with a table", {2, 2, 32, 1, 40, 0, 3}, true, 3, 52},
      {"16-bit", {3, 3, 16}, true, 0, 40},
      {"one byte short", {3, 2, 24, 1, 40, 0, 0, ~0u, 23}, false, 0, 0},
      {"table cut", {3, 2, 8, 1, 40, 0, 0, 100, 0}, false, 0, 0},
      {"version 5 header", {3, 2, 24, 1, 124}, false, 0, 0},
      {"two planes", {3, 2, 24, 2}, false, 0, 0},
      {"run-length coded", {3, 2, 8, 1, 40, 1}, false, 0, 0},
      {"bit fields", {3, 2, 32, 1, 40, 3}, false, 0, 0},
      {"2 bits", {3, 2, 2}, false, 0, 0},
      {"no width", {0, 2, 24}, false, 0, 0},
      {"negative width", {-3, 2, 24}, false, 0, 0},
      {"no height", {3, 0, 24}, false, 0, 0},
      {"too many colours", {3, 2, 8, 1, 40, 0, 257}, false, 0, 0},
      {"huge rows", {1, INT32_MIN, 8, 1, 40, 0, 0, ~0u, 64}, false, 0, 0},
      {"huge width", {INT32_MAX, 2, 32, 1, 40, 0, 0, ~0u, 64}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes dib = packed_dib(c.picture);
    PictureInfo info = {};
    // ASSERT stops at a row whose verdict is wrong, so the field checks below never read the info
    // of a rejected picture.
    ASSERT_EQ(c.ok, check_packed_dib(dib.data(), (uint32_t)dib.size(), &info));
    if (!c.ok) continue;
    EXPECT_EQ(c.colours, info.colours);
    EXPECT_EQ(c.rows_offset, info.rows_offset);
    EXPECT_EQ(c.picture.width, info.width);
    EXPECT_EQ(c.picture.height, info.height);
    // Every accepted picture needs its last byte, so one byte less must be refused. This pins the
    // padded-row arithmetic exactly: a 3-pixel 24-bit row pads 9 bytes to 12.
    EXPECT_FALSE(check_packed_dib(dib.data(), (uint32_t)dib.size() - 1, &info));
  }
  PictureInfo info;
  // A null pointer and a buffer one byte short of the 40-byte header are both refused.
  EXPECT_FALSE(check_packed_dib(nullptr, 100, &info));
  Bytes header = packed_dib({1, 1, 24});
  EXPECT_FALSE(check_packed_dib(header.data(), 39, &info));
}

// The block is a 32-bit count, then one 32-bit offset per picture measured from the block start.
// With three slots the first picture starts at 16, and the third follows the first directly.
// Numbers start at 1, and an empty slot holds offset 0.
TEST(FrameGeometry, PagePicturesStayInsideTheirBlock) {
  Bytes first = packed_dib({4, 2, 24});
  Bytes second = packed_dib({2, 2, 8, 1, 40, 0, 4});
  Bytes block = page_pictures_block({first, Bytes(), second});
  PictureInfo info;
  const uint8_t* p = find_page_picture(block.data(), (uint32_t)block.size(), 1, &info);
  EXPECT_EQ(block.data() + 16, p);
  EXPECT_EQ(4, info.width);
  p = find_page_picture(block.data(), (uint32_t)block.size(), 3, &info);
  EXPECT_EQ(block.data() + 16 + first.size(), p);
  // The info reports the third picture's own 4-entry table, so it is filled from the picture that
  // was found.
  EXPECT_EQ(4u, info.colours);
  for (int number : {0, -1, 2, 4, 1000})  // 2 has offset 0
    EXPECT_EQ(nullptr, find_page_picture(block.data(), (uint32_t)block.size(), number, &info))
        << number;
  // The last picture cut short.
  EXPECT_EQ(nullptr, find_page_picture(block.data(), (uint32_t)block.size() - 1, 3, &info));

  // Each hostile block is a count, then an offset, and at most a cut header. Every lookup must
  // return null without reading past the given size, including for a count of 0xFFFFFFFF whose
  // slots would exceed the block.
  struct Hostile {
    const char* name;
    Bytes block;
    int number;
  } hostile[] = {
      {"count beyond the slots", {0xFF, 0xFF, 0xFF, 0xFF, 8, 0, 0, 0}, 2},
      {"offset at the end", {1, 0, 0, 0, 8, 0, 0, 0}, 1},
      {"offset far beyond", {1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF}, 1},
      {"header cut", {1, 0, 0, 0, 8, 0, 0, 0, 40, 0, 0, 0}, 1},
      {"no slots", {1, 0}, 1},
  };
  for (const Hostile& h : hostile) {
    SCOPED_TRACE(h.name);
    EXPECT_EQ(nullptr, find_page_picture(h.block.data(), (uint32_t)h.block.size(), h.number, &info));
  }
  // A null block of size 0 finds nothing.
  EXPECT_EQ(nullptr, find_page_picture(nullptr, 0, 1, &info));
}

}  // namespace
