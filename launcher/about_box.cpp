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
enum { kFirstLinkId = 100 };  // their Tab stops, in the order above

struct AboutBox {
  HWND hwnd;
  HWND owner;
  std::string folder;  // the launcher's folder: working folder of the links
  HBITMAP background;
  HFONT bold;
  HWND tooltip;
  HWND focus;  // the link that had the keyboard focus when the box lost it
};
AboutBox g_ab;

int link_at(POINT pt) {
  for (int i = 0; i < kLinkCount; ++i)
    if (point_in(kLinks[i].x, kLinks[i].y, kLinks[i].w, kLinks[i].h, pt)) return i;
  return -1;
}

RECT link_rect(int i) {
  RECT r = {kLinks[i].x, kLinks[i].y, kLinks[i].x + kLinks[i].w, kLinks[i].y + kLinks[i].h};
  return r;
}

// A click, or Enter or Space on the link's Tab stop.
void open_link(AboutBox* ab, int i) { shell_open(ab->hwnd, *kLinks[i].address, "", ab->folder); }

void on_link_stop(AboutBox* ab, int i, int code) {
  RECT r = link_rect(i);
  if (code == BN_CLICKED) open_link(ab, i);
  else if (code == BN_SETFOCUS || code == BN_KILLFOCUS) InvalidateRect(ab->hwnd, &r, FALSE);
}

void on_paint(AboutBox* ab) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(ab->hwnd, &ps);
  draw_resource_bitmap(dc, ab->background, 0, 0);
  HWND focus = GetFocus();
  int focused = focus && GetParent(focus) == ab->hwnd ? GetDlgCtrlID(focus) - kFirstLinkId : -1;
  if (focused >= 0 && focused < kLinkCount) {
    RECT r = link_rect(focused);
    InflateRect(&r, -3, -3);  // inside the badge's rounded corners
    paint_focus(dc, r);
  }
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
      if (i >= 0) open_link(&g_ab, i);
      return 0;
    }
    case WM_COMMAND: {
      int i = LOWORD(wp) - kFirstLinkId;
      if (lp && i >= 0 && i < kLinkCount) {
        on_link_stop(&g_ab, i, HIWORD(wp));
      } else if (!lp && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        // Enter and Escape close it, as they would a dialog (a link with
        // the focus takes Enter first).
        DestroyWindow(hwnd);
      }
      return 0;
    }
    case WM_ACTIVATE:
      // Opened, the box itself has the focus and no link shows a frame; a
      // link reached with Tab keeps it over a visit to another window.
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND f = GetFocus();
        g_ab.focus = f && IsChild(hwnd, f) ? f : NULL;
      } else if (g_ab.focus && !HIWORD(wp)) {
        SetFocus(g_ab.focus);
        return 0;
      }
      break;
    case WM_DESTROY:
      if (g_ab.background) DeleteObject(g_ab.background);
      if (g_ab.bold) DeleteObject(g_ab.bold);
      g_ab.background = NULL;
      g_ab.bold = NULL;
      g_ab.hwnd = NULL;
      g_ab.focus = NULL;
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
    add_tooltip_rect(g_ab.tooltip, g_ab.hwnd, i + 1, link_rect(i), kLinks[i].tooltip);
    create_tab_stop(g_ab.hwnd, kFirstLinkId + i, kLinks[i].tooltip, kLinks[i].x, kLinks[i].y);
  }
  ShowWindow(g_ab.hwnd, SW_SHOWNORMAL);
}

void close_about_box() {
  if (g_ab.hwnd) DestroyWindow(g_ab.hwnd);
}
