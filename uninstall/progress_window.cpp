/*
 * Shows a small centred window with a caption, a line of text and a progress bar running from 0 to
 * 100, on the thread that does the removal. The window ignores WM_CLOSE. No separate message loop
 * runs, so each call ends with pump, which handles every pending message; the caller must call
 * show_progress often enough to keep the window responsive. open_progress_window fills both
 * handles, and close_progress_window clears them, so a second close does nothing.
 */
#include "progress_window.h"

#include <windows.h>
#include <commctrl.h>

#include "common/system_libraries.h"

namespace {

const char kClass[] = "PackUnsetupProgress";

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) return 0;  // the removal runs to its end
  return DefWindowProcA(window, message, wparam, lparam);
}

void pump() {
  MSG msg;
  while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The progress bar's class, from the common controls of the system folder.
void load_progress_class() {
  typedef BOOL(WINAPI * InitFn)(const INITCOMMONCONTROLSEX*);
  // The entry is looked up at run time. If the lookup fails, the call is skipped; if the bar then
  // cannot be made, w.bar is null and show_progress only pumps messages.
  InitFn init = (InitFn)system_library_entry("comctl32.dll", "InitCommonControlsEx");
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_PROGRESS_CLASS};
  if (init) init(&classes);
}

}  // namespace

bool open_progress_window(ProgressWindow& w, const char* caption, const char* text) {
  load_progress_class();
  HINSTANCE instance = GetModuleHandleA(NULL);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_WAIT);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  // The result is ignored: if the class is already registered by an earlier open, CreateWindowExA
  // still finds it.
  RegisterClassA(&wc);
  const int width = 420, height = 130;
  RECT area;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  // The window is centred in the work area. For example, a 1024×738 area at 0,0 puts it at
  // (1024-420)/2 = 302 and (738-130)/2 = 304.
  HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME, kClass, caption, WS_POPUP | WS_CAPTION,
                                area.left + (area.right - area.left - width) / 2,
                                area.top + (area.bottom - area.top - height) / 2, width, height,
                                NULL, NULL, instance, NULL);
  // Both handles are set before the failure return, so a failed open leaves a null window and null
  // bar for the other calls to test.
  w.window = window;
  w.bar = NULL;
  if (!window) return false;
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  HWND label = CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT, 16, 16,
                               width - 40, 20, window, NULL, instance, NULL);
  SendMessageA(label, WM_SETFONT, (WPARAM)font, 0);
  HWND bar = CreateWindowExA(0, PROGRESS_CLASSA, NULL, WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 16,
                             44, width - 40, 18, window, NULL, instance, NULL);
  w.bar = bar;
  SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  pump();
  return true;
}

void show_progress(ProgressWindow& w, uint32_t done, uint32_t total) {
  if (w.bar && total)
    SendMessageA((HWND)w.bar, PBM_SETPOS, (WPARAM)MulDiv((int)done, 100, (int)total), 0);
  pump();
}

void close_progress_window(ProgressWindow& w) {
  if (w.window) DestroyWindow((HWND)w.window);
  w.window = w.bar = nullptr;
  pump();
}
