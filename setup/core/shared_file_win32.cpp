// The version library's shared-file search, apart from the other platform
// calls: only the installer uses it, and the uninstaller must not load the
// version library for nothing.
#include <windows.h>
#include <winver.h>

#include "common/system_libraries.h"
#include "core/platform.h"

void shared_file_folder(const char* name, const char* windows_dir, const char* app_dir,
                        char* folder, bool* in_use) {
  // From the system folder: Windows does not always take this library from there.
  typedef DWORD(WINAPI * FindFileFn)(DWORD, LPSTR, LPSTR, LPSTR, LPSTR, PUINT, LPSTR, PUINT);
  FindFileFn find = (FindFileFn)system_library_entry("version.dll", "VerFindFileA");
  char current[MAX_PATH];
  UINT current_size = MAX_PATH, folder_size = MAX_PATH;
  folder[0] = 0;
  DWORD r = find ? find(VFFF_ISSHAREDFILE, (LPSTR)name, (LPSTR)windows_dir, (LPSTR)app_dir, current,
                        &current_size, folder, &folder_size)
                 : 0;
  *in_use = (r & VFF_FILEINUSE) != 0;
}
