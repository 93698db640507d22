// The version library's shared-file search, apart from the other platform
// calls: only the installer uses it, and the uninstaller must not import the
// version library for nothing.
#include <windows.h>
#include <winver.h>

#include "platform.h"

void shared_file_folder(const char* name, const char* windows_dir, const char* app_dir,
                        char* folder, bool* in_use) {
  char current[MAX_PATH];
  UINT current_size = MAX_PATH, folder_size = MAX_PATH;
  folder[0] = 0;
  DWORD r = VerFindFileA(VFFF_ISSHAREDFILE, (LPSTR)name, (LPSTR)windows_dir, (LPSTR)app_dir, current, &current_size,
                         folder, &folder_size);
  *in_use = (r & VFF_FILEINUSE) != 0;
}
