/*
 * Runs the tuning tool window, one at a time, with its state in the global g_tt. open_tuning_tool
 * replaces any open tool, builds the check boxes and the rate field, restores the state from the
 * tool's settings section, mirrors that state into the controls and hides the main window. A click
 * goes through tool_set_check and then sync_controls, which copies every box and its enabled flag
 * back so that dependent boxes follow. SAVE, whether clicked, reached by Enter or pressed from its
 * Tab stop, writes the text to the three configuration files. Closing stores the settings,
 * destroys the window and shows the main window again when one is set.
 */
#include "tuning_tool.h"

#include <vector>

#include "art_ids.h"
#include "ini_writer.h"
#include "launcher_flow.h"
#include "settings_store.h"
#include "tuning_options.h"
#include "window_parts.h"

namespace {

const char kClass[] = "PitchwrightTT";
const char kToolCaption[] = "Tuning Tool .:: By Quillfen ::.";
const char kSavedMessage[] = "Save changes ! Enjoy !";
// kSaveId: the Tab stop of SAVE.
enum { kWidth = 262, kHeight = 392, kFirstCheckId = 200, kTrId = 220, kSaveId = 230 };
enum { kRowX = 22, kRowY = 34, kRowStep = 24 };

struct TuningTool {
  HWND hwnd;
  HWND main_window;
  std::string LP;
  ToolState t;
  HWND check[kToolBoxes + 1];
  HWND tr;
  HFONT font, bold;
  PictureButton fbu[1];  // FBU(1): SAVE
  HWND save_stop;        // its place in the Tab order
  int hovered;
  HWND focus;    // the control that had the keyboard focus when the tool lost it
  bool syncing;  // controls being set from the state: no change rules
};
TuningTool g_tt;

void sync_controls(TuningTool* w) {
  w->syncing = true;
  for (int n = 1; n <= kToolBoxes; ++n) {
    // Only a value of 1 shows as ticked; 0 and 2 both show as clear.
    SendMessageA(w->check[n], BM_SETCHECK, w->t.check[n] == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(w->check[n], w->t.enabled[n]);
  }
  w->syncing = false;
}

void on_save(TuningTool* w) {
  std::string files[3];
  tool_target_files(w->LP, files);
  // The same text goes to all three files, in the order tool_target_files lists them.
  write_ini_text(tool_write_text(w->t), std::vector<std::string>(files, files + 3));
  MessageBoxA(w->hwnd, kSavedMessage, kCaption, MB_OK | MB_ICONINFORMATION);
}

void invalidate_save(TuningTool* w) {
  // Only SAVE's rectangle is repainted. Its size is 0 by 0 until its pictures are loaded.
  RECT r = {w->fbu[0].x, w->fbu[0].y, w->fbu[0].x + w->fbu[0].w, w->fbu[0].y + w->fbu[0].h};
  InvalidateRect(w->hwnd, &r, FALSE);
}

void on_command(TuningTool* w, int id, int code, HWND control) {
  // The flag is set while the state is copied into the controls, so the notifications this copying
  // causes are not taken as player input.
  if (w->syncing) return;
  // Enter saves, Escape closes, as in a dialog.
  if (!control && id == IDOK) {
    on_save(w);
  } else if (!control && id == IDCANCEL) {
    SendMessageA(w->hwnd, WM_CLOSE, 0, 0);
  } else if (id > kFirstCheckId && id <= kFirstCheckId + kToolBoxes && code == BN_CLICKED) {
    int n = id - kFirstCheckId;
    // The boxes are BS_CHECKBOX, which does not tick itself, so the state decides and a box at 2
    // goes to 1. If tool_set_check refuses, the resync puts the box back.
    tool_set_check(w->t, n, w->t.check[n] == 1 ? 0 : 1);
    sync_controls(w);
  } else if (id == kTrId && code == EN_CHANGE) {
    // Every edit of the field replaces Tr at once; the new value reaches the store when the tool
    // closes.
    w->t.Tr = window_text(w->tr);
  } else if (id == kSaveId && code == BN_CLICKED) {
    on_save(w);
  } else if (id == kSaveId && (code == BN_SETFOCUS || code == BN_KILLFOCUS)) {
    // SAVE's focus look comes and goes with its Tab stop's keyboard focus.
    invalidate_save(w);
  }
}

void set_hover(TuningTool* w, int hovered) {
  if (hovered == w->hovered) return;
  w->hovered = hovered;
  invalidate_save(w);
  // WM_MOUSELEAVE is requested only while the pointer is over SAVE; when it arrives, the hover
  // resets to -1.
  if (hovered >= 0) {
    TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, w->hwnd, 0};
    TrackMouseEvent(&tme);
  }
}

void on_paint(TuningTool* w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w->hwnd, &ps);
  // SAVE is drawn focused (index 0) when its Tab stop holds the keyboard focus, and with -1
  // otherwise.
  paint_buttons(dc, w->fbu, 1, w->hovered, w->save_stop && GetFocus() == w->save_stop ? 0 : -1);
  EndPaint(w->hwnd, &ps);
}

void on_close(TuningTool* w) {
  // Settings are stored on every close: from the close box, from Escape, or from
  // close_tuning_tool.
  store_settings(kToolSection, tool_settings(w->t));
  HWND main_window = w->main_window;
  DestroyWindow(w->hwnd);
  // close_tuning_tool clears main_window first, so in that case no window is shown.
  if (main_window) {
    ShowWindow(main_window, SW_SHOW);
    SetForegroundWindow(main_window);
  }
}

LRESULT CALLBACK tool_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  TuningTool* w = &g_tt;
  switch (msg) {
    case WM_COMMAND:
      on_command(w, LOWORD(wp), HIWORD(wp), (HWND)lp);
      return 0;
    case WM_PAINT:
      on_paint(w);
      return 0;
    case WM_MOUSEMOVE: {
      POINT pt = {(short)LOWORD(lp), (short)HIWORD(lp)};
      set_hover(w, button_at(w->fbu, 1, pt));
      return 0;
    }
    case WM_MOUSELEAVE:
    // Moving onto the caption or border leaves SAVE unlit; these messages still go on to
    // DefWindowProcA.
    case WM_NCMOUSEMOVE:
      set_hover(w, -1);
      break;
    case WM_SETCURSOR: {
      POINT pt;
      GetCursorPos(&pt);
      ScreenToClient(hwnd, &pt);
      // The hand cursor shows only over SAVE in the tool's own client area; a child control passes
      // its own handle in wp.
      if ((HWND)wp == hwnd && button_at(w->fbu, 1, pt) >= 0) {
        SetCursor(LoadCursor(NULL, IDC_HAND));
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONUP: {
      POINT pt = {(short)LOWORD(lp), (short)HIWORD(lp)};
      // A release over SAVE saves, even when the press began elsewhere.
      if (button_at(w->fbu, 1, pt) == 0) on_save(w);
      return 0;
    }
    case WM_ACTIVATE:
      on_activate_keep_focus(hwnd, wp, &w->focus);
      return 0;
    case WM_CLOSE:
      on_close(w);
      return 0;
    case WM_DESTROY:
      // The window's GDI objects are freed and its handles cleared, so close_tuning_tool sees no
      // open tool and painting sees no Tab stop.
      free_button_pictures(w->fbu, 1);
      if (w->font) DeleteObject(w->font);
      if (w->bold) DeleteObject(w->bold);
      w->font = w->bold = NULL;
      w->hwnd = NULL;
      w->focus = NULL;
      w->save_stop = NULL;
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND add_control(TuningTool* w, const char* cls, const char* text, DWORD style, int x, int y,
                 int cx, int cy, int id, HFONT font) {
  HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, w->hwnd,
                           (HMENU)(INT_PTR)id, GetModuleHandleA(NULL), NULL);
  SendMessageA(c, WM_SETFONT, (WPARAM)font, FALSE);
  return c;
}

void create_controls(TuningTool* w) {
  // Box n sits at y = 34 + (n - 1) * 24, which puts box 10 at 250. The rate row starts at 34 + 240
  // + 6 = 280, inside the group box that ends at 8 + 312 = 320 and above SAVE at 330.
  add_control(w, "BUTTON", "PC Config Setting", BS_GROUPBOX, 10, 8, 236, 312, 0, w->bold);
  for (int n = 1; n <= kToolBoxes; ++n)
    w->check[n] = add_control(w, "BUTTON", tool_caption(n), BS_CHECKBOX | WS_TABSTOP, kRowX,
                              kRowY + (n - 1) * kRowStep, 210, 20, kFirstCheckId + n, w->font);
  int y = kRowY + kToolBoxes * kRowStep + 6;
  add_control(w, "STATIC", "Render Rate Mode", 0, kRowX, y + 3, 130, 18, 0, w->font);
  w->tr = add_control(w, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 156, y, 70, 22,
                      kTrId, w->font);
}

}  // namespace

void open_tuning_tool(HINSTANCE instance, HWND main_window, const std::string& LP) {
  // Any open tool is stored and destroyed without showing the main window, which this call hides
  // again anyway.
  close_tuning_tool();
  static bool registered = false;
  // The class is registered once; a failed registration is tried again on the next open.
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = tool_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IDI_PITCHWRIGHT));
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClass;
    registered = RegisterClassA(&wc) != 0;
  }
  TuningTool* w = &g_tt;
  w->main_window = main_window;
  w->LP = LP;
  w->hovered = -1;
  w->font = make_font(13, false);
  w->bold = make_font(13, true);
  // The tool is centred on the primary screen. At 1920 by 1080 it sits at x = (1920 - 262) / 2 =
  // 829 and y = (1080 - 392) / 2 = 344.
  int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  w->hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, kClass, kToolCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                            x, y, kWidth, kHeight, NULL, NULL, instance, NULL);
  if (!w->hwnd) return;
  create_controls(w);
  // The controls exist before the state is restored, and restoring runs every change rule, so
  // sync_controls below also shows the enabled flags those rules set.
  restore_tool(w->t, load_settings(kToolSection));
  // Setting the field's text raises EN_CHANGE; the flag keeps on_command from treating that as an
  // edit.
  w->syncing = true;
  SetWindowTextA(w->tr, w->t.Tr.c_str());
  w->syncing = false;
  sync_controls(w);
  // Width and height start at 0 and are taken from the normal picture when it loads.
  w->fbu[0] = PictureButton{1, "SAVE", 90, 330, 0, 0, IDB_SAVE, IDB_SAVE_HOVER, NULL, NULL};
  load_button_pictures(instance, w->fbu, 1);
  // Last in the Tab order, after the rate text.
  w->save_stop = create_tab_stop(w->hwnd, kSaveId, w->fbu[0].name, w->fbu[0].x, w->fbu[0].y);
  ShowWindow(w->hwnd, SW_SHOWNORMAL);
  if (main_window) ShowWindow(main_window, SW_HIDE);
}

void close_tuning_tool() {
  if (!g_tt.hwnd) return;
  g_tt.main_window = NULL;  // the main window is going, or a fresh tool replaces this one
  on_close(&g_tt);
}
