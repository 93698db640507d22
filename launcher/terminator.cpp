/*
 * Ends a game process from a hidden popup window. Arming it starts a 1 ms timer; the first tick
 * stops the timer, snapshots the running processes, ends the last one whose executable name
 * matches the target, and destroys the window. Creating the window resets the target to the
 * default name. Destroying it clears the snapshot lists and the handle, so the next set or arm
 * call creates a fresh window. terminator_init must run first, because it registers the window
 * class.
 */
#include "terminator.h"

#include <tlhelp32.h>

#include <string>
#include <vector>

#include "game_interface.h"
#include "presentation.h"
#include "win_handles.h"

namespace {

const char kClass[] = "PitchwrightFshut";
const char kDefaultTarget[] = "drc.exe";
enum { kTimerTS = 1 };

struct Fshut {
  HINSTANCE instance;
  HWND hwnd;
  std::string EXESHUT;              // executable name of the process to end
  std::vector<std::string> LS1;     // executable names, snapshot order
  std::vector<DWORD> LS2;           // their process ids
};
Fshut g_fshut;

// LS1 and LS2 are filled in step, so an index into one names the same process in the other. Both
// stay empty when no snapshot can be taken.
void take_snapshot(Fshut* f) {
  f->LS1.clear();
  f->LS2.clear();
  AutoCloseHandle snap(CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0));
  if (snap.h == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;  // 296 bytes in the 8-bit form
  // Every entry, the first one included, comes from the walk call.
  while (Process32Next(snap.h, &entry)) {
    entry.szExeFile[MAX_PATH - 1] = 0;
    f->LS1.push_back(entry.szExeFile);
    f->LS2.push_back(entry.th32ProcessID);
  }
}

// TS: one termination, then Fshut goes.
void on_terminate_tick(Fshut* f) {
  // The timer is stopped before anything else, so a later tick cannot repeat the termination.
  KillTimer(f->hwnd, kTimerTS);
  take_snapshot(f);
  int i = last_matching_process(f->LS1, f->EXESHUT);
  if (i >= 0) end_process(f->LS2[i]);
  DestroyWindow(f->hwnd);
}

LRESULT CALLBACK fshut_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kTimerTS) on_terminate_tick(&g_fshut);
      return 0;
    case WM_DESTROY:
      g_fshut.hwnd = NULL;
      g_fshut.LS1.clear();
      g_fshut.LS2.clear();
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

bool ensure_window() {
  if (g_fshut.hwnd) return true;
  g_fshut.EXESHUT = kDefaultTarget;
  g_fshut.hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, kClass, "Shut EXE", WS_POPUP, 0, 0, 0, 0, NULL,
                                 NULL, g_fshut.instance, NULL);
  return g_fshut.hwnd != NULL;
}

}  // namespace

void terminator_init(HINSTANCE instance) {
  g_fshut.instance = instance;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = fshut_proc;
  wc.hInstance = instance;
  wc.lpszClassName = kClass;
  RegisterClassA(&wc);
}

void terminator_set_target(const char* name) {
  if (ensure_window()) g_fshut.EXESHUT = name;
}

void terminator_arm() {
  if (ensure_window()) SetTimer(g_fshut.hwnd, kTimerTS, 1, NULL);
}

void terminator_close() {
  if (g_fshut.hwnd) DestroyWindow(g_fshut.hwnd);
}
