// The installer's main window, class SetupRunClass: a full-screen painted
// background under a floating wizard frame, or a plain captioned window
// that the frame fills. It also answers the single-instance query of a
// second start with this process's identity.
#pragma once
#include <windows.h>

#include "setup_state.h"

const unsigned kInstanceQuery = 0x8001;  // wParam 1, lParam 2

bool register_main_class(SetupState& state);
// Creates the main window and the wizard frame (main_window, wizard_frame).
bool create_main_window(SetupState& state);
// WM_PAINT of the full-screen form: colour or gradient, picture, title
// (begin and end painting included).
void paint_background(HWND window, const SetupState& state);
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
