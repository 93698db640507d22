#include "about_box.h"

#include <string>

#include "art_ids.h"
#include "launcher_flow.h"
#include "pictures.h"
#include "presentation.h"
#include "site_links.h"
#include "window_parts.h"

namespace {

const char kClass[] = "PitchwrightAB";
enum { kWidth = 369, kHeight = 286 };

// The three badges of the picture, each a link.
struct AboutLink {
  const char* name;  // Image3, Image2, Image1
  int x, y, w, h;
  const char* tooltip;
  const char* const* address;
};
const char* const kCommunity = kCommunityAddress;
const char* const kFanSite = kFanSiteAddress;
const AboutLink kLinks[] = {
    {"Image3", 20, 150, 101, 36, "Visit Tinkerlane website", &kCommunity},
    {"Image2", 131, 150, 101, 36, "Visit Goalmouth website", &kFanSite},
    {"Image1", 242, 150, 101, 36, "Visit the Quillfen mod pages", &kFanSite},
};
const int kLinkCount = sizeof kLinks / sizeof kLinks[0];

struct AboutBox {
  HWND hwnd;
  HWND owner;
  std::string folder;  // the launcher's folder: working folder of the links
  HBITMAP background;
  HFONT bold;
  HWND tooltip;
};
AboutBox g_ab;

int link_at(POINT pt) {
  for (int i = 0; i < kLinkCount; ++i)
    if (point_in(kLinks[i].x, kLinks[i].y, kLinks[i].w, kLinks[i].h, pt)) return i;
  return -1;
}

void on_paint(AboutBox* ab) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(ab->hwnd, &ps);
  draw_resource_bitmap(dc, ab->background, 0, 0);
  RECT client;
  GetClientRect(ab->hwnd, &client);
  HGDIOBJ old = SelectObject(dc, ab->bold);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, label_colour(kStyleYellowBold));
  RECT r = {10, client.bottom - 44, client.right - 10, client.bottom - 26};
  DrawTextA(dc, kVersion, -1, &r, DT_CENTER | DT_SINGLELINE);
  OffsetRect(&r, 0, 18);
  DrawTextA(dc, kBuildDate, -1, &r, DT_CENTER | DT_SINGLELINE);
  SelectObject(dc, old);
  EndPaint(ab->hwnd, &ps);
}

LRESULT CALLBACK about_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      on_paint(&g_ab);
      return 0;
    case WM_SETCURSOR: {
      POINT pt;
      GetCursorPos(&pt);
      ScreenToClient(hwnd, &pt);
      if (LOWORD(lp) == HTCLIENT && link_at(pt) >= 0) {
        SetCursor(LoadCursor(NULL, IDC_HAND));
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONUP: {
      POINT pt = {(short)LOWORD(lp), (short)HIWORD(lp)};
      int i = link_at(pt);
      if (i >= 0) shell_open(hwnd, *kLinks[i].address, "", g_ab.folder);
      return 0;
    }
    case WM_COMMAND:
      // Enter and Escape close it, as they would a dialog.
      if (!lp && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      if (g_ab.background) DeleteObject(g_ab.background);
      if (g_ab.bold) DeleteObject(g_ab.bold);
      g_ab.background = NULL;
      g_ab.bold = NULL;
      g_ab.hwnd = NULL;
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void show_about_box(HINSTANCE instance, HWND owner, const char* main_caption,
                    const std::string& launcher_folder) {
  close_about_box();
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = about_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = kClass;
    registered = RegisterClassA(&wc) != 0;
  }
  g_ab.owner = owner;
  g_ab.folder = launcher_folder;
  g_ab.background = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_ABOUT));
  g_ab.bold = make_font(13, true);
  int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  std::string caption = about_caption(main_caption);
  // Not owned by the main window, so it stays up while the main window is
  // used and is not hidden with it.
  g_ab.hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, kClass, caption.c_str(),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, kWidth, kHeight, NULL,
                              NULL, instance, NULL);
  if (!g_ab.hwnd) return;
  g_ab.tooltip = create_tooltip(g_ab.hwnd);
  for (int i = 0; i < kLinkCount; ++i) {
    RECT r = {kLinks[i].x, kLinks[i].y, kLinks[i].x + kLinks[i].w, kLinks[i].y + kLinks[i].h};
    add_tooltip_rect(g_ab.tooltip, g_ab.hwnd, i + 1, r, kLinks[i].tooltip);
  }
  ShowWindow(g_ab.hwnd, SW_SHOWNORMAL);
}

void close_about_box() {
  if (g_ab.hwnd) DestroyWindow(g_ab.hwnd);
}
