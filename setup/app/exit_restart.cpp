/*
 * Makes copies of the installer file in the temporary folder, starts or schedules them, and frees
 * what start-up acquired before an optional restart of Windows. create_copy_file finds a free name
 * and write_copy fills that file with the first bytes of the source. The two copy kinds differ
 * only in how many bytes they take. For a relaunch, copy_length walks the package's block heads.
 * For the after-restart copy, state.data_area_offset gives the count. release_all and
 * restart_windows come last in a run, after the package has been freed.
 */
#include "app/exit_restart.h"

#include <windows.h>

#include "core/memory.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "wizard/markup.h"

FileHandle create_copy_file(char* path) {
  char folder[kMaxPath];
  DWORD n = GetTempPathA(kMaxPath, folder);
  // GetTempPathA returns 0 on failure, or the needed size when the buffer is too small; the margin
  // leaves room for a backslash and the longest name, "_inst998.exe".
  if (n == 0 || n >= kMaxPath - 16) return invalid_file();
  add_backslash(folder);
  // Names are tried in order; a name that opens for reading is skipped, and CREATE_NEW also fails
  // on a file that appeared in between, so no existing file is overwritten.
  for (int i = 1; i <= 998; ++i) {
    wsprintfA(path, "%s_inst%d.exe", folder, i);
    FileHandle existing = open_for_reading(path);
    if (is_valid(existing)) {
      close_file(existing);
      continue;
    }
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE) return h;
  }
  path[0] = 0;
  return invalid_file();
}

// Copies the first `length` bytes of source_path into a new copy file.
static bool write_copy(char* copy_path_out, FileHandle source, uint32_t length) {
  FileHandle copy = create_copy_file(copy_path_out);
  if (!is_valid(copy)) return false;
  uint8_t* buffer = (uint8_t*)mem_alloc(length);
  // The whole prefix passes through one buffer; a failed allocation, seek, read or write all end
  // as false.
  bool ok = buffer && seek_file(source, 0) && read_exact(source, buffer, length) == kIoOk &&
            write_exact(copy, buffer, length) == kIoOk;
  mem_free(buffer);
  close_file(copy);
  if (!ok) DeleteFileA(copy_path_out);  // no half copy left in the temporary folder
  return ok;
}

// Walks the block heads to the end block: the copy ends right after the
// data-area size that follows it. 0 when the package cannot be walked.
static uint32_t copy_length(SetupState& state, FileHandle source) {
  // locate_package sets state.package_offset, where the first block head starts.
  if (!locate_package(state, source)) return 0;
  uint32_t size = file_size(source), at = state.package_offset;
  for (;;) {
    uint8_t head[kBlockHeadSize];
    if (!seek_file(source, at) || read_exact(source, head, kBlockHeadSize) != kIoOk) return 0;
    at += kBlockHeadSize;
    // If the end block's head ends at offset 5000, the copy is 5004 bytes long, and only when the
    // file holds at least that many.
    if (get_u16(head) == kTagEnd) return at + 4 <= size ? at + 4 : 0;
    uint32_t body = get_u32(head + kHeadBodySize);
    // Written as size - at so that nothing can overflow; the head was read in full, so at never
    // exceeds size here.
    if (body > size - at) return 0;
    at += body;
  }
}

bool start_relaunch_copy(SetupState& state, int show_command) {
  FileHandle source = open_for_reading(state.source_path);
  if (!is_valid(source)) return false;
  char copy[kMaxPath];
  uint32_t length = copy_length(state, source);
  // A length of 0 means the package could not be walked, and no copy is made.
  bool ok = length && write_copy(copy, source, length);
  close_file(source);
  if (!ok) return false;

  // The copy's own name is quoted: the temporary folder may hold blanks.
  char command[2 * kMaxPath + 32];
  // /S sends the copy back to the original file for its package, and /DEL marks it as a copy.
  wsprintfA(command, "\"%s\" /S\"%s\" /DEL", copy, state.source_path);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = (WORD)show_command;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(copy, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
    // Nothing would run at all: the installer goes on in place instead.
    DeleteFileA(copy);
    return false;
  }
  // Nothing waits on the copy: both handles are closed and it runs on by itself.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool register_after_restart_copy(SetupState& state) {
  FileHandle source = open_for_reading(state.source_path);
  if (!is_valid(source)) return false;
  char copy[kMaxPath];
  bool ok = state.data_area_offset && write_copy(copy, source, state.data_area_offset);
  close_file(source);
  if (!ok) return false;

  char short_copy[kMaxPath], command[kMaxPath + 32];
  // The command is unquoted, so the short name keeps it one token; when there is no short name,
  // the long one is used.
  if (!GetShortPathNameA(copy, short_copy, kMaxPath)) lstrcpynA(short_copy, copy, kMaxPath);
  // /B takes current_language + 1, so language 0 is written as /B1; run_after_restart subtracts
  // the one again.
  wsprintfA(command, "%s /B%d /DEL%s", short_copy, state.current_language + 1,
            state.run_programs_at_end ? "" : " /N");

  static const char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  HKEY key;
  // The machine-wide RunOnce key is tried first, then the user's. When neither opens, the result
  // is still true because the copy exists.
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunOnce, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key,
                      NULL) != ERROR_SUCCESS &&
      RegCreateKeyExA(HKEY_CURRENT_USER, kRunOnce, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key,
                      NULL) != ERROR_SUCCESS)
    return true;
  // The counter lives in state, so later calls go on from it. Taken names QXLaunch000 to
  // QXLaunch099 are skipped, and after 100 nothing is registered.
  while (state.run_once_counter < 100) {
    char name[16];
    wsprintfA(name, "%s%3.3d", "QXLaunch", state.run_once_counter++);
    if (RegQueryValueExA(key, name, NULL, NULL, NULL, NULL) == ERROR_SUCCESS) continue;
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)command, lstrlenA(command) + 1);
    break;
  }
  RegCloseKey(key);
  return true;
}

void release_all(SetupState& state) {
  free_link_tables(state);
  if (state.rich_edit_module) FreeLibrary((HMODULE)state.rich_edit_module);
  state.rich_edit_module = nullptr;
  if (state.theme_module) FreeLibrary((HMODULE)state.theme_module);
  state.theme_module = nullptr;
  // The function pointer came from the theme library freed above.
  state.set_theme_app_properties = nullptr;
  OleUninitialize();
}

void restart_windows(SetupState& state) {
  // On the NT family a reboot needs SeShutdownPrivilege enabled in the process token. If the token
  // cannot be opened, no restart is attempted.
  if (state.is_nt) {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
      return;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    LookupPrivilegeValueA(NULL, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, NULL, NULL);
    CloseHandle(token);
  }
  ExitWindowsEx(EWX_REBOOT, 0);
}
