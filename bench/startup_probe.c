// startup_probe.exe [--page] PROGRAM [ARGS...]
// Starts PROGRAM and prints, in milliseconds since CreateProcess returned,
// when its first visible top-level window appeared ("window=") and when it
// ended ("exit="; -1 when the probe ended it after its window appeared).
// With --page the window counts only once it shows a dialog inside it (a
// visible child of class "#32770"): a wizard page, ours or NSIS's.
#include <stdio.h>
#include <string.h>
#include <windows.h>

static DWORD g_pid;
static BOOL g_seen, g_page_wanted;

static BOOL CALLBACK look_for_page(HWND w, LPARAM found) {
  char name[16];
  if (IsWindowVisible(w) && GetClassNameA(w, name, sizeof name) && !strcmp(name, "#32770")) {
    *(BOOL*)found = TRUE;
    return FALSE;
  }
  return TRUE;
}

static BOOL CALLBACK look(HWND w, LPARAM unused) {
  DWORD pid = 0;
  (void)unused;
  GetWindowThreadProcessId(w, &pid);
  if (pid == g_pid && IsWindowVisible(w)) {
    BOOL page = !g_page_wanted;
    if (!page) EnumChildWindows(w, look_for_page, (LPARAM)&page);
    if (page) {
      g_seen = TRUE;
      return FALSE;
    }
  }
  return TRUE;
}

int main(void) {
  // Everything after the probe's own name is the command to start.
  const char* line = GetCommandLineA();
  if (*line == '"') {
    line = strchr(line + 1, '"');
    line = line ? line + 1 : "";
  } else {
    while (*line && *line != ' ') ++line;
  }
  while (*line == ' ') ++line;
  if (!strncmp(line, "--page ", 7)) {
    g_page_wanted = TRUE;
    line += 7;
  }
  char command[2048];
  lstrcpynA(command, line, sizeof command);

  LARGE_INTEGER freq, start, now;
  QueryPerformanceFrequency(&freq);
  STARTUPINFOA si = {sizeof si};
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) return 2;
  QueryPerformanceCounter(&start);
  g_pid = pi.dwProcessId;
  double window = -1, ended = -1;
  for (;;) {
    DWORD r = WaitForSingleObject(pi.hProcess, 1);
    QueryPerformanceCounter(&now);
    double ms = (double)(now.QuadPart - start.QuadPart) * 1000.0 / (double)freq.QuadPart;
    if (window < 0) {
      EnumWindows(look, 0);
      if (g_seen) window = ms;
    }
    if (r == WAIT_OBJECT_0) {
      ended = ms;
      break;
    }
    if (window >= 0) {
      TerminateProcess(pi.hProcess, 0);
      WaitForSingleObject(pi.hProcess, 10000);
      break;
    }
    if (ms > 60000) {
      TerminateProcess(pi.hProcess, 1);
      break;
    }
  }
  printf("window=%.1f exit=%.1f\n", window, ended);
  return 0;
}
