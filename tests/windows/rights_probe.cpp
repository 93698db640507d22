// Installed and run by a test's installer: appends to C:\rights.txt the
// rights it runs with ("elevated=1" or "elevated=0", inherited from the
// installer that started it), how many processes of that installer's file
// are running (two where the installer started itself again and waits for
// that run) and its own command line.
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

// The number of processes whose file name is that of our parent.
static int processes_like_parent() {
  HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (all == INVALID_HANDLE_VALUE) return -1;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  DWORD self = GetCurrentProcessId(), parent = 0;
  char parent_file[MAX_PATH] = "";
  for (BOOL more = Process32First(all, &entry); more; more = Process32Next(all, &entry))
    if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
  for (BOOL more = Process32First(all, &entry); more; more = Process32Next(all, &entry))
    if (entry.th32ProcessID == parent) lstrcpynA(parent_file, entry.szExeFile, MAX_PATH);
  int count = 0;
  for (BOOL more = Process32First(all, &entry); more; more = Process32Next(all, &entry))
    if (parent_file[0] && lstrcmpiA(entry.szExeFile, parent_file) == 0) ++count;
  CloseHandle(all);
  return count;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  HANDLE token;
  TOKEN_ELEVATION elevation = {};
  DWORD size;
  bool known = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
               GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  char line[1024];
  wsprintfA(line, "elevated=%s installers=%d | %s\r\n",
            !known ? "?" : elevation.TokenIsElevated ? "1" : "0", processes_like_parent(),
            GetCommandLineA());
  HANDLE h = CreateFileA("C:\\rights.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         NULL, OPEN_ALWAYS, 0, NULL);
  DWORD written;
  WriteFile(h, line, lstrlenA(line), &written, NULL);
  CloseHandle(h);
  return 0;
}
