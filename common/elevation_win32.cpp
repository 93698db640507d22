#include "common/elevation.h"

#include <windows.h>

bool runs_without_administrator_rights() {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size;
  // Unknown before Vista, where there is nothing to restart for.
  BOOL known = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  CloseHandle(token);
  return known && !elevation.TokenIsElevated;
}

ElevatedRun restart_elevated(const char* program, const char* arguments, int show,
                             uint32_t* exit_code) {
  SHELLEXECUTEINFOA run = {sizeof run, SEE_MASK_NOCLOSEPROCESS, NULL, "runas", program,
                           arguments,   NULL /* our current folder */, show};
  if (!ShellExecuteExA(&run))
    return GetLastError() == ERROR_CANCELLED ? kElevationDeclined : kElevationFailed;
  // Messages are passed on while we wait: windows of this thread (OLE's
  // among them) must not hold up a message the elevated run sends to all.
  MSG msg;
  while (WaitForSingleObject(run.hProcess, 100) == WAIT_TIMEOUT)
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  DWORD code = (DWORD)-1;  // kept if no code can be had
  GetExitCodeProcess(run.hProcess, &code);
  CloseHandle(run.hProcess);
  *exit_code = code;
  return kElevatedRan;
}
