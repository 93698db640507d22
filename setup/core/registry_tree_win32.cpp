/*
 * Deletes a registry key tree depth first. Subkeys are always enumerated at index 0 and deleted
 * one by one, since each removal brings the next one to the front. The key itself is deleted only
 * after enumeration finds none left.
 */
#include "core/registry_tree.h"

#include <windows.h>

long delete_key_tree(void* root, const char* key) {
  if (!*key) return ERROR_BADKEY;
  HKEY h;
  LONG r = RegOpenKeyExA((HKEY)root, key, 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | DELETE, &h);
  if (r != ERROR_SUCCESS) return r;
  char sub[1025];
  for (;;) {
    DWORD n = sizeof(sub);
    if (RegEnumKeyExA(h, 0, sub, &n, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
    if ((r = delete_key_tree(h, sub)) != ERROR_SUCCESS) break;
  }
  RegCloseKey(h);
  return r != ERROR_SUCCESS ? r : RegDeleteKeyA((HKEY)root, key);
}
