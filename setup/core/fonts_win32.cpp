/*
 * Adds or removes a font with GDI and mirrors the change in the registry's font list, using
 * read_font_name for the value name.
 */
#include "core/fonts.h"

#include <string.h>
#include <windows.h>

void change_font(const char* path, bool add, bool is_nt) {
  char name[kFontNameSize];
  read_font_name(path, name);
  if (add) AddFontResourceA(path);
  else RemoveFontResourceA(path);
  const char* key = is_nt ? "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
                          : "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
  HKEY h;
  if (name[0] && RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_SET_VALUE, &h) == ERROR_SUCCESS) {
    lstrcatA(name, " (TrueType)");
    // The value data is only the file name after the last backslash.
    const char* file = strrchr(path, '\\');
    file = file ? file + 1 : path;
    if (add) RegSetValueExA(h, name, 0, REG_SZ, (const BYTE*)file, (DWORD)strlen(file) + 1);
    else RegDeleteValueA(h, name);
    RegCloseKey(h);
  }
  PostMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}
