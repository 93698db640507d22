/*
 * Registers SetupRunClass, runs its window procedure and creates the plain captioned form.
 * create_main_window passes &state as the creation parameter, and WM_NCCREATE stores it in
 * GWLP_USERDATA for later messages. The procedure answers the single-instance query, paints the
 * background and ends the message loop on destruction. register_main_class must succeed before
 * create_main_window.
 */
#include "background_window.h"

#include <windows.h>

#include "package_format.h"
#include "page_engine.h"
#include "string_table.h"

static const char kMainClass[] = "SetupRunClass";

static LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // This stays null for any message that arrives before WM_NCCREATE.
  SetupState* state = (SetupState*)GetWindowLongPtrA(window, GWLP_USERDATA);
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrA(window, GWLP_USERDATA,
                        (LONG_PTR)((CREATESTRUCTA*)lparam)->lpCreateParams);
      break;
    case kInstanceQuery:
      // This matches activate_running_instance's SendMessageTimeout with 1 and 2. The identity is
      // a checksum of the process's own path, so only a second start of the same file gets a
      // match.
      if (wparam == 1 && lparam == 2 && state) return (LRESULT)state->instance_identity;
      break;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(window, &r);
      // The class brush is NULL_BRUSH, so erasing is done only here, in the button-face colour.
      FillRect((HDC)wparam, &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_DESTROY:
      // The quit message ends run_setup's GetMessageA loop after DestroyWindow.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

bool register_main_class(SetupState&) {
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = main_window_proc;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(800));
  wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(NULL_BRUSH);
  wc.lpszClassName = kMainClass;
  return RegisterClassA(&wc) != 0;
}

// The plain form: a captioned window whose client area has the wizard's
// size, centred on the screen.
bool create_main_window(SetupState& state) {
  // This is the client size used when no layout is loaded.
  int width = 500, height = 360;
  if (state.layout) {
    width = (int)get_u32(state.layout + kLayoutClientWidth);
    height = (int)get_u32(state.layout + kLayoutClientHeight);
  }
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT r = {0, 0, width, height};
  // The rectangle grows by the caption and borders, so the client area keeps exactly width by
  // height.
  AdjustWindowRect(&r, style, FALSE);
  int w = r.right - r.left, h = r.bottom - r.top;
  HWND window = CreateWindowExA(0, kMainClass, string_at(state, 7, 0), style,
                                (state.screen_width - w) / 2, (state.screen_height - h) / 2, w, h,
                                NULL, NULL, GetModuleHandleA(NULL), &state);
  if (!window) return false;
  state.main_window = window;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  if (state.layout) {
    // Bit 0x2 of the layout flags picks the popup frame template over the child one.
    bool popup = get_u32(state.layout + kLayoutFlags) & 0x2;
    HWND frame = CreateDialogParamA(GetModuleHandleA(NULL),
                                    MAKEINTRESOURCEA(popup ? kTemplatePopupFrame : kTemplateChild),
                                    window, frame_proc, (LPARAM)&state);
    // A frame that fails to be created still leaves the result true.
    if (frame) ShowWindow(frame, SW_SHOW);
  }
  return true;
}
