#include "file_install.h"

#include <string.h>
#include <windows.h>

#include "memory.h"

// Windows 95/98/Me: renames wait in WININIT.INI, section [Rename], as
// "destination=source" with short paths; "NUL=file" deletes.
static bool schedule_in_wininit(const char* destination, const char* file) {
  char ini[MAX_PATH], short_file[MAX_PATH];
  GetWindowsDirectoryA(ini, MAX_PATH);
  size_t n = strlen(ini);
  if (n && ini[n - 1] == '\\') ini[--n] = 0;
  lstrcatA(ini, "\\WININIT.INI");
  if (!GetShortPathNameA(file, short_file, MAX_PATH)) lstrcpynA(short_file, file, MAX_PATH);
  if (destination) {
    char short_destination[MAX_PATH];
    if (!GetShortPathNameA(destination, short_destination, MAX_PATH))
      lstrcpynA(short_destination, destination, MAX_PATH);
    WritePrivateProfileStringA("Rename", short_destination, short_file, ini);
    WritePrivateProfileStringA(NULL, NULL, NULL, ini);
    return true;
  }
  // Several deletions need several keys named NUL, which the profile calls
  // cannot write: write "xyz=file", then rename the key by hand.
  WritePrivateProfileStringA("Rename", "xyz", short_file, ini);
  WritePrivateProfileStringA(NULL, NULL, NULL, ini);
  HANDLE h = CreateFileA(ini, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return true;
  DWORD size = GetFileSize(h, NULL), got = 0;
  char* text = size != INVALID_FILE_SIZE ? (char*)mem_alloc(size + 512) : nullptr;
  if (text && ReadFile(h, text, size, &got, NULL) && got == size) {
    text[size] = 0;
    size_t key_len = strlen(short_file);
    for (char* p = strstr(text, "xyz"); p; p = strstr(p + 1, "xyz")) {
      if (p[3] == '=' && strncmp(p + 4, short_file, key_len) == 0) {
        memcpy(p, "NUL", 3);
        DWORD put;
        SetFilePointer(h, 0, NULL, FILE_BEGIN);
        WriteFile(h, text, size, &put, NULL);
        break;
      }
    }
  }
  mem_free(text);
  CloseHandle(h);
  return true;
}

bool replace_at_reboot(SetupState& state, const char* destination, const char* file) {
  if (destination) {
    DWORD attributes = GetFileAttributesA(destination);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
      SetFileAttributesA(destination, attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if (!state.is_nt) return schedule_in_wininit(destination, file);
  DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT | (destination ? MOVEFILE_REPLACE_EXISTING : 0);
  return MoveFileExA(file, destination, flags) != 0;
}
