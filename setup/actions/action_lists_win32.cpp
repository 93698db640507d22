#include "actions/action_lists.h"

#include <windows.h>

#include "core/install_variables.h"
#include "core/memory.h"
#include "core/package_format.h"
#include "core/registry_tree.h"

namespace {

HKEY registry_root(uint32_t index) {
  static const HKEY kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                                HKEY_USERS, HKEY_LOCAL_MACHINE};
  return index < 5 ? kRoots[index] : HKEY_CURRENT_USER;
}

// True when the value holds something: a non-zero number, or a non-empty
// text (or any longer data).
bool value_present(HKEY root, const RegistryEntry& e) {
  HKEY h;
  if (RegOpenKeyExA(root, e.key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  uint32_t data = 0;
  DWORD type, size = 4;
  LONG r = RegQueryValueExA(h, e.name, NULL, &type, (BYTE*)&data, &size);
  RegCloseKey(h);
  if (e.flags & kRegNumber) return r == ERROR_SUCCESS && size == 4 && data;
  return r == ERROR_MORE_DATA || (r == ERROR_SUCCESS && size && (data & 0xFF));
}

void apply_registry_entry(SetupState& state, const RegistryEntry& e) {
  HKEY root = registry_root(e.root_index), h;
  if (e.flags & kRegDelete) {
    if (!*e.name) {
      // 95/98/Me delete subkeys with their key; NT needs the walk.
      if (state.is_nt) delete_key_tree(root, e.key);
      else RegDeleteKeyA(root, e.key);
    } else if (RegOpenKeyExA(root, e.key, 0, KEY_SET_VALUE, &h) == ERROR_SUCCESS) {
      RegDeleteValueA(h, e.name);
      RegCloseKey(h);
    }
    return;
  }
  if ((e.flags & kRegOnlyIfAbsent) && value_present(root, e)) return;
  uint32_t length;
  char* text = expand_to_buffer(state, e.data, &length);
  if (!text) return;
  DWORD type = REG_SZ, size = length + 1;
  const BYTE* data = (const BYTE*)text;
  uint32_t number;
  if (e.flags & kRegNumber) {
    number = parse_decimal(text);
    type = REG_DWORD;
    data = (const BYTE*)&number;
    size = 4;
  } else if (starts_with(text, ":hex:")) {
    // Decoded in place: never longer than its text.
    type = REG_BINARY;
    size = decode_hex_data(text + 5, (uint8_t*)text);
  }
  if (RegCreateKeyExA(root, e.key, 0, NULL, 0, KEY_WRITE, NULL, &h, NULL) == ERROR_SUCCESS) {
    RegSetValueExA(h, e.name, 0, type, data, size);
    RegCloseKey(h);
  }
  mem_free(text);
}

}  // namespace

void apply_ini_entries(SetupState& state) {
  int language = state.current_language;
  ListReader reader;
  uint8_t* list = open_list(state.ini_entries[language], state.ini_entries_size[language],
                            kIniListKey, reader);
  IniEntry e;
  while (next_ini_entry(reader, e)) {
    char file[kMaxPath], old[21];
    resolve_target_path(state, file, e.file);
    if (e.flags & kIniOnlyIfAbsent) {
      GetPrivateProfileStringA(e.section, e.key, "", old, sizeof(old), file);
      if (old[0]) continue;
    }
    char* value = expand_to_buffer(state, e.value, nullptr);
    if (!value) continue;
    WritePrivateProfileStringA(e.section, e.key, value, file);
    WritePrivateProfileStringA(NULL, NULL, NULL, file);
    mem_free(value);
  }
  mem_free(list);
}

void apply_registry_entries(SetupState& state) {
  int language = state.current_language;
  ListReader reader;
  uint8_t* list = open_list(state.registry_entries[language],
                            state.registry_entries_size[language], kRegistryListKey, reader);
  RegistryEntry e;
  while (next_registry_entry(reader, e)) apply_registry_entry(state, e);
  mem_free(list);
}
