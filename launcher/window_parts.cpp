#include "window_parts.h"

#include <commctrl.h>
#include <shellapi.h>

#include "pictures.h"

void load_button_pictures(HINSTANCE instance, PictureButton* b, int count) {
  for (int i = 0; i < count; ++i) {
    b[i].normal = LoadBitmapA(instance, MAKEINTRESOURCEA(b[i].normal_id));
    b[i].hover = LoadBitmapA(instance, MAKEINTRESOURCEA(b[i].hover_id));
    BITMAP info;
    if (b[i].normal && GetObject(b[i].normal, sizeof info, &info)) {
      b[i].w = info.bmWidth;
      b[i].h = info.bmHeight;
    }
  }
}

void free_button_pictures(PictureButton* b, int count) {
  for (int i = 0; i < count; ++i) {
    if (b[i].normal) DeleteObject(b[i].normal);
    if (b[i].hover) DeleteObject(b[i].hover);
    b[i].normal = b[i].hover = NULL;
  }
}

bool point_in(int x, int y, int w, int h, POINT pt) {
  return pt.x >= x && pt.x < x + w && pt.y >= y && pt.y < y + h;
}

std::string window_text(HWND h) {
  int length = GetWindowTextLengthA(h);
  if (length <= 0) return std::string();
  std::string text(length + 1, '\0');
  int n = GetWindowTextA(h, &text[0], length + 1);
  text.resize(n > 0 ? n : 0);
  return text;
}

void on_activate_keep_focus(HWND window, WPARAM wp, HWND* focus) {
  if (LOWORD(wp) == WA_INACTIVE) {
    HWND f = GetFocus();
    if (f && IsChild(window, f)) *focus = f;
    return;
  }
  if (HIWORD(wp)) return;  // minimised: no focus
  HWND f = *focus;
  if (!f || !IsChild(window, f) || !IsWindowVisible(f) || !IsWindowEnabled(f))
    f = GetNextDlgTabItem(window, NULL, FALSE);
  SetFocus(f ? f : window);
}

int button_at(const PictureButton* b, int count, POINT pt) {
  for (int i = 0; i < count; ++i)
    if (point_in(b[i].x, b[i].y, b[i].w, b[i].h, pt)) return i;
  return -1;
}

void paint_buttons(HDC dc, const PictureButton* b, int count, int hovered) {
  for (int i = 0; i < count; ++i)
    draw_resource_bitmap(dc, i == hovered ? b[i].hover : b[i].normal, b[i].x, b[i].y);
}

COLORREF label_colour(LabelStyle style) {
  switch (style) {
    case kStyleRedBold: return RGB(255, 0, 0);
    case kStyleBlueBold: return RGB(0, 0, 255);
    case kStyleGreen: return RGB(0, 128, 0);
    case kStyleYellowBold: return RGB(255, 255, 192);
    case kStylePlain: break;
  }
  return RGB(0, 0, 0);
}

HFONT make_font(int pixel_height, bool bold) {
  return CreateFontA(-pixel_height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, "Arial");
}

void shell_open(HWND owner, const std::string& file, const std::string& params,
                const std::string& folder) {
  ShellExecuteA(owner, NULL, file.c_str(), params.empty() ? NULL : params.c_str(),
                folder.empty() ? NULL : folder.c_str(), SW_SHOWNORMAL);
}

HWND create_tooltip(HWND owner) {
  return CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, NULL, WS_POPUP | TTS_ALWAYSTIP,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, NULL,
                         NULL, NULL);
}

void add_tooltip_rect(HWND tip, HWND owner, UINT id, RECT r, const char* text) {
  TOOLINFOA ti = {};
  ti.cbSize = TTTOOLINFOA_V1_SIZE;
  ti.uFlags = TTF_SUBCLASS;
  ti.hwnd = owner;
  ti.uId = id;
  ti.rect = r;
  ti.lpszText = (LPSTR)text;
  SendMessageA(tip, TTM_ADDTOOLA, 0, (LPARAM)&ti);
}

void add_tooltip_control(HWND tip, HWND owner, HWND control, const char* text) {
  TOOLINFOA ti = {};
  ti.cbSize = TTTOOLINFOA_V1_SIZE;
  ti.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
  ti.hwnd = owner;
  ti.uId = (UINT_PTR)control;
  ti.lpszText = (LPSTR)text;
  SendMessageA(tip, TTM_ADDTOOLA, 0, (LPARAM)&ti);
}
