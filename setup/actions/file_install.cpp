#include "actions/file_install.h"

#include <string.h>
#include <windows.h>

#include "actions/download.h"
#include "actions/patch.h"
#include "actions/registration.h"
#include "common/system_libraries.h"
#include "core/error_codes.h"
#include "core/file_record.h"
#include "core/fonts.h"
#include "core/install_variables.h"
#include "core/memory.h"
#include "core/package_format.h"
#include "core/platform.h"
#include "core/streams.h"
#include "core/string_table.h"

namespace {

const unsigned kStyleAskNoDefault = 0x124;  // Yes/No, question icon, No as default
const uint32_t kCompareBlock = 8192;

// Message `index` with `path` for "%s", answered Yes or No.
bool ask(SetupState& state, int index, const char* path) {
  char text[1024 + kMaxPath];
  format_with_argument(text, sizeof text, string_at(state, kGroupMessages, index), path);
  return show_message(state, text, kStyleAskNoDefault, index) == kIdYes;
}

// True when `path` holds exactly `size` bytes whose checksum is `checksum`.
bool has_content(const char* path, uint32_t size, uint32_t checksum) {
  FileHandle h = open_for_reading(path);
  bool same = is_valid(h) && file_size(h) == size && file_checksum(h) == checksum;
  close_file(h);
  return same;
}

// True when both files hold `size` bytes and the same bytes.
bool same_contents(const char* a, const char* b, uint32_t size) {
  FileHandle fa = open_for_reading(a), fb = open_for_reading(b);
  uint8_t* buffer = (uint8_t*)mem_alloc(2 * kCompareBlock);
  bool same = buffer && is_valid(fa) && is_valid(fb) && file_size(fa) == size &&
              file_size(fb) == size;
  for (uint32_t left = size; same && left > 0;) {
    uint32_t n = left < kCompareBlock ? left : kCompareBlock;
    same = read_exact(fa, buffer, n) == kIoOk && read_exact(fb, buffer + kCompareBlock, n) == kIoOk &&
           memcmp(buffer, buffer + kCompareBlock, n) == 0;
    left -= n;
  }
  mem_free(buffer);
  close_file(fa);
  close_file(fb);
  return same;
}

// The destination in use: identical content needs nothing; otherwise the
// copy replaces it at the next start.
int in_use_check(SetupState& state, const uint8_t* record, const char* destination,
                 const char* temporary) {
  if (same_contents(destination, temporary, record_u32(record, kRecSize))) {
    DeleteFileA(temporary);
    return kOutcomeReplaced;
  }
  if (!replace_at_reboot(state, destination, temporary)) return kOutcomeFailed;
  state.restart_requested = kRestartNeeded;
  return kOutcomeAtRestart;
}

// Puts `temporary` in the place of `destination` so that a failure at any
// point leaves the destination as it was. Windows 95/98/Me lack the
// replacing rename: the old file is renamed aside first and restored when
// the new one cannot take its place.
bool replace_file(SetupState& state, const char* destination, const char* temporary,
                  bool existed) {
  if (state.is_nt) return MoveFileExA(temporary, destination, MOVEFILE_REPLACE_EXISTING) != 0;
  if (!existed) return MoveFileA(temporary, destination) != 0;
  char aside[kMaxPath];
  if (!temporary_name(destination, aside, ".$$A") || !MoveFileA(destination, aside)) return false;
  if (!MoveFileA(temporary, destination)) {
    MoveFileA(aside, destination);
    return false;
  }
  if (!DeleteFileA(aside)) replace_at_reboot(state, nullptr, aside);
  return true;
}

// Renames the open `file` onto `destination` through its handle (opened
// with DELETE access), so the system need not open it again by name. False
// without a handle, on Windows 95/98/Me, for a destination that is not a
// plain "X:\\..." path, and when the rename fails (for one, the destination
// exists and `replace` is false, or it is in use).
bool rename_open_file(const SetupState& state, FileHandle file, const char* destination,
                      bool replace) {
  typedef LONG(WINAPI * SetInformationFile)(HANDLE, void*, void*, ULONG, int);
  struct {
    ULONG replace;  // a BOOLEAN, the padding after it zero
    HANDLE root;
    ULONG length;
    WCHAR name[4 + kMaxPath];
  } info;
  char path[4 + kMaxPath];
  if (!is_valid(file) || !state.is_nt) return false;
  memcpy(path, "\\??\\", 4);
  // The full path the name-based calls would use: no "." or ".." parts, no
  // trailing dots or spaces, no device names.
  DWORD n = GetFullPathNameA(destination, kMaxPath, path + 4, NULL);
  if (n - 1 >= kMaxPath - 1 || path[5] != ':' || path[6] != '\\') return false;
  SetInformationFile set = (SetInformationFile)GetProcAddress(GetModuleHandleA("ntdll.dll"),
                                                              "NtSetInformationFile");
  // Never fails: the buffer has room for every character.
  int chars = MultiByteToWideChar(CP_ACP, 0, path, -1, info.name, 4 + kMaxPath);
  info.replace = replace;
  info.root = NULL;
  info.length = (chars - 1) * sizeof(WCHAR);
  ULONG_PTR status[2];
  return set && set(file, status, &info, sizeof info, 10 /* FileRenameInformation */) >= 0;
}

// Last 8 bytes of an uninstaller that already carries uninstall data: the
// end block head with flags bit 1.
bool ends_with_uninstall_data(const char* path) {
  FileHandle h = open_for_reading(path);
  uint8_t head[kBlockHeadSize];
  uint32_t size = is_valid(h) ? file_size(h) : 0;
  bool yes = size >= kBlockHeadSize && seek_file(h, size - kBlockHeadSize) &&
             read_exact(h, head, kBlockHeadSize) == kIoOk && get_u16(head) == kTagEnd &&
             (get_u16(head + kHeadFlags) & kBlockHasUninstallData);
  close_file(h);
  return yes;
}

// The folder of the installer file with `name` appended.
void source_folder_file(const SetupState& state, const char* name, char* path) {
  copy_path(path, state.source_path);
  char* last = strrchr(path, '\\');
  *(last ? last + 1 : path) = 0;
  append_path(path, name);
}

// Copies a file of the source folder over `temporary`. Returns 0 or 1000.
int copy_external(SetupState& state, const char* name, const char* temporary) {
  char source[kMaxPath];
  source_folder_file(state, name, source);
  if (!CopyFileA(source, temporary, FALSE)) {
    state.system_error = GetLastError();
    return set_error(state, kErrCopyFailed, name);
  }
  set_read_only(temporary, false);
  return 0;
}

// The record's stream: its fetched data file, or the data area positioned
// at its offset. Returns 0 or the error code (set in state).
int open_stream(SetupState& state, const uint8_t* record, FileHandle& fetched, int from, int to) {
  if (record_u32(record, kRecFlags) & kFileDownload) {
    fetched = fetch_data_file(state, record, from, from + (to - from) / 2);
    return is_valid(fetched) ? 0 : state.error_code;
  }
  state.error_code = seek_data(state, record_u32(record, kRecDataOffset));
  return state.error_code;
}

// Unpacks the record's stream into the open file. Returns 0 or the error
// code (set in state).
int unpack(SetupState& state, const uint8_t* record, FileHandle output, uint32_t* written,
           uint32_t* checksum, int from, int to) {
  FileHandle fetched = invalid_file();
  int code = open_stream(state, record, fetched, from, to);
  if (code != 0) return code;
  FileHandle& source = is_valid(fetched) ? fetched : state.data_file;
  int result = decode_to_file(state, output, source, record_u32(record, kRecStoredSize), written,
                              checksum);
  close_file(fetched);
  if (result == kDecodeOk) return 0;
  const char* name = file_record_string(record, kStrPackagePath);
  return stream_error_to_error_code(state, result, name, name);
}

// A patch record: its base file goes into the temporary copy (from the
// source folder when the base is external, else unpacked and checked),
// then the patch turns it into the new file.
int fill_patched(SetupState& state, const uint8_t* record, FileHandle& out,
                 const char* destination, const char* temporary, int from, int to) {
  const uint8_t* base = base_record(state, record);
  const char* name = file_record_string(record, kStrPackagePath);
  int code = 0;
  if (!base) {
    close_file(out);
    return set_error(state, kErrInvalidData, name);
  }
  if (record_u32(base, kRecFlags) & kFileExternal) {
    close_file(out);
    code = copy_external(state, name, temporary);
  } else {
    uint32_t written = 0, checksum = 0;
    code = unpack(state, base, out, &written, &checksum, from, to);
    close_file(out);
    if (code == 0) code = check_unpacked(state, base, written, checksum, destination);
  }
  if (code) return code;
  FileHandle fetched = invalid_file();
  code = open_stream(state, record, fetched, from, to);
  if (code == 0) {
    FileHandle& source = is_valid(fetched) ? fetched : state.data_file;
    if (!apply_patch(state, record, temporary, destination, source, from, to))
      code = state.error_code;
  }
  close_file(fetched);
  return code;
}

// Fills the temporary copy, created open in `out`. A plain
// record leaves it open for the rename; the others close it. Returns 0 or
// the error code.
int fill_temporary(SetupState& state, const uint8_t* record, uint16_t marks,
                   const char* destination, const char* temporary, FileHandle& out, int from,
                   int to) {
  uint32_t flags = record_u32(record, kRecFlags);
  if (flags & kFileExternal) {
    close_file(out);
    return copy_external(state, file_record_string(record, kStrPackagePath), temporary);
  }
  if (marks & kStatePatch) return fill_patched(state, record, out, destination, temporary, from, to);
  uint32_t written = 0, checksum = 0;
  int code = 0;
  if (marks & kStateUninstaller) {
    // The uninstaller: the file prefix block, then the record's own stream.
    if (state.file_prefix && state.file_prefix_size) {
      int io = write_exact(out, state.file_prefix, state.file_prefix_size);
      code = io == kIoWriteShort ? kErrDiskFull : io != kIoOk ? kErrCannotWrite : 0;
      if (code) set_error(state, code, code == kErrDiskFull ? nullptr : temporary);
      else code = unpack(state, record, out, &written, &checksum, from, to);
    }
    close_file(out);
    return code;
  }
  code = unpack(state, record, out, &written, &checksum, from, to);
  const uint8_t* times = file_record_times(record);
  if (code == 0 && times) {
    SetFileTime(out, (const FILETIME*)times, (const FILETIME*)(times + 8),
                (const FILETIME*)(times + 16));
  }
  return code ? code : check_unpacked(state, record, written, checksum, destination);
}

// The link that holds `record`'s copy, or the null link at the list's end.
DeferredCopy** find_deferred_copy(SetupState& state, const uint8_t* record) {
  DeferredCopy** link = &state.deferred_copies;
  while (*link && (*link)->record != record) link = &(*link)->next;
  return link;
}

bool keep_deferred_copy(SetupState& state, const uint8_t* record, const char* temporary) {
  DeferredCopy** link = find_deferred_copy(state, record);
  if (!*link) {
    if (!(*link = (DeferredCopy*)mem_alloc(sizeof(DeferredCopy)))) return false;
    (*link)->record = record;
  }
  copy_path((*link)->name, temporary);
  return true;
}

// The short form of `path`, or the path itself where it has none.
void short_path(const char* path, char* out) {
  if (!GetShortPathNameA(path, out, MAX_PATH)) lstrcpynA(out, path, MAX_PATH);
}

// Windows 95/98/Me: renames wait in WININIT.INI, section [Rename], as
// "destination=source" with short paths; "NUL=file" deletes.
bool schedule_in_wininit(const char* destination, const char* file) {
  char ini[MAX_PATH], short_file[MAX_PATH], short_destination[MAX_PATH];
  windows_folder(ini);
  add_backslash(ini);
  append_path(ini, "WININIT.INI");
  short_path(file, short_file);
  // Several deletions need several keys named NUL, which the profile calls
  // cannot write: a deletion writes "xyz=file", then renames the key by hand.
  const char* key = "xyz";
  if (destination) {
    short_path(destination, short_destination);
    key = short_destination;
  }
  WritePrivateProfileStringA("Rename", key, short_file, ini);
  WritePrivateProfileStringA(NULL, NULL, NULL, ini);
  if (destination) return true;
  HANDLE h = CreateFileA(ini, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return true;
  DWORD size = GetFileSize(h, NULL), got = 0;
  char* text = size != INVALID_FILE_SIZE ? (char*)mem_alloc(size + 512) : nullptr;
  if (text && ReadFile(h, text, size, &got, NULL) && got == size) {
    text[size] = 0;
    size_t key_len = strlen(short_file);
    for (char* p = strstr(text, "xyz"); p; p = strstr(p + 1, "xyz")) {
      if (p[3] == '=' && strncmp(p + 4, short_file, key_len) == 0) {
        memcpy(p, "NUL", 3);
        DWORD put;
        SetFilePointer(h, 0, NULL, FILE_BEGIN);
        WriteFile(h, text, size, &put, NULL);
        break;
      }
    }
  }
  mem_free(text);
  CloseHandle(h);
  return true;
}

}  // namespace

bool temporary_name(const char* path, char* temporary, const char* extension,
                    FileHandle* created) {
  if (strlen(path) + 4 >= kMaxPath) return false;
  copy_path(temporary, path);
  replace_extension(temporary, extension);
  char* last = temporary + strlen(temporary) - 1;
  for (;;) {
    if (created) {
      HANDLE h = CreateFileA(temporary, GENERIC_WRITE | DELETE, 0, NULL, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, NULL);
      *created = h;
      if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return true;
    } else if (!path_exists(temporary)) {
      return true;
    }
    if (*last == 'Z') return false;
    ++*last;
  }
}

int check_unpacked(SetupState& state, const uint8_t* record, uint32_t written, uint32_t checksum,
                   const char* destination) {
  if ((written != record_u32(record, kRecSize) || checksum != record_u32(record, kRecChecksum)) &&
      !state.option_r && !ask(state, kMsgChecksumMismatch, destination)) {
    return set_error(state, kErrChecksumDeclined, destination);
  }
  return 0;
}

const char* deferred_copy(SetupState& state, const uint8_t* record) {
  DeferredCopy* copy = *find_deferred_copy(state, record);
  return copy ? copy->name : nullptr;
}

void forget_deferred_copy(SetupState& state, const uint8_t* record) {
  DeferredCopy** link = find_deferred_copy(state, record);
  if (DeferredCopy* copy = *link) {
    *link = copy->next;
    mem_free(copy);
  }
}

int move_into_place(SetupState& state, const uint8_t* record, const char* destination,
                    const char* temporary, FileHandle copy) {
  // An absent destination is taken by the first rename through the handle,
  // without a look for it beforehand.
  if (rename_open_file(state, copy, destination, false)) {
    close_file(copy);
    return kOutcomeInstalled;
  }
  DWORD attributes = GetFileAttributesA(destination);
  bool existed = attributes != INVALID_FILE_ATTRIBUTES;
  bool read_only = existed && (attributes & FILE_ATTRIBUTE_READONLY);
  if (read_only) SetFileAttributesA(destination, attributes & ~FILE_ATTRIBUTE_READONLY);
  bool moved = rename_open_file(state, copy, destination, true);
  close_file(copy);
  if (!moved && !replace_file(state, destination, temporary, existed)) {
    if (read_only) SetFileAttributesA(destination, attributes);
    return in_use_check(state, record, destination, temporary);
  }
  if (read_only) set_read_only(destination, true);
  return existed ? kOutcomeReplaced : kOutcomeInstalled;
}

namespace {

// The version library is not one of those Windows always takes from its own
// folder: its entries come from the system folder's copy.
struct VersionEntries {
  DWORD(WINAPI* info_size)(LPCSTR, LPDWORD);
  BOOL(WINAPI* info)(LPCSTR, DWORD, DWORD, LPVOID);
  BOOL(WINAPI* query)(LPCVOID, LPCSTR, LPVOID*, PUINT);
};

bool find_version_entries(VersionEntries& v) {
  HMODULE module = (HMODULE)load_system_library("version.dll");
  if (!module) return false;
  v.info_size = (decltype(v.info_size))(void*)GetProcAddress(module, "GetFileVersionInfoSizeA");
  v.info = (decltype(v.info))(void*)GetProcAddress(module, "GetFileVersionInfoA");
  v.query = (decltype(v.query))(void*)GetProcAddress(module, "VerQueryValueA");
  return v.info_size && v.info && v.query;
}

}  // namespace

bool check_installed_version(SetupState& state, const uint8_t* record, const char* destination) {
  VersionEntries v;
  DWORD ignored, size = find_version_entries(v) ? v.info_size(destination, &ignored) : 0;
  if (!size) return true;
  void* info = mem_alloc(size);
  if (!info || !v.info(destination, 0, size, info)) {
    mem_free(info);
    return true;
  }
  uint32_t flags = record_u32(record, kRecFlags);
  const uint8_t* version = record + kRecFixedSize;
  bool accept = true;
  void* value;
  UINT length;
  if ((flags & kFileVersionCheck) && v.query(info, "\\", &value, &length) &&
      length >= sizeof(VS_FIXEDFILEINFO)) {
    const VS_FIXEDFILEINFO* fixed = (const VS_FIXEDFILEINFO*)value;
    uint64_t ours = (uint64_t)get_u32(version + kVersionHigh) << 32 | get_u32(version + kVersionLow);
    uint64_t theirs = (uint64_t)fixed->dwFileVersionMS << 32 | fixed->dwFileVersionLS;
    if (ours < theirs)
      accept = *string_at(state, kGroupMessages, kMsgNewerVersion) && ask(state, kMsgNewerVersion, destination);
  }
  if (accept && (flags & kFileLanguageCheck) &&
      v.query(info, "\\VarFileInfo\\Translation", &value, &length) && length >= 4 &&
      get_u32((const uint8_t*)value) != get_u32(version + kVersionTranslation)) {
    accept = ask(state, kMsgOtherLanguage, destination);  // asked even when the text is empty
  }
  mem_free(info);
  return accept;
}

const uint8_t* base_record(SetupState& state, const uint8_t* record) {
  uint32_t list = get_u16(record + kRecBaseList), index = record_u32(record, kRecBaseIndex);
  if (list >= (uint32_t)state.language_count || !state.file_lists[list] ||
      state.file_list_sizes[list] < 4 || index >= get_u32(state.file_lists[list]))
    return nullptr;
  return file_record_at(state.file_lists[list] + 4, index);
}

namespace {

// The uninstaller's record: where the uninstaller and its data go. False
// when there is nothing to install: the new uninstall data is appended to
// the existing uninstaller's.
bool note_uninstaller(SetupState& state, const char* destination) {
  copy_path(state.uninstaller_path, destination);
  copy_path(state.uninstall_data_path, destination);
  copy_path(state.uninstall_folder, destination);
  char* last = strrchr(state.uninstall_folder, '\\');
  if (last) last[1] = 0;
  const uint8_t* language = state.current_language_record;
  if (language && (get_u16(language + kLangFlags) & kLangAppendUninstaller)) {
    // An uninstaller without data has nothing to append to: no uninstall
    // data, no entry.
    if (ends_with_uninstall_data(destination)) return false;
    state.uninstaller_path[0] = 0;
  }
  return true;
}

// Writes the record's file: a temporary copy beside the destination that
// takes its place now, at the next start (`locked`), or in the finishing
// step (kOutcomeDeferred). False when the run must stop (recorded).
bool write_file(SetupState& state, uint8_t* record, uint16_t marks, const char* destination,
                bool locked, int progress_from, int progress_to, char* temporary, int& outcome) {
  uint32_t flags = record_u32(record, kRecFlags);
  uint32_t type = record_u32(record, kRecType);
  create_directories(destination);
  FileHandle copy;
  bool named = temporary_name(destination, temporary, ".$$A", &copy);
  if (!named || !is_valid(copy)) {
    set_error(state, kErrCannotCreate, named ? temporary : destination);
    return false;
  }
  if (*string_at(state, kPageProgress, kEntryText1) && state.callbacks.show_current_file)
    state.callbacks.show_current_file(state, destination);
  if (fill_temporary(state, record, marks, destination, temporary, copy, progress_from,
                     progress_to) != 0) {
    close_file(copy);
    DeleteFileA(temporary);
    return false;
  }
  if (type == kDestFonts && path_exists(destination)) {
    change_font(destination, false, state.is_nt);
    locked = file_is_locked(destination);
  }
  bool deferred = type == kDestShared || (flags & kFileSelfRegistering);
  if (deferred || locked) close_file(copy);  // these go by name, the deferred ones later
  if (deferred) {
    if (!keep_deferred_copy(state, record, temporary)) {
      DeleteFileA(temporary);
      set_error(state, kErrOutOfMemory, nullptr);
      return false;
    }
    outcome = kOutcomeDeferred;
    return true;
  }
  if (locked) {
    outcome = kOutcomeFailed;
    if (replace_at_reboot(state, destination, temporary)) {
      outcome = kOutcomeAtRestart;
      state.restart_requested = kRestartNeeded;
    }
  } else {
    outcome = move_into_place(state, record, destination, temporary, copy);
  }
  if (outcome == kOutcomeFailed) {
    DeleteFileA(temporary);
    set_record_state(record, kOutcomeFailed);
    set_error(state, kErrCannotReplace, destination);
    return false;
  }
  if (record_u32(record, kRecExtraFlags) & kExtraReadOnly)
    set_read_only(outcome == kOutcomeAtRestart ? temporary : destination, true);
  return true;
}

// What follows a record whose file is in place (or was left as it was).
bool finish_record(SetupState& state, uint8_t* record, uint16_t marks, uint32_t flags,
                   const char* destination, const char* temporary, int outcome) {
  set_record_state(record, (uint16_t)outcome);
  if (!record_follow_ups(state, record, destination, outcome,
                         outcome == kOutcomeAtRestart ? temporary : nullptr)) {
    set_error(state, kErrCannotReplace, destination);
    return false;
  }
  if (marks & kStateUninstaller) {
    // The uninstaller never lists itself; when it waits for the next start,
    // its data goes into the copy that will take its place.
    if (outcome == kOutcomeAtRestart) copy_path(state.uninstall_data_path, temporary);
    set_record_state(record, kOutcomeNone);
  }
  if (flags & kFileScreenSaver) state.screen_saver_record = record;
  if (flags & kFileNoReturn) state.cancel_locked = true;
  return true;
}

}  // namespace

bool install_file_record(SetupState& state, uint8_t* record, int progress_from, int progress_to) {
  uint16_t marks = record_state(record);
  set_record_state(record, kOutcomeNone);
  uint32_t flags = record_u32(record, kRecFlags);
  const char* name = file_record_string(record, kStrPackagePath);
  bool locked = destination_path(state, record);
  char destination[kMaxPath];
  copy_path(destination, state.current_path);

  if ((marks & kStateUninstaller) && !note_uninstaller(state, destination)) return true;
  if ((flags & kFileSourceRelative) || !(flags & state.windows_version_bit)) return true;
  if (!destination[0]) {
    set_error(state, kErrInvalidData, name);
    return false;
  }
  if (flags & kFileFolder) {
    add_backslash(destination);
    create_directories(destination);
    return true;
  }

  int outcome = kOutcomeLeft;
  char temporary[kMaxPath];
  bool present = ((flags & kFileOnlyIfAbsent) && path_exists(destination)) ||
                 (locked && has_content(destination, record_u32(record, kRecSize),
                                        record_u32(record, kRecChecksum)));
  if (!present) {
    if (!write_file(state, record, marks, destination, locked, progress_from, progress_to,
                    temporary, outcome))
      return false;
    if (outcome == kOutcomeDeferred) {
      set_record_state(record, kOutcomeDeferred);
      return true;
    }
  }
  return finish_record(state, record, marks, flags, destination, temporary, outcome);
}

bool replace_at_reboot(SetupState& state, const char* destination, const char* file) {
  if (destination) set_read_only(destination, false);
  if (!state.is_nt) return schedule_in_wininit(destination, file);
  DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT | (destination ? MOVEFILE_REPLACE_EXISTING : 0);
  return MoveFileExA(file, destination, flags) != 0;
}
