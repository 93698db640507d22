// Drawing the package's checked pictures (packed DIBs) and plain fills, for
// the background window and the wizard's frame.
#pragma once
#include <windows.h>

// True on a display of 8 bits per pixel or fewer.
bool few_colours(HDC dc);
// A palette from an 8-bit picture's colour table; null for other pictures.
// The caller deletes it.
HPALETTE palette_from_picture(HDC dc, const BITMAPINFOHEADER* picture);
// On a display of 8 bits per pixel or fewer, selects and realises the
// picture's own palette (8-bit pictures) or a halftone one, and returns it
// with the previous palette in *old; null when no palette is needed.
HPALETTE select_picture_palette(HDC dc, const BITMAPINFOHEADER* picture, HPALETTE* old);
// Deselects and deletes what select_picture_palette returned.
void release_picture_palette(HDC dc, HPALETTE palette, HPALETTE old);
// Draws a checked packed DIB (see check_packed_dib) scaled to the rectangle.
void draw_picture(HDC dc, const BITMAPINFOHEADER* picture, int x, int y, int width, int height);
void fill_solid(HDC dc, int x, int y, int width, int height, COLORREF colour);
