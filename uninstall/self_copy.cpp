#include "self_copy.h"

#include <string.h>
#include <windows.h>

#include "core/platform.h"

namespace {

// A free name in the Temp folder, ending in ".exe".
bool make_copy(const char* self, char* copy) {
  char temp[kMaxPath], reserved[kMaxPath];
  temp_folder(temp);
  if (!GetTempFileNameA(temp, "pun", 0, reserved)) return false;
  copy_path(copy, reserved);
  replace_extension(copy, ".exe");
  bool made = CopyFileA(self, copy, TRUE) != 0;
  DeleteFileA(reserved);
  return made;
}

HANDLE inheritable(HANDLE h, DWORD access, DWORD options) {
  HANDLE process = GetCurrentProcess(), out = NULL;
  DuplicateHandle(process, h, process, &out, access, TRUE, options);
  return out;
}

}  // namespace

bool remove_through_copy(const char* self, const Switches& switches, uint32_t* exit_code) {
  char copy[kMaxPath];
  if (!make_copy(self, copy)) return false;
  HANDLE read_end, write_end;
  if (!CreatePipe(&read_end, &write_end, NULL, 0)) {
    DeleteFileA(copy);
    return false;
  }
  HANDLE result = inheritable(write_end, 0, DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE);
  HANDLE original = inheritable(GetCurrentProcess(), SYNCHRONIZE, 0);
  char command[3 * kMaxPath];
  wsprintfA(command, "\"%s\"%s /_R=%lx /_P=%lx /_U=\"%s\"", copy, switches.silent ? " /S" : "",
            (unsigned long)(uintptr_t)result, (unsigned long)(uintptr_t)original, self);
  // The copy works from the Temp folder, so that no current folder holds
  // the installation folder open.
  char temp[kMaxPath];
  temp_folder(temp);
  STARTUPINFOA si;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  bool started = result && original &&
                 CreateProcessA(copy, command, NULL, NULL, TRUE, 0, NULL, temp, &si, &pi);
  if (result) CloseHandle(result);
  if (original) CloseHandle(original);
  if (!started) {
    CloseHandle(read_end);
    DeleteFileA(copy);
    return false;
  }
  CloseHandle(pi.hThread);
  DWORD code, n = 0;
  if (!ReadFile(read_end, &code, sizeof code, &n, NULL) || n != sizeof code) {
    // The copy ended without a word: its own exit code says what happened.
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &code);
  }
  CloseHandle(pi.hProcess);
  CloseHandle(read_end);
  *exit_code = code;
  return true;
}

void report_result(const Switches& switches, uint32_t exit_code) {
  HANDLE pipe = (HANDLE)switches.result_pipe;
  DWORD code = exit_code, n;
  WriteFile(pipe, &code, sizeof code, &n, NULL);
  CloseHandle(pipe);
}

bool remove_original(const Switches& switches, const char* uninstall_folder, bool restart_needed,
                     const char* self) {
  HANDLE original = (HANDLE)switches.original_process;
  WaitForSingleObject(original, 10000);
  CloseHandle(original);
  bool gone = false;
  for (int i = 0; i < 50 && !gone; ++i) {
    gone = DeleteFileA(switches.original) || GetLastError() == ERROR_FILE_NOT_FOUND;
    if (!gone) Sleep(100);
  }
  bool later = !gone && MoveFileExA(switches.original, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
  if (!RemoveDirectoryA(uninstall_folder) && (restart_needed || later))
    MoveFileExA(uninstall_folder, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
  MoveFileExA(self, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
  return gone || later;
}
