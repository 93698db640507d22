/*
 * Reads and writes one settings section as string values under the current user's key.
 * load_settings lists each string value of the section in the order the registry enumerates them.
 * store_settings creates the section if needed and writes every pair.
 */
#include <windows.h>

#include "settings_store.h"
#include "win_handles.h"

// The section's path below HKEY_CURRENT_USER: "Software", the application name, then the section,
// joined by backslashes.
static std::string section_key(const char* section) {
  return std::string("Software\\") + kSettingsApp + "\\" + section;
}

SettingsValues load_settings(const char* section) {
  SettingsValues values;
  AutoRegKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, section_key(section).c_str(), 0, KEY_READ, &key.h) !=
      ERROR_SUCCESS)
    return values;
  DWORD max_name = 0, max_data = 0;
  if (RegQueryInfoKeyA(key.h, NULL, NULL, NULL, NULL, NULL, NULL, NULL, &max_name, &max_data, NULL,
                       NULL) != ERROR_SUCCESS)
    return values;
  // The buffers are sized from the longest name and data the key reports; the extra byte leaves
  // room for a NUL after the longest data.
  std::string name(max_name + 1, '\0'), data(max_data + 1, '\0');
  for (DWORD i = 0;; ++i) {
    // The name length goes in with room for its NUL and comes back without it. data_len stops one
    // byte short of the buffer, so the NUL written below always fits.
    DWORD name_len = max_name + 1, data_len = max_data, type = 0;
    LONG rc = RegEnumValueA(key.h, i, &name[0], &name_len, NULL, &type, (BYTE*)&data[0], &data_len);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    // A value of another type or size is no setting of ours: skip it.
    if (rc != ERROR_SUCCESS || type != REG_SZ) continue;
    data[data_len] = 0;  // the stored text may lack its NUL
    // std::string(data.c_str()) stops at the first NUL, so a value with an embedded NUL is cut
    // there.
    values.push_back(std::make_pair(name.substr(0, name_len), std::string(data.c_str())));
  }
  return values;
}

bool store_settings(const char* section, const SettingsValues& values) {
  AutoRegKey key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, section_key(section).c_str(), 0, NULL, 0, KEY_WRITE,
                      NULL, &key.h, NULL) != ERROR_SUCCESS)
    return false;
  bool ok = true;
  // Every pair is written even after a failure, and the result is false if any write failed. Each
  // size counts the terminating NUL.
  for (const auto& kv : values)
    ok &= RegSetValueExA(key.h, kv.first.c_str(), 0, REG_SZ, (const BYTE*)kv.second.c_str(),
                         (DWORD)kv.second.size() + 1) == ERROR_SUCCESS;
  return ok;
}
