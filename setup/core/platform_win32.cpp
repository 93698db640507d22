/*
 * Win32 answers to the platform questions, each a thin wrapper over one system call family:
 * registry values, profile files, file attributes, shell folders and system folders. A failing
 * call yields false or an empty text; the system error is not passed on. correct_letter_case
 * builds a path again one component at a time from what FindFirstFileA reports.
 */
#include "core/platform.h"

#include <string.h>
#include <windows.h>
#include <shlobj.h>

#include "core/path_utils.h"

bool read_registry_text(uintptr_t root, const char* key, const char* value, char* out,
                        size_t size) {
  HKEY h;
  if (RegOpenKeyExA((HKEY)root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  // One byte is held back so a NUL can always follow the stored value.
  DWORD type = 0, bytes = (DWORD)size - 1;
  LONG r = RegQueryValueExA(h, value, NULL, &type, (BYTE*)out, &bytes);
  RegCloseKey(h);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  // bytes counts what was stored, including a NUL when the value has one.
  out[bytes < size ? bytes : size - 1] = 0;  // the value may lack its NUL
  return true;
}

bool registry_key_exists(uintptr_t root, const char* key) {
  HKEY h;
  if (RegOpenKeyExA((HKEY)root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

bool read_profile_text(const char* file, const char* section, const char* key, char* out,
                       size_t size) {
  // A default no file can hold tells a found value from a missing one.
  static const char kMissing[] = "\x01\x02missing";
  GetPrivateProfileStringA(section, key, kMissing, out, (DWORD)size, file);
  return strcmp(out, kMissing) != 0;
}

bool directory_exists(const char* path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void ansi_from_utf16be(const uint8_t* text, uint32_t units, char* out, uint32_t room) {
  if (!room) return;
  WCHAR wide[kMaxPath];
  // Longer names are cut to kMaxPath units before conversion.
  if (units > kMaxPath) units = kMaxPath;
  for (uint32_t i = 0; i < units; ++i) wide[i] = (WCHAR)(text[2 * i] << 8 | text[2 * i + 1]);
  // room - 1 leaves a byte for the NUL. A failed conversion returns 0 and leaves an empty text.
  int n = units ? WideCharToMultiByte(CP_ACP, 0, wide, (int)units, out, (int)room - 1, NULL, NULL) : 0;
  out[n > 0 ? n : 0] = 0;
}

void correct_letter_case(char* path) {
  char fixed[kMaxPath];
  size_t n = strlen(path);
  // Only paths of the form "X:\..." are corrected; any other form is left as it is.
  if (n < 3 || path[1] != ':' || path[2] != '\\') return;
  memcpy(fixed, path, 3);  // the drive part is kept as written
  size_t out = 3, i = 3;
  while (i < n) {
    size_t end = i;
    while (end < n && path[end] != '\\') end++;
    // Empty components from doubled backslashes are skipped.
    if (end > i) {
      char partial[kMaxPath];
      // Each search uses the prefix corrected so far. A missing component or a result too long for
      // kMaxPath returns before path is touched.
      if (out + (end - i) >= kMaxPath) return;
      memcpy(partial, fixed, out);
      memcpy(partial + out, path + i, end - i);
      partial[out + end - i] = 0;
      WIN32_FIND_DATAA found;
      HANDLE search = FindFirstFileA(partial, &found);
      if (search == INVALID_HANDLE_VALUE) return;
      FindClose(search);
      size_t len = strlen(found.cFileName);
      if (out + len + 1 >= kMaxPath) return;
      memcpy(fixed + out, found.cFileName, len);
      out += len;
      // Each component gets a trailing "\". With folders spelled "Win" and "Sys", "c:\win\sys"
      // builds "c:\Win\Sys\" before the last "\" is dropped.
      fixed[out++] = '\\';
    }
    i = end + 1;
  }
  if (out > 3) out--;  // no trailing "\" except after the drive root
  fixed[out] = 0;
  strcpy(path, fixed);
}

int message_box(void* owner, const char* text, const char* caption, unsigned style) {
  return MessageBoxA((HWND)owner, text, caption, style);
}

bool shell_folder(int csidl, char* out) {
  // Location and path from the item list: both exist since Windows 95,
  // unlike the one-call forms.
  LPITEMIDLIST list;
  if (SHGetSpecialFolderLocation(NULL, csidl, &list) != S_OK) return false;
  char path[MAX_PATH];
  bool ok = SHGetPathFromIDListA(list, path) != 0;
  // The item list is freed through the shell's allocator whether or not the path lookup succeeded.
  IMalloc* shell_malloc;
  if (SHGetMalloc(&shell_malloc) == S_OK) {
    shell_malloc->Free(list);
    shell_malloc->Release();
  }
  if (ok) copy_path(out, path);
  return ok;
}

void windows_folder(char* out) {
  // A zero return means failure; out is emptied rather than left unset.
  if (!GetWindowsDirectoryA(out, kMaxPath)) out[0] = 0;
}
void system_folder(char* out) {
  if (!GetSystemDirectoryA(out, kMaxPath)) out[0] = 0;
}
void temp_folder(char* out) {
  if (!GetTempPathA(kMaxPath, out)) out[0] = 0;
}

void local_date(uint32_t* year, uint32_t* month, uint32_t* day) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  *year = t.wYear;
  *month = t.wMonth;
  *day = t.wDay;
}
