// A library planted under the name of a system library (comctl32.dll,
// version.dll, ...) beside a program: loaded, it leaves a mark in
// C:\planted.txt with its own path, so a test sees that foreign code ran.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char path[MAX_PATH + 2];
  DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
  path[n++] = '\r';
  path[n++] = '\n';
  HANDLE h = CreateFileA("C:\\planted.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         NULL, OPEN_ALWAYS, 0, NULL);
  DWORD written;
  WriteFile(h, path, n, &written, NULL);
  CloseHandle(h);
  return TRUE;
}
