// Painting of the wizard's banner, side panel and button bar, and the
// answers of every wizard window to the colour messages.
#pragma once
#include "core/setup_state.h"

#ifdef _WIN32
#include <windows.h>

// Picture `number` (from 1) of the page pictures block: a packed DIB whose
// header, colour table and rows lie inside the block; null otherwise.
const BITMAPINFOHEADER* page_picture(const SetupState& state, int number);
// Draws the picture (or none) at the rectangle's top-left corner, its
// sunken border when asked, and an etched line when line is given.
// colour -1 takes the system's shadow and highlight colours.
void paint_picture(HDC dc, const BITMAPINFOHEADER* picture, const RECT* picture_rect,
                   const RECT* line, COLORREF colour, bool sunken);
// WM_PAINT of the three fixed windows of the frame (begin and end painting
// included).
void paint_banner(SetupState& state, HWND banner);
void paint_side_panel(SetupState& state, HWND side_panel);
void paint_button_bar(SetupState& state, HWND button_bar);
// WM_CTLCOLOR... of the banner, side panel, button bar or page window
// (told apart by comparing window with the state's handles): the brush to
// return, or 0 for the default handling.
INT_PTR answer_colour_message(SetupState& state, HWND window, UINT message, HDC dc);
#endif
