// A program planted under the name of a Windows program (msiexec.exe,
// regsvr32.exe, ...) beside the installer or in a folder it works in:
// started, it appends its own path and command line to C:\planted.txt, so a
// test sees that foreign code ran. Put into the system folder, it stands in
// for a Windows program that the system lacks (regtlib.exe under Wine) and
// writes to C:\system-tool.txt instead.
#include <string.h>
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH], folder[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
  lstrcpynA(folder, path, MAX_PATH);
  *(strrchr(folder, '\\')) = 0;
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  const char* marker = lstrcmpiA(folder, system) == 0 ? "C:\\system-tool.txt" : "C:\\planted.txt";
  HANDLE h = CreateFileA(marker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                         OPEN_ALWAYS, 0, NULL);
  const char* line = GetCommandLineA();
  DWORD written;
  WriteFile(h, path, n, &written, NULL);
  WriteFile(h, " | ", 3, &written, NULL);
  WriteFile(h, line, lstrlenA(line), &written, NULL);
  WriteFile(h, "\r\n", 2, &written, NULL);
  CloseHandle(h);
  return 0;
}
