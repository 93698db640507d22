#include "frame_painting.h"

// Placeholder until the painting lands: system colours everywhere.
const BITMAPINFOHEADER* page_picture(const SetupState&, int) { return nullptr; }
void paint_picture(HDC, const BITMAPINFOHEADER*, const RECT*, const RECT*, COLORREF, bool) {}
static void paint_nothing(HWND window) {
  PAINTSTRUCT ps;
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
}
void paint_banner(SetupState&, HWND banner) { paint_nothing(banner); }
void paint_side_panel(SetupState&, HWND side_panel) { paint_nothing(side_panel); }
void paint_button_bar(SetupState&, HWND button_bar) { paint_nothing(button_bar); }
INT_PTR answer_colour_message(SetupState&, HWND, UINT, HDC) { return 0; }
