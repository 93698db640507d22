#include "uninstall_entry.h"

#include <string.h>
#include <windows.h>

#include "removal.h"

namespace {

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

bool same_file(const char* a, const char* b) {
  if (lstrcmpiA(a, b) == 0) return true;
  char short_a[kMaxPath], short_b[kMaxPath];
  return GetShortPathNameA(a, short_a, kMaxPath) && GetShortPathNameA(b, short_b, kMaxPath) &&
         lstrcmpiA(short_a, short_b) == 0;
}

bool read_text(HKEY key, const char* name, char* out) {
  DWORD type, size = kMaxPath - 1;
  out[0] = 0;
  if (RegQueryValueExA(key, name, NULL, &type, (BYTE*)out, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  out[size < kMaxPath ? size : kMaxPath - 1] = 0;
  return true;
}

bool find_under(HKEY root, const char* uninstaller, UninstallEntry& out) {
  HKEY list;
  if (RegOpenKeyExA(root, kUninstallKey, 0, KEY_ENUMERATE_SUB_KEYS, &list) != ERROR_SUCCESS)
    return false;
  bool found = false;
  char name[kMaxPath], command[kMaxPath];
  for (DWORD i = 0; !found; ++i) {
    DWORD n = sizeof name;
    if (RegEnumKeyExA(list, i, name, &n, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
    if (n + sizeof kUninstallKey >= kMaxPath) continue;  // longer than our key paths
    HKEY entry;
    if (RegOpenKeyExA(list, name, 0, KEY_QUERY_VALUE, &entry) != ERROR_SUCCESS) continue;
    if (read_text(entry, "UninstallString", command) && same_file(command, uninstaller)) {
      found = true;
      out.root = (void*)root;
      wsprintfA(out.key, "%s\\%s", kUninstallKey, name);
      if (!read_text(entry, "DisplayName", out.display_name)) copy_path(out.display_name, name);
    }
    RegCloseKey(entry);
  }
  RegCloseKey(list);
  return found;
}

}  // namespace

void find_uninstall_entry(const char* uninstaller, UninstallEntry& out) {
  memset(&out, 0, sizeof out);
  if (!find_under(HKEY_LOCAL_MACHINE, uninstaller, out))
    find_under(HKEY_CURRENT_USER, uninstaller, out);
}

void remove_uninstall_entry(const UninstallEntry& entry) {
  if (entry.root) delete_key_and_empty_parents(entry.root, entry.key);
}
