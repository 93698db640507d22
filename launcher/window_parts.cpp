/*
 * Implements the pieces the launcher's windows share. Picture buttons are hit-tested and painted
 * by the window that owns them. A zero-size Tab stop window gives such a button the keyboard focus
 * and reports focus changes, Enter and Space to the parent as WM_COMMAND with BN_ codes. The
 * remaining functions are small wrappers for restoring the focus on activation, fonts, label
 * colours, shell opens and tooltips.
 */
#include "window_parts.h"

#include <commctrl.h>
#include <shellapi.h>

#include "pictures.h"

void load_button_pictures(HINSTANCE instance, PictureButton* b, int count) {
  for (int i = 0; i < count; ++i) {
    b[i].normal = LoadBitmapA(instance, MAKEINTRESOURCEA(b[i].normal_id));
    b[i].hover = LoadBitmapA(instance, MAKEINTRESOURCEA(b[i].hover_id));
    BITMAP info;
    // A button whose normal picture fails to load keeps the size it was given; if that size was 0
    // by 0, no point ever hits it.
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
  // The test is half-open: a button 10 wide at x 90 covers 90 to 99 but not 100.
  return pt.x >= x && pt.x < x + w && pt.y >= y && pt.y < y + h;
}

std::string window_text(HWND h) {
  int length = GetWindowTextLengthA(h);
  // The reported length may exceed what is copied, so the string is cut to the count actually
  // copied.
  if (length <= 0) return std::string();
  std::string text(length + 1, '\0');
  int n = GetWindowTextA(h, &text[0], length + 1);
  text.resize(n > 0 ? n : 0);
  return text;
}

void on_activate_keep_focus(HWND window, WPARAM wp, HWND* focus) {
  if (LOWORD(wp) == WA_INACTIVE) {
    HWND f = GetFocus();
    // Only a focus inside this window is kept; a focus elsewhere leaves the last kept control
    // unchanged.
    if (f && IsChild(window, f)) *focus = f;
    return;
  }
  if (HIWORD(wp)) return;  // minimised: no focus
  HWND f = *focus;
  // A kept control that is gone, hidden or disabled gives way to the first Tab stop; when there is
  // none, the window itself takes the focus.
  if (!f || !IsChild(window, f) || !IsWindowVisible(f) || !IsWindowEnabled(f))
    f = GetNextDlgTabItem(window, NULL, FALSE);
  SetFocus(f ? f : window);
}

int button_at(const PictureButton* b, int count, POINT pt) {
  for (int i = 0; i < count; ++i)
    if (point_in(b[i].x, b[i].y, b[i].w, b[i].h, pt)) return i;
  return -1;
}

void paint_buttons(HDC dc, const PictureButton* b, int count, int hovered, int focused) {
  for (int i = 0; i < count; ++i) {
    // Hover and focus both show the lit picture; the frame, drawn 2 pixels inside the button,
    // marks focus only.
    bool lit = i == hovered || i == focused;
    draw_resource_bitmap(dc, lit ? b[i].hover : b[i].normal, b[i].x, b[i].y);
    if (i != focused) continue;
    RECT r = {b[i].x + 2, b[i].y + 2, b[i].x + b[i].w - 2, b[i].y + b[i].h - 2};
    paint_focus(dc, r);
  }
}

void paint_focus(HDC dc, RECT r) {
  // The frame's pattern takes the text and background colours: black keeps
  // a pixel, white inverts it.
  COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
  DrawFocusRect(dc, &r);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
}

namespace {

const char kTabStopClass[] = "PitchwrightTabStop";
enum { kSpaceDown = 1 };  // GWLP_USERDATA: Space went down here

void notify_parent(HWND stop, int code) {
  SendMessageA(GetParent(stop), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(stop), code), (LPARAM)stop);
}

LRESULT CALLBACK tab_stop_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETDLGCODE: {
      // Enter comes here instead of becoming the window's IDOK.
      const MSG* m = (const MSG*)lp;
      // Only the Enter keydown is claimed, so Tab, the arrow keys and Escape keep their dialog
      // meaning.
      bool enter = m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN;
      return DLGC_BUTTON | (enter ? DLGC_WANTMESSAGE : 0);
    }
    case WM_KEYDOWN:
      if (wp == VK_RETURN) notify_parent(hwnd, BN_CLICKED);
      // Enter clicks on the press; Space only records that it went down here.
      if (wp == VK_SPACE) SetWindowLongPtrA(hwnd, GWLP_USERDATA, kSpaceDown);
      return 0;
    case WM_KEYUP:
      // A Space release clicks only after a press on this stop, so a Space that was already down
      // when the focus arrived does nothing.
      if (wp != VK_SPACE || GetWindowLongPtrA(hwnd, GWLP_USERDATA) != kSpaceDown) return 0;
      // The flag is cleared before the parent is told, because the parent may destroy this window.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      notify_parent(hwnd, BN_CLICKED);  // may end the window: nothing after it
      return 0;
    case WM_SETFOCUS:
      notify_parent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Losing the focus while Space is held cancels its click.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      notify_parent(hwnd, BN_KILLFOCUS);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

HWND create_tab_stop(HWND parent, int id, const char* name, int x, int y) {
  HINSTANCE instance = GetModuleHandleA(NULL);
  static bool registered = false;
  // The class is registered once per process; a failed registration is tried again on the next
  // call.
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = tab_stop_proc;
    wc.hInstance = instance;
    wc.lpszClassName = kTabStopClass;
    registered = RegisterClassA(&wc) != 0;
  }
  // Each one a group of its own: the arrow keys do not move onto it.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP;
  return CreateWindowExA(0, kTabStopClass, name, style, x, y, 0, 0, parent, (HMENU)(INT_PTR)id,
                         instance, NULL);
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
  // A negative height asks for the character height in pixels rather than the cell height, so 13
  // gives 13-pixel glyphs.
  return CreateFontA(-pixel_height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, "Arial");
}

void shell_open(HWND owner, const std::string& file, const std::string& params,
                const std::string& folder) {
  // Empty parameters or an empty folder are passed as NULL, so no parameters are given and the
  // process's current directory is used.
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
  // TTF_SUBCLASS makes the tooltip watch the owner's mouse messages itself, so the owner need not
  // relay them.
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
  // With TTF_IDISHWND, uId is the control's handle and the control's whole area is the tool, so no
  // rectangle is set.
  ti.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
  ti.hwnd = owner;
  ti.uId = (UINT_PTR)control;
  ti.lpszText = (LPSTR)text;
  SendMessageA(tip, TTM_ADDTOOLA, 0, (LPARAM)&ti);
}
