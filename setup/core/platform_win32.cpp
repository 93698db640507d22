#include "platform.h"

#include <string.h>
#include <windows.h>

#include "path_utils.h"

bool read_registry_text(uintptr_t root, const char* key, const char* value, char* out,
                        size_t size) {
  HKEY h;
  if (RegOpenKeyExA((HKEY)root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  DWORD type = 0, bytes = (DWORD)size - 1;
  LONG r = RegQueryValueExA(h, value, NULL, &type, (BYTE*)out, &bytes);
  RegCloseKey(h);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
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

void correct_letter_case(char* path) {
  char fixed[kMaxPath];
  size_t n = strlen(path);
  if (n < 3 || path[1] != ':' || path[2] != '\\') return;
  memcpy(fixed, path, 3);  // the drive part is kept as written
  size_t out = 3, i = 3;
  while (i < n) {
    size_t end = i;
    while (end < n && path[end] != '\\') end++;
    if (end > i) {
      char partial[kMaxPath];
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
