#include "actions/install_run.h"

#include <string.h>
#include <windows.h>

#include "actions/action_lists.h"
#include "actions/download.h"
#include "actions/event_programs.h"
#include "actions/file_install.h"
#include "actions/registration.h"
#include "actions/target_checks.h"
#include "actions/uninstall_data.h"
#include "core/error_codes.h"
#include "core/file_record.h"
#include "core/install_variables.h"
#include "core/package_format.h"
#include "core/streams.h"
#include "core/string_table.h"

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
  const uint32_t kKeptForOtherVersions =
      ~(kFileNotInUse | kFileScreenSaver | kFileSelfRegistering | kRunEventMask | kRunDocument |
        kRunWait | kRunDelete | kRunAskFirst | kRunAfterRestart);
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
        !check_installed_version(state, record, destination)) {
      set_record_u32(record, kRecFlags, flags | kFileOnlyIfAbsent);
    } else if (flags & kFileDownload) {
      queue_data_file(state, record);
      if (record_state(record) & kStatePatch) {
        const uint8_t* base = base_record(state, record);
        if (base && (record_u32(base, kRecFlags) & kFileDownload)) queue_data_file(state, base);
      }
    }
  }
}

// Every deferred temporary copy is deleted and forgotten.
void drop_deferred_copies(SetupState& state) {
  uint8_t* record = state.current_file_list;
  for (uint32_t i = 0; i < state.current_file_count; ++i, record += record_u32(record, kRecLength)) {
    if (const char* copy = deferred_copy(state, record)) DeleteFileA(copy);
    forget_deferred_copy(state, record);
  }
}

// The deferred records (shared files and self-registering ones) take their
// place now, in list order. After the first failure the remaining copies
// are only deleted.
void complete_deferred_files(SetupState& state) {
  uint8_t* record = state.current_file_list;
  for (uint32_t i = 0; i < state.current_file_count; ++i, record += record_u32(record, kRecLength)) {
    const char* copy = deferred_copy(state, record);
    if (!copy) continue;
    destination_path(state, record);
    char destination[kMaxPath];
    copy_path(destination, state.current_path);
    uint32_t flags = record_u32(record, kRecFlags);
    uint32_t extra = record_u32(record, kRecExtraFlags);
    int outcome = kOutcomeFailed;
    if (state.error_code == 0 && destination[0]) {
      if (file_is_locked(destination)) {
        if (replace_at_reboot(state, destination, copy)) {
          outcome = kOutcomeAtRestart;
          state.restart_requested = kRestartNeeded;
        }
      } else {
        // A component is unregistered before its file is replaced, and
        // registered again when the new one cannot take its place.
        bool unregistered = (flags & kFileSelfRegistering) && !(extra & kExtraRegistrationKind) &&
                            path_exists(destination);
        if (unregistered) call_registration(state, destination, false);
        outcome = move_into_place(state, record, destination, copy);
        if (outcome == kOutcomeFailed && unregistered) call_registration(state, destination, true);
      }
      if (outcome == kOutcomeFailed) set_error(state, kErrCannotReplace, destination);
    }
    if (outcome == kOutcomeFailed) {
      DeleteFileA(copy);
    } else {
      set_record_state(record, (uint16_t)outcome);
      if (extra & kExtraReadOnly)
        set_read_only(outcome == kOutcomeAtRestart ? copy : destination, true);
      if (!record_follow_ups(state, record, destination, outcome, copy))
        set_error(state, kErrCannotReplace, destination);
    }
    forget_deferred_copy(state, record);
  }
}

HKEY folder_root(uint32_t index) {
  static const HKEY kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                                HKEY_USERS, HKEY_LOCAL_MACHINE};
  return index <= kRootMachineThenUser ? kRoots[index] : HKEY_CURRENT_USER;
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

// Earlier installations go first: those of the other versions when the
// layout asks for it, then this version's own.
void remove_previous_versions(SetupState& state) {
  uint32_t flags = state.layout ? get_u32(state.layout + kLayoutFlags) : 0;
  bool removed = false;
  if (flags & kLayoutRemoveOtherLanguages) {
    for (int i = 0; i < state.language_count; ++i)
      if (i != state.current_language) removed = remove_previous_version(state, i, true);
  }
  if ((flags & kLayoutRemovePreviousVersion) && !(flags & kLayoutRemoveOtherLanguages && removed))
    remove_previous_version(state, state.current_language, false);
}

// The required file of the layout, then the folder, its space and the
// destinations that must not be in use, unless the directory page did so.
int check_before_start(SetupState& state) {
  if (!state.required_file_found) {
    const char* required = state.layout ? layout_text(state, kLayoutRequiredFile) : "";
    char path[kMaxPath];
    expand_install_variables(state, path, required, kMaxPath);
    if (*required && !path_exists(path)) return kErrRequiredFileMissing;
    state.required_file_found = true;
  }
  if (!state.target_checked) {
    int code = validate_directory(state);
    // Declining to create the folder leaves no message of its own: the run
    // counts as cancelled.
    if (code) return code < 0 ? kErrCancelled : code;
    int target = check_target(state);
    if (target & kTargetTooLong) return set_error(state, kErrInvalidDirectory, nullptr);
    if (target & kTargetNoSpace) return set_error(state, kErrNotEnoughSpace, nullptr);
    if (target & kTargetInUse) return kErrFileInUse;
    state.target_checked = true;
  }
  return 0;
}

// The wizard goes on to the end page: the page result Next advances the
// sequence from the entry before it. Without an end page the progress page
// stays.
void move_to_end_page(SetupState& state) {
  const uint8_t* language = state.current_language_record;
  for (uint32_t i = 0; language && i < kPageSequenceSize; ++i) {
    uint8_t page = language[kLangPageSequence + i];
    if (page == kSequenceEnd) break;
    if (page == kPageEnd) {
      state.sequence_index = (int)i - 1;
      state.page_result = kPageResultNext;
      return;
    }
  }
}

}  // namespace

const char* layout_text(const SetupState& state, uint32_t field) {
  uint32_t offset = get_u32(state.layout + field);
  if (!offset || offset >= state.layout_size ||
      !memchr(state.layout + offset, 0, state.layout_size - offset))
    return "";
  return (const char*)state.layout + offset;
}

bool start_installation(SetupState& state) {
  state.run_record = state.current_file_list;
  state.run_index = -1;
  state.error_code = 0;
  state.disk_index = 0;
  state.error_code = check_before_start(state);
  if (state.error_code) return false;
  if (!state.uninstall_mode) remove_previous_versions(state);
  prepare_records(state);
  state.downloading = !download_queue_empty(state);
  if (!open_data_area(state)) return false;
  state.installing = true;
  return true;
}

bool install_step(SetupState& state) {
  if (state.downloading) {
    int fetched = download_step(state);
    if (fetched < 0) return false;
    if (fetched > 0) return true;
    state.downloading = false;
    state.error_code = 0;
    if (state.callbacks.show_run_texts)
      state.callbacks.show_run_texts(state, string_at(state, kPageProgress, kEntrySubtitle),
                                     string_at(state, kPageProgress, kEntryText2));
    if (!state.current_file_list) return false;
    report_progress(state, 0);
  }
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
  unload_download_library(state);
  if (state.error_code == 0) write_uninstall_data(state);
  if (state.error_code == 0) {
    if (!state.uninstall_mode) {
      record_install_folder(state);
      apply_ini_entries(state);
      apply_registry_entries(state);
      apply_file_edits(state);
    }
    run_event_programs(state, kEventAfterFiles, kKindAll, true);
  }
  if (state.forced_page == kNoForcedPage) move_to_end_page(state);
  state.installing = false;
}

void abort_installation(SetupState& state) {
  close_file(state.data_file);
  unload_download_library(state);
  drop_deferred_copies(state);
  state.installing = false;
}

int run_installation_headless(SetupState& state) {
  if (start_installation(state)) {
    while (install_step(state)) {
    }
    // A cancel at a missing disk has aborted the run: no finishing step.
    if (state.installing) finish_installation(state);
  }
  return state.error_code;
}
