#include "install_run.h"

#include <string.h>
#include <windows.h>

#include "error_codes.h"
#include "file_install.h"
#include "file_record.h"
#include "install_variables.h"
#include "package_format.h"
#include "streams.h"
#include "string_table.h"
#include "uninstall_data.h"

namespace {

// Records the preparation pass leaves alone: never installed by the loop
// in the usual way.
bool prepared_elsewhere(const uint8_t* record) {
  return (record_u32(record, kRecFlags) & (kFileSourceRelative | kFileFolder)) ||
         (record_state(record) & kStateUninstaller);
}

// Before the first step: records for other Windows versions lose the flags
// that would test, register or run them; records whose destination must not
// be replaced after a check are marked only-if-absent.
void prepare_records(SetupState& state) {
  const uint32_t kKeptForOtherVersions = 0x00FFE7FE;  // no in-use test, screen saver, registration, event
  uint8_t* record = state.current_file_list;
  for (uint32_t i = 0; i < state.current_file_count; ++i, record += record_u32(record, kRecLength)) {
    if (prepared_elsewhere(record)) continue;
    uint32_t flags = record_u32(record, kRecFlags);
    if (!(flags & state.windows_version_bit)) {
      set_record_u32(record, kRecFlags, flags & kKeptForOtherVersions);
      continue;
    }
    bool locked = destination_path(state, record);
    const char* destination = state.current_path;
    if (!destination[0] || ((flags & kFileOnlyIfAbsent) && path_exists(destination))) continue;
    uint32_t checksum = record_u32(record, kRecChecksum);
    if (locked && checksum) {
      FileHandle h = open_for_reading(destination);
      bool same = is_valid(h) && file_size(h) == record_u32(record, kRecSize) &&
                  file_checksum(h) == checksum;
      close_file(h);
      if (same) continue;
    }
    if ((flags & (kFileVersionCheck | kFileLanguageCheck)) &&
        !check_installed_version(state, record, destination))
      set_record_u32(record, kRecFlags, flags | kFileOnlyIfAbsent);
  }
}

// Every deferred temporary copy is deleted and forgotten.
void drop_deferred_copies(SetupState& state) {
  uint8_t* record = state.current_file_list;
  for (uint32_t i = 0; i < state.current_file_count; ++i, record += record_u32(record, kRecLength)) {
    if (const char* copy = deferred_copy(record)) DeleteFileA(copy);
    forget_deferred_copy(record);
  }
}

// The deferred records (shared files and self-registering ones) take their
// place now, in list order. After the first failure the remaining copies
// are only deleted.
void complete_deferred_files(SetupState& state) {
  uint8_t* record = state.current_file_list;
  for (uint32_t i = 0; i < state.current_file_count; ++i, record += record_u32(record, kRecLength)) {
    const char* copy = deferred_copy(record);
    if (!copy) continue;
    destination_path(state, record);
    char destination[kMaxPath];
    copy_path(destination, state.current_path);
    int outcome = kOutcomeFailed;
    if (state.error_code == 0 && destination[0]) {
      if (file_is_locked(destination)) {
        if (replace_at_reboot(state, destination, copy)) {
          outcome = kOutcomeAtRestart;
          state.restart_requested = 1;
        }
      } else {
        outcome = move_into_place(state, record, destination, copy);
      }
      if (outcome == kOutcomeFailed) {
        state.error_code = kErrCannotReplace;
        copy_path(state.message_argument, destination);
      }
    }
    if (outcome == kOutcomeFailed) {
      DeleteFileA(copy);
    } else {
      set_record_state(record, (uint16_t)outcome);
      if (record_u32(record, kRecExtraFlags) & kExtraReadOnly)
        set_read_only(outcome == kOutcomeAtRestart ? copy : destination, true);
    }
    forget_deferred_copy(record);
  }
}

// A text of the layout block, or "" when absent or not within the block.
const char* layout_text(const SetupState& state, uint32_t field) {
  uint32_t offset = get_u32(state.layout + field);
  if (!offset || offset >= state.layout_size ||
      !memchr(state.layout + offset, 0, state.layout_size - offset))
    return "";
  return (const char*)state.layout + offset;
}

HKEY folder_root(uint32_t index) {
  static const HKEY kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                                HKEY_USERS, HKEY_LOCAL_MACHINE};
  return index < 5 ? kRoots[index] : HKEY_CURRENT_USER;
}

bool set_folder_value(HKEY root, const char* key, const char* name, const char* folder) {
  HKEY h;
  if (RegCreateKeyExA(root, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL) != ERROR_SUCCESS)
    return false;
  RegSetValueExA(h, name, 0, REG_SZ, (const BYTE*)folder, (DWORD)strlen(folder) + 1);
  RegCloseKey(h);
  return true;
}

// The installation folder, without its trailing backslash, where later
// versions and other programs look for it: a registry value and an INI key
// named by the language record.
void record_install_folder(SetupState& state) {
  const uint8_t* language = state.current_language_record;
  uint16_t flags = get_u16(language + kLangFlags);
  char folder[kMaxPath];
  copy_path(folder, state.install_dir);
  remove_backslash(folder);
  const char* key = record_text(language, kLangFolderKey);
  if ((flags & kLangRecordFolderInRegistry) && *key) {
    uint32_t root = get_u32(language + kLangFolderRoot);
    char machine_name[kMaxPath];
    copy_path(machine_name, record_text(language, kLangFolderValue));
    const char* user_name = machine_name;
    if (root == kRootMachineThenUser) {
      // "machine name\user name": the user's value when HKLM refuses the key.
      if (char* split = strchr(machine_name, '\\')) {
        *split = 0;
        user_name = split + 1;
      }
    }
    if (!set_folder_value(folder_root(root), key, machine_name, folder) &&
        root == kRootMachineThenUser)
      set_folder_value(HKEY_CURRENT_USER, key, user_name, folder);
  }
  const char* file = record_text(language, kLangFolderIniFile);
  const char* section = record_text(language, kLangFolderIniSection);
  const char* name = record_text(language, kLangFolderIniKey);
  if ((flags & kLangRecordFolderInIni) && *file && *section && *name) {
    char path[kMaxPath];
    expand_install_variables(state, path, file, kMaxPath);
    WritePrivateProfileStringA(section, name, folder, path);
    WritePrivateProfileStringA(NULL, NULL, NULL, path);
  }
}

void report_progress(SetupState& state, int percent) {
  if (state.callbacks.show_progress) state.callbacks.show_progress(state, percent);
}

}  // namespace

bool start_installation(SetupState& state) {
  state.run_record = state.current_file_list;
  state.run_index = -1;
  state.error_code = 0;
  state.disk_index = 0;
  if (!state.required_file_checked && state.layout) {
    // The layout may name a file that must exist before anything is written
    // (for example the main program of what this package adds to).
    const char* required = layout_text(state, kLayoutRequiredFile);
    char path[kMaxPath];
    expand_install_variables(state, path, required, kMaxPath);
    if (*required && !path_exists(path)) {
      state.error_code = kErrRequiredFileMissing;
      return false;
    }
    state.required_file_checked = true;
  }
  prepare_records(state);
  if (!open_data_area(state)) return false;
  state.installing = true;
  return true;
}

bool install_step(SetupState& state) {
  uint32_t count = state.current_file_count;
  if (state.run_index + 1 >= (int)count) return false;
  int from = (state.run_index + 1) * 100 / (int)count;
  state.run_index++;
  int to = (state.run_index + 1) * 100 / (int)count;
  uint8_t* record = state.run_record;
  state.run_record += record_u32(record, kRecLength);
  if (!install_file_record(state, record, from, to)) return false;
  report_progress(state, to);
  return true;
}

void finish_installation(SetupState& state) {
  if (state.error_code == 0 && state.installing) complete_deferred_files(state);
  else drop_deferred_copies(state);
  close_file(state.data_file);
  if (state.error_code == 0) {
    write_uninstall_data(state);
    if (!state.uninstall_mode) record_install_folder(state);
    // The INI, registry and file-edit lists and the programs of the first
    // event follow here with their modules.
  }
  state.installing = false;
}

void abort_installation(SetupState& state) {
  close_file(state.data_file);
  drop_deferred_copies(state);
  state.installing = false;
}
