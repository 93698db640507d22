#include "launcher_window.h"

namespace {

const char kWindowClass[] = "PitchwrightForm1";

// FBU picture buttons by their index.
enum { kIdClose = 100, kIdSave = 101, kIdStart = 102, kIdQuickStart = 103 };

struct Form1 {
  Launcher* launcher;
  HWND hwnd;
};

// chk failed during SAVE: the message, then the end, without the close steps.
void end_missing_files() {
  show_launcher_error(kMsgMissingFiles);
  ExitProcess(0);
}

void on_command(Form1* w, int id) {
  switch (id) {
    case kIdSave:
      if (launcher_save(*w->launcher) != kLaunchOk) end_missing_files();
      break;
    case kIdStart:
    case kIdQuickStart:
      if (launcher_start(*w->launcher, id == kIdQuickStart, w->hwnd) != kLaunchOk)
        end_missing_files();
      break;
    case kIdClose:
      if (launcher_save(*w->launcher) != kLaunchOk) end_missing_files();
      SendMessageA(w->hwnd, WM_CLOSE, 0, 0);
      break;
  }
}

LRESULT CALLBACK form1_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Form1* w = (Form1*)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
  switch (msg) {
    case WM_NCCREATE: {
      w = (Form1*)((CREATESTRUCTA*)lp)->lpCreateParams;
      w->hwnd = hwnd;
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)w);
      break;
    }
    case WM_COMMAND:
      if (w && HIWORD(wp) == BN_CLICKED) on_command(w, LOWORD(wp));
      return 0;
    case WM_CLOSE:
      // Any close request runs the close steps; the button ran SAVE first.
      if (w) launcher_close(*w->launcher);
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void create_button(HWND parent, HINSTANCE instance, const char* text, int id, int x) {
  CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 12, 100, 28,
                  parent, (HMENU)(INT_PTR)id, instance, NULL);
}

}  // namespace

bool create_launcher_window(HINSTANCE instance, Launcher* launcher) {
  static Form1 form;
  form.launcher = launcher;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = form1_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(NULL, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassA(&wc)) return false;
  HWND hwnd = CreateWindowExA(0, kWindowClass, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                              CW_USEDEFAULT, CW_USEDEFAULT, 460, 90, NULL, NULL, instance, &form);
  if (!hwnd) return false;
  create_button(hwnd, instance, "SAVE", kIdSave, 10);
  create_button(hwnd, instance, "START", kIdStart, 120);
  create_button(hwnd, instance, "QUICK START", kIdQuickStart, 230);
  create_button(hwnd, instance, "X", kIdClose, 340);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  return true;
}

void show_launcher_error(const char* message) {
  MessageBoxA(NULL, message, kCaption, MB_OK | MB_ICONERROR);
}
