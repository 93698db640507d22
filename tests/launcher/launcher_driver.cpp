// Looks into a running launcher from outside, for what the end-to-end tests
// cannot see through the screen, and sends it the platform's own close
// requests. One command per run; results go to standard output, and a
// command that cannot be done ends with exit code 1 and a reason.
//
//   focus         "CLASS ID": window class of the top-level window whose
//                 control holds the keyboard focus, and that control's id
//                 (0: the window itself; "none": no focus)
//   box           "OWNER ENABLED" of the launcher's message box: the owner's
//                 window class ("-" for none) and 1 or 0 for the main window
//   state         how the main window shows: "minimised", "hidden" or "shown"
//   close         WM_CLOSE to the main window, as Alt+F4 or the task bar send
//                 it; returns once it was handled
//   end-session   WM_QUERYENDSESSION to every top-level window of the
//                 launcher, then, when all agree, WM_ENDSESSION, as at
//                 log-off; prints "agreed" or "refused"
#include <windows.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace {

const char kMainClass[] = "PitchwrightForm1";
enum { kReplyMs = 10000 };

int fail(const char* reason) {
  fprintf(stderr, "launcher_driver: %s\n", reason);
  return 1;
}

std::string class_of(HWND w) {
  char c[64] = {};
  GetClassNameA(w, c, sizeof c);
  return c;
}

DWORD launcher_thread(HWND* main) {
  *main = FindWindowA(kMainClass, NULL);
  return *main ? GetWindowThreadProcessId(*main, NULL) : 0;
}

BOOL CALLBACK collect(HWND w, LPARAM p) {
  ((std::vector<HWND>*)p)->push_back(w);
  return TRUE;
}

std::vector<HWND> top_level_windows(DWORD thread) {
  std::vector<HWND> windows;
  EnumThreadWindows(thread, collect, (LPARAM)&windows);
  return windows;
}

bool send(HWND w, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR* result) {
  return SendMessageTimeoutA(w, msg, wp, lp, SMTO_NORMAL, kReplyMs, result) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return fail("usage: launcher_driver focus|box|state|close|end-session");
  std::string cmd = argv[1];
  setvbuf(stdout, NULL, _IONBF, 0);
  HWND main_window;
  DWORD thread = launcher_thread(&main_window);
  if (!thread) return fail("no launcher window");

  if (cmd == "focus") {
    GUITHREADINFO info = {sizeof info};
    if (!GetGUIThreadInfo(thread, &info)) return fail("no launcher thread");
    if (!info.hwndFocus) {
      printf("none\n");
      return 0;
    }
    HWND top = GetAncestor(info.hwndFocus, GA_ROOT);
    HWND control = info.hwndFocus;
    while (control != top && GetParent(control) != top) control = GetParent(control);
    printf("%s %d\n", class_of(top).c_str(), control == top ? 0 : GetDlgCtrlID(control));
    return 0;
  }
  if (cmd == "box") {
    for (HWND w : top_level_windows(thread)) {
      if (class_of(w) != "#32770" || !IsWindowVisible(w)) continue;
      HWND owner = GetWindow(w, GW_OWNER);
      printf("%s %d\n", owner ? class_of(owner).c_str() : "-", IsWindowEnabled(main_window) ? 1 : 0);
      return 0;
    }
    return fail("no message box");
  }
  if (cmd == "state") {
    printf("%s\n", IsIconic(main_window)          ? "minimised"
                    : IsWindowVisible(main_window) ? "shown"
                                                   : "hidden");
    return 0;
  }
  if (cmd == "close") {
    DWORD_PTR result;
    return send(main_window, WM_CLOSE, 0, 0, &result) ? 0 : fail("WM_CLOSE not handled");
  }
  if (cmd == "end-session") {
    std::vector<HWND> windows = top_level_windows(thread);
    bool agreed = true;
    for (HWND w : windows) {
      DWORD_PTR answer = 0;
      if (send(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, &answer) && !answer) agreed = false;
    }
    for (HWND w : windows) {
      DWORD_PTR ignored;
      send(w, WM_ENDSESSION, agreed, ENDSESSION_LOGOFF, &ignored);
    }
    printf("%s\n", agreed ? "agreed" : "refused");
    return 0;
  }
  return fail("unknown command");
}
