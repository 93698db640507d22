/*
 * Prepares and draws package pictures (packed DIBs) and plain fills. Palettes matter only on
 * displays of 8 bits per pixel or fewer: select_picture_palette then chooses the picture's own
 * palette for 8-bit pictures, or a halftone one for anything else, and hands back the previously
 * selected palette. release_picture_palette must later receive both of those values to restore the
 * DC and delete the palette. draw_picture stretches a picture's pixel rows to any rectangle, and
 * fill_solid paints flat areas without a brush.
 */
#include "wizard/picture_drawing.h"

#include "core/package_format.h"
#include "wizard/frame_geometry.h"

bool few_colours(HDC dc) {
  // Planes times bits per pixel gives the colour depth. For example, 1 plane of 8 bits is 8, which
  // counts as few, while 1 plane of 16 bits does not.
  return GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL) <= 8;
}

void fill_solid(HDC dc, int x, int y, int width, int height, COLORREF colour) {
  RECT r = {x, y, x + width, y + height};
  COLORREF old = SetBkColor(dc, colour);
  // ETO_OPAQUE with no string fills r in the background colour, so no brush has to be made. The
  // DC's previous background colour is restored afterwards.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, NULL, 0, NULL);
  SetBkColor(dc, old);
}

// The picture's table may hold fewer than 256 colours; the rest stay black
// rather than being read from the pixel rows.
HPALETTE palette_from_picture(HDC dc, const BITMAPINFOHEADER* picture) {
  PictureInfo info;
  // Only pictures that pass check_packed_dib and have 8 bits per pixel get a palette of their own.
  // Any other picture returns null, so select_picture_palette falls back to the halftone palette.
  if (!check_packed_dib((const uint8_t*)picture, 0xFFFFFFFF, &info) || info.bits != 8) return NULL;
  struct {
    WORD version, count;
    PALETTEENTRY entries[256];
  } palette = {0x300, 256, {}};
  // The colour table starts right after the fixed header, at kDibHeaderSize.
  const RGBQUAD* table = (const RGBQUAD*)((const uint8_t*)picture + kDibHeaderSize);
  for (uint32_t i = 0; i < 256; ++i) {
    PALETTEENTRY& e = palette.entries[i];
    if (i < info.colours) {
      e.peRed = table[i].rgbRed;
      e.peGreen = table[i].rgbGreen;
      e.peBlue = table[i].rgbBlue;
    }
    // The first ten and last ten entries are the ones overwritten below. They are flagged
    // PC_NOCOLLAPSE, and every entry in between is flagged 0.
    e.peFlags = i < 10 || i >= 246 ? PC_NOCOLLAPSE : 0;
  }
  if ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) &&
      GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) == 8) {  // keep the system colours
    GetSystemPaletteEntries(dc, 0, 10, palette.entries);
    GetSystemPaletteEntries(dc, 246, 10, palette.entries + 246);
  }
  return CreatePalette((LOGPALETTE*)&palette);
}

HPALETTE select_picture_palette(HDC dc, const BITMAPINFOHEADER* picture, HPALETTE* old) {
  if (!few_colours(dc)) return NULL;
  HPALETTE palette = picture ? palette_from_picture(dc, picture) : NULL;
  // This covers a null picture and any picture that palette_from_picture refuses.
  if (!palette) palette = CreateHalftonePalette(dc);
  if (palette) {
    *old = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  return palette;
}

void release_picture_palette(HDC dc, HPALETTE palette, HPALETTE old) {
  if (!palette) return;
  SelectPalette(dc, old, FALSE);
  DeleteObject(palette);
}

void draw_picture(HDC dc, const BITMAPINFOHEADER* picture, int x, int y, int width, int height) {
  PictureInfo info;
  check_packed_dib((const uint8_t*)picture, 0xFFFFFFFF, &info);  // checked against its block
  // A negative height marks a top-down DIB. The source height passed to StretchDIBits uses the row
  // count, which is always positive, while the header itself still carries the sign.
  int rows = info.height < 0 ? -info.height : info.height;
  StretchDIBits(dc, x, y, width, height, 0, 0, info.width, rows,
                (const uint8_t*)picture + info.rows_offset, (const BITMAPINFO*)picture,
                DIB_RGB_COLORS, SRCCOPY);
}
