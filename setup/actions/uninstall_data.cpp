#include "actions/uninstall_data.h"

#include <string.h>
#include <windows.h>

#include "actions/shortcuts.h"
#include "core/error_codes.h"
#include "core/file_record.h"
#include "core/install_variables.h"
#include "core/package_format.h"
#include "core/string_table.h"

namespace {

bool put_head(FileHandle file, uint16_t tag, uint16_t flags, uint32_t size) {
  uint8_t head[kBlockHeadSize] = {(uint8_t)tag, (uint8_t)(tag >> 8), (uint8_t)flags,
                                  (uint8_t)(flags >> 8)};
  memcpy(head + kHeadBodySize, &size, 4);
  return write_exact(file, head, kBlockHeadSize) == kIoOk;
}

void put_text(FileHandle file, const char* text, size_t n) {
  uint16_t length = (uint16_t)n;
  write_exact(file, &length, 2);
  write_exact(file, text, length);
}

bool listed(const uint8_t* record) {
  uint32_t flags = record_u32(record, kRecFlags);
  if (flags & kFileFolder) return true;
  uint16_t outcome = record_state(record);
  return !(flags & kFileNotRemovable) &&
         (outcome == kOutcomeReplaced || outcome == kOutcomeInstalled ||
          outcome == kOutcomeAtRestart || outcome == kOutcomeLeft);
}

// One file entry for `path`; the folder is written relative to the
// uninstall folder when it lies within it.
void put_entry(SetupState& state, FileHandle file, const char* path, uint8_t flags) {
  char folder[kMaxPath];
  copy_path(folder, path);
  remove_backslash(folder);
  char* last = strrchr(folder, '\\');
  const char* name = last ? last + 1 : folder;
  char relative[kMaxPath] = ".";
  size_t base = strlen(state.uninstall_folder);
  const char* at = folder;
  size_t folder_length = last ? (size_t)(last - folder) : 0;
  if (last) *last = 0;
  char probe[kMaxPath];
  copy_path(probe, folder);
  add_backslash(probe);
  probe[base < kMaxPath ? base : kMaxPath - 1] = 0;
  if (base && same_text(probe, state.uninstall_folder)) {
    if (folder_length + 1 > base) {
      append_path(relative, "\\");
      append_path(relative, folder + base);
    }
    at = relative;
  } else if (folder_length == 2) {
    add_backslash(folder);  // a drive root: "C:" would mean its current folder
  }
  put_text(file, at, strlen(at));
  put_text(file, name, strlen(name));
  write_exact(file, &flags, 1);
}

void write_file_entries(SetupState& state, FileHandle file) {
  uint32_t start = file_size(file), count = 0;
  seek_file(file, start);
  write_exact(file, &count, 4);
  uint8_t* record = state.current_file_list;
  for (uint32_t i = 0; i < state.current_file_count; ++i, record += record_u32(record, kRecLength)) {
    if (!listed(record)) continue;
    destination_path(state, record);
    if (!state.current_path[0]) continue;
    uint32_t flags = record_u32(record, kRecFlags), type = record_u32(record, kRecType);
    uint8_t entry = 0;
    if (!(flags & kFileFolder)) {
      // Only where a shared count was raised (never in the installation folder).
      if ((flags & kFileShared) && type != kDestInstallDir) entry |= kEntryShared;
      if (type == kDestFonts) entry |= kEntryFont;
      if (flags & kFileSelfRegistering) entry |= kEntrySelfRegistering;
      if (flags & kFileNotInUse) entry |= kEntryNotInUse;
    }
    put_entry(state, file, state.current_path, entry);
    count++;
  }
  uint32_t end = file_size(file);
  seek_file(file, start - kBlockHeadSize);
  put_head(file, kTagFileEntries, 0, end - start);
  write_exact(file, &count, 4);
  seek_file(file, end);
}

// "DisplayName" and "UninstallString" under ...\Uninstall\<display name>.
void write_uninstall_entry(SetupState& state) {
  const uint8_t* language = state.current_language_record;
  const char* display = record_text(language, kLangProductName);
  uint16_t flags = get_u16(language + kLangFlags);
  if (!*display || !(flags & kLangWriteUninstallEntry)) return;
  char key[kMaxPath] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  append_path(key, display);
  HKEY root = HKEY_LOCAL_MACHINE, h;
  if (state.is_nt && !(flags & kLangUninstallPerMachine)) {
    // Per user: an older per-machine entry of the same name would shadow it.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS) {
      RegDeleteValueA(h, "DisplayName");
      RegDeleteValueA(h, "UninstallString");
      RegCloseKey(h);
    }
    root = HKEY_CURRENT_USER;
  }
  if (RegCreateKeyExA(root, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL) != ERROR_SUCCESS &&
      RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL) !=
          ERROR_SUCCESS)
    return;
  RegSetValueExA(h, "DisplayName", 0, REG_SZ, (const BYTE*)display, (DWORD)strlen(display) + 1);
  RegSetValueExA(h, "UninstallString", 0, REG_SZ, (const BYTE*)state.uninstaller_path,
                 (DWORD)strlen(state.uninstaller_path) + 1);
  RegCloseKey(h);
}

}  // namespace

void write_uninstall_data(SetupState& state) {
  FileHandle file = invalid_file();
  if (state.uninstaller_path[0]) {
    file = open_for_update(state.uninstall_data_path);
    // Too short to end with a block head: not an uninstaller to write into.
    if (is_valid(file) && file_size(file) < kBlockHeadSize) close_file(file);
  }
  // The last 8 bytes are overwritten first: kept, so that data that cannot
  // be completed leaves the file as it was (an earlier installation's
  // uninstall data included).
  uint32_t end = is_valid(file) ? file_size(file) : 0;
  uint8_t last[kBlockHeadSize];
  if (is_valid(file) &&
      (!seek_file(file, end - kBlockHeadSize) || read_exact(file, last, kBlockHeadSize) != kIoOk))
    close_file(file);
  if (is_valid(file)) write_file_entries(state, file);
  create_shortcuts(state, file);
  bool complete = true;
  if (is_valid(file)) {
    int language = state.current_language;
    if (state.uninstall_keys[language] && state.uninstall_keys_size[language])
      write_exact(file, state.uninstall_keys[language], state.uninstall_keys_size[language]);
    complete = put_head(file, kTagEnd, kBlockHasUninstallData, 0);
    if (!complete && seek_file(file, end - kBlockHeadSize)) {
      write_exact(file, last, kBlockHeadSize);
      SetEndOfFile((HANDLE)file);
    }
  }
  close_file(file);
  // Without its end (a full disk) the uninstaller cannot read its data: no
  // entry may point at it, and the run fails naming it.
  if (!complete) {
    set_error(state, kErrCannotWrite, state.uninstaller_path);
  } else if (state.uninstaller_path[0]) {
    write_uninstall_entry(state);
  }
}
