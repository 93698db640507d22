// Stands in for the uninstaller a package carries: packages made for the
// tests install it, and the uninstall data is appended to it. Run, it writes
// its arguments to <its own path>.args and ends with 259, the value of
// STILL_ACTIVE, which must not keep anyone waiting for it.
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
  char log[MAX_PATH + 8];
  if (!GetModuleFileNameA(NULL, log, MAX_PATH)) return 1;
  lstrcatA(log, ".args");
  HANDLE h = CreateFileA(log, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return 1;
  DWORD written;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) WriteFile(h, " ", 1, &written, NULL);
    WriteFile(h, argv[i], (DWORD)strlen(argv[i]), &written, NULL);
  }
  CloseHandle(h);
  return 259;
}
