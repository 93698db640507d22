// Stand-in for the game, placed as "fifa10demo.exe" in a sample game tree.
// It writes "standin.txt" beside itself:
//   line 1: the full command line
//   line 2: the working folder
//   line 3: the parameter text (everything after the program name)
// and then waits, with a small window, until it is ended.
#include <windows.h>

static const char* skip_program_name(const char* p) {
  if (*p == '"') {
    for (++p; *p && *p != '"'; ++p) {
    }
    return *p ? p + 1 : p;
  }
  while (*p && *p != ' ' && *p != '\t') ++p;
  return p;
}

static void write_all(HANDLE f, const char* s) {
  DWORD written;
  WriteFile(f, s, lstrlenA(s), &written, NULL);
}

static void record_start() {
  char exe[MAX_PATH], cwd[MAX_PATH], record[MAX_PATH + 16], part[MAX_PATH + 16];
  DWORD n = GetModuleFileNameA(NULL, exe, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  char* slash = exe;
  for (char* p = exe; *p; ++p)
    if (*p == '\\') slash = p + 1;
  *slash = 0;
  lstrcpyA(record, exe);
  lstrcatA(record, "standin.txt");
  lstrcpyA(part, exe);
  lstrcatA(part, "standin.tmp");
  GetCurrentDirectoryA(MAX_PATH, cwd);

  // Written aside and renamed, so a reader never sees half a record.
  HANDLE f = CreateFileA(part, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (f == INVALID_HANDLE_VALUE) return;
  const char* line = GetCommandLineA();
  write_all(f, line);
  write_all(f, "\r\n");
  write_all(f, cwd);
  write_all(f, "\r\n");
  write_all(f, skip_program_name(line));
  write_all(f, "\r\n");
  CloseHandle(f);
  MoveFileExA(part, record, MOVEFILE_REPLACE_EXISTING);
}

static LRESULT CALLBACK standin_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  record_start();
  WNDCLASSA wc = {};
  wc.lpfnWndProc = standin_proc;
  wc.hInstance = instance;
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = "GameStandin";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "GameStandin", "fifa10demo", WS_OVERLAPPEDWINDOW, 0, 0, 240, 120,
                              NULL, NULL, instance, NULL);
  if (hwnd) ShowWindow(hwnd, show);
  MSG m;
  while (GetMessageA(&m, NULL, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}
