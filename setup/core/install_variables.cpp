/*
 * Expands #name# tokens into folders, dates and registry paths, and turns file records into
 * destination paths. expand_install_variables splits text at pairs of '#' and passes each token to
 * install_variable_value. That function maps the token through token_kind to a platform helper, or
 * to folder_value with its shell folders and fallbacks. destination_path chooses a base folder by
 * destination type, refuses paths that climb out or fall on a relative folder, and writes
 * state.current_path; resolve_target_path reuses it.
 */
#include "core/install_variables.h"

#include <string.h>

#include "core/file_record.h"
#include "core/memory.h"
#include "core/package_format.h"
#include "core/platform.h"

namespace {

// An expansion is cut at 65499 characters plus the NUL.
const uint32_t kScratchSize = 65500;

// Token names without their "#", in the order of TokenKind.
const char kTokenNames[] =
    "installdir\0sourcedir\0windows\0system\0tempdir\0program files\0commonfiles\0"
    "mydocuments\0desktop\0appdata\0localappdata\0allusersappdata\0allusersdocuments\0"
    "allusersdesktop\0allusersdir\0userdir\0date\0year\0month\0day\0";
// The order must match kTokenNames, and kMyDocuments through kUserDir also index kShellFolders.
enum TokenKind {
  kInstallDir, kSourceDir, kWindows, kSystem, kTempDir, kProgramFiles, kCommonFiles,
  kMyDocuments, kDesktop, kAppData, kLocalAppData, kAllUsersAppData, kAllUsersDocuments,
  kAllUsersDesktop, kAllUsersDir, kUserDir, kDate, kYear, kMonth, kDay, kUnknown,
};

const char kVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";

// The token keeps both '#' signs, so "#year#" (n = 6) gives the name "year" and the kind kYear.
// Callers keep tokens shorter than kMaxPath.
int token_kind(const char* token) {
  size_t n = strlen(token);
  if (n < 2) return kUnknown;
  char name[kMaxPath];
  memcpy(name, token + 1, n - 2);
  name[n - 2] = 0;
  const char* candidate = kTokenNames;
  for (int kind = 0; *candidate; ++kind, candidate += strlen(candidate) + 1)
    if (same_text(name, candidate)) return kind;
  return kUnknown;
}

// "%lu" without the C library's formatter.
void write_decimal(char* out, uint32_t value) {
  // Digits are produced lowest first and written back in reverse, so 1234 is held as "4321" and
  // comes out as "1234". Twelve characters cover the ten digits of any uint32_t.
  char digits[12];
  int n = 0;
  do digits[n++] = (char)('0' + value % 10);
  while ((value /= 10) != 0);
  while (n > 0) *out++ = digits[--n];
  *out = 0;
}

int count_backslashes(const char* s) {
  int n = 0;
  for (; *s; ++s) n += *s == '\\';
  return n;
}

// Windows folder + "\" + text.
void below_windows(char* out, const char* text) {
  windows_folder(out);
  add_backslash(out);
  append_path(out, text);
}

// Fallback of the all-users folders: "All Users" + suffix below the
// profiles folder that holds the user's own application data.
void all_users_folder(SetupState& state, char* out, const char* suffix) {
  char tail[64] = "All Users";
  strcat(tail, suffix);
  if (!state.is_nt) return below_windows(out, tail);
  char app_data[kMaxPath];
  if (shell_folder(kCsidlAppData, app_data) && count_backslashes(app_data) >= 2) {
    cut_last_component(app_data);
    cut_last_component(app_data);
    // "...\Profiles\user\Application Data" -> "...\Profiles\All Users..."
    copy_path(out, app_data);
    add_backslash(out);
    append_path(out, tail);
    return;
  }
  below_windows(out, "Profiles\\");
  append_path(out, tail);
}

// Value for the folder kinds; false leaves the token as it was.
bool folder_value(SetupState& state, int kind, char* out) {
  // Indexed by kind - kMyDocuments, with nine entries for kMyDocuments through kUserDir; only
  // those kinds reach this function. kAllUsersDir reuses the common documents folder and takes its
  // parent.
  static const int kShellFolders[] = {kCsidlPersonal, kCsidlDesktopDirectory, kCsidlAppData,
                                      kCsidlLocalAppData, kCsidlCommonAppData,
                                      kCsidlCommonDocuments, kCsidlCommonDesktopDirectory,
                                      kCsidlCommonDocuments, kCsidlProfile};
  static const char* const kAllUsersSuffix[] = {"\\Application Data", "\\Documents",
                                               "\\Desktop", ""};
  if (shell_folder(kShellFolders[kind - kMyDocuments], out)) {
    if (kind == kAllUsersDir && (!cut_last_component(out))) copy_path(out, "c:\\");
    return true;
  }
  char app_data[kMaxPath];
  switch (kind) {
    case kAppData:
      below_windows(out, state.is_nt ? "Profiles\\Administrator\\Application Data"
                                     : "Application Data");
      return true;
    case kLocalAppData:
      // On NT the local folder is the parent of the roaming application data folder plus "Local
      // Settings\Application Data".
      if (state.is_nt && shell_folder(kCsidlAppData, app_data) && cut_last_component(app_data)) {
        copy_path(out, app_data);
        add_backslash(out);
        append_path(out, "Local Settings\\Application Data");
        return true;
      }
      below_windows(out, state.is_nt ? "Profiles\\Administrator\\Local Settings\\Application Data"
                                     : "Application Data");
      return true;
    case kAllUsersAppData:
    case kAllUsersDocuments:
    case kAllUsersDesktop:
    case kAllUsersDir:
      all_users_folder(state, out, kAllUsersSuffix[kind - kAllUsersAppData]);
      return true;
    case kUserDir:
      // When the profile folder is not found, the Windows folder is used before NT. On NT it is
      // the parent of the application data folder, or "c:\" when that fails.
      if (!state.is_nt) {
        windows_folder(out);
      } else if (!shell_folder(kCsidlAppData, out) || !cut_last_component(out)) {
        copy_path(out, "c:\\");
      }
      return true;
  }
  return false;  // documents and desktop have no fallback
}

}  // namespace

// Rewrites the token in place, so its buffer must hold kMaxPath characters. Unknown tokens become
// empty, and an early return leaves the token as it was.
void install_variable_value(SetupState& state, char* token) {
  int kind = token_kind(token);
  char value[kMaxPath] = "";
  uint32_t year, month, day;
  switch (kind) {
    case kInstallDir:
      copy_path(value, state.install_dir);
      break;
    case kSourceDir:
      copy_path(value, state.source_path);
      // The value is the folder that holds the installer; a path without a backslash stays whole.
      if (char* last = strrchr(value, '\\')) *last = 0;
      break;
    case kWindows:
      windows_folder(value);
      break;
    case kSystem:
      system_folder(value);
      break;
    case kTempDir:
      temp_folder(value);
      break;
    case kProgramFiles:
    case kCommonFiles:
      if (!registry_key_exists(kHkeyLocalMachine, kVersionKey)) return;
      if (kind == kCommonFiles &&
          read_registry_text(kHkeyLocalMachine, kVersionKey, "CommonFilesDir", value, kMaxPath))
        break;
      // Common Files falls back to ProgramFilesDir plus "\Common Files"; with neither value it is
      // just "\Common Files".
      if (!read_registry_text(kHkeyLocalMachine, kVersionKey, "ProgramFilesDir", value, kMaxPath))
        value[0] = 0;
      if (kind == kCommonFiles) append_path(value, "\\Common Files");
      break;
    case kDate:
    case kYear:
    case kMonth:
    case kDay:
      local_date(&year, &month, &day);
      // Date packs the parts into decimal YYYYMMDD through the multipliers. The single parts are
      // written without padding, so month 7 gives "7".
      write_decimal(value, kind == kDate    ? year * 10000 + month * 100 + day
                           : kind == kYear  ? year
                           : kind == kMonth ? month
                                            : day);
      break;
    case kUnknown:
      break;
    default:
      if (!folder_value(state, kind, value)) return;
  }
  remove_backslash(value);
  copy_path(token, value);
}

uint32_t expand_install_variables(SetupState& state, char* output, const char* text,
                                  uint32_t output_size) {
  // When the scratch buffer cannot be had, the text is copied out unexpanded.
  char* scratch = (char*)mem_alloc(kScratchSize);
  const char* result = text;
  if (scratch) {
    // The result is cut at the scratch size; `room` keeps space for the NUL.
    uint32_t n = 0, room = kScratchSize - 1;
    auto put = [&](const char* s, size_t len) {
      if (len > room - n) len = room - n;
      memcpy(scratch + n, s, len);
      n += (uint32_t)len;
    };
    const char* p = text;
    for (;;) {
      // Each pair of '#' forms a token, while an unpaired '#' and the text after it are copied as
      // they are. Example: "a#x#b#y" gives "a", the empty value of the unknown "#x#", then "b#y".
      const char* open = strchr(p, '#');
      const char* close = open ? strchr(open + 1, '#') : nullptr;
      if (!close) {
        put(p, strlen(p));
        break;
      }
      put(p, (size_t)(open - p));
      char token[kMaxPath];
      size_t len = (size_t)(close - open) + 1;
      if (len >= kMaxPath) {
        token[0] = 0;  // no name is that long: an unknown token
      } else {
        memcpy(token, open, len);
        token[len] = 0;
        install_variable_value(state, token);
      }
      put(token, strlen(token));
      p = close + 1;
    }
    scratch[n] = 0;
    result = scratch;
  }
  // The full length is returned even when output is smaller or null, so a caller can measure
  // first.
  uint32_t length = (uint32_t)strlen(result);
  if (output && output_size > 0) {
    uint32_t n = length < output_size - 1 ? length : output_size - 1;
    // memmove is needed because without scratch, result is the text itself, which may share the
    // output buffer.
    memmove(output, result, n);
    output[n] = 0;
  }
  mem_free(scratch);
  return length;
}

bool file_is_locked(const char* path) {
  if (!path_exists(path)) return false;
  bool read_only = is_read_only(path);
  // The read-only attribute alone would make the read-write open fail, so it is lifted for the
  // test and then restored.
  if (read_only) set_read_only(path, false);
  FileHandle h = open_for_update(path);
  bool locked = !is_valid(h);
  close_file(h);
  if (read_only) set_read_only(path, true);
  return locked;
}

// A package path must stay below its base folder: no "..", no drive, no
// root, no "\\server".
bool stays_below(const char* path) {
  if (path[0] == '\\' || strchr(path, ':')) return false;
  // ".." is refused only as a whole component: "a\..\b" and ".." fail, while "a..b" and "..x"
  // pass.
  for (const char* p = path; (p = strstr(p, "..")) != nullptr; p += 2) {
    bool starts = p == path || p[-1] == '\\';
    bool ends = p[2] == 0 || p[2] == '\\';
    if (starts && ends) return false;
  }
  return true;
}

// A drive letter and its root, or \\server\share: a folder that does not
// depend on the current drive or folder.
static bool is_absolute_folder(const char* path) {
  // OR 0x20 lower-cases the letter, so "C:\x" passes but "C:x" and "\x" do not.
  char drive = (char)(path[0] | 0x20);
  return (path[0] == '\\' && path[1] == '\\') ||
         (drive >= 'a' && drive <= 'z' && path[1] == ':' && path[2] == '\\');
}

// Leaves the path in state.current_path, which stays empty when the path is refused. Returns true
// only for a shared or font destination that is in use or locked.
bool destination_path(SetupState& state, const uint8_t* record) {
  char* out = state.current_path;
  const char* package_path = file_record_string(record, kStrPackagePath);
  out[0] = 0;
  if (record_u32(record, kRecFlags) & kFileSourceRelative) {
    // Never written to: only named by shortcuts and programs to run.
    copy_path(out, state.source_path);
    // Keeps the source folder with its trailing backslash, or nothing if there is no backslash;
    // this branch skips the stays_below check.
    char* last = strrchr(out, '\\');
    *(last ? last + 1 : out) = 0;
    append_path(out, package_path);
    return false;
  }
  uint32_t type = record_u32(record, kRecType);
  const char* name = strrchr(package_path, '\\');
  name = name ? name + 1 : package_path;
  // Only installation, documents and application data destinations keep the package's subfolders;
  // all others use the bare file name.
  const char* appended = type == kDestInstallDir || type == kDestDocuments || type == kDestAppData
                             ? package_path
                             : name;
  if (!stays_below(appended)) return false;

  char base[kMaxPath];
  copy_path(base, state.install_dir);
  bool in_use = false;
  static const int kTypeFolders[kDestTypeCount] = {0, 0, 0, kCsidlFonts, 0, kCsidlDesktopDirectory,
                                                   kCsidlCommonDesktopDirectory, 0, 0,
                                                   kCsidlPersonal, kCsidlAppData};
  if (type < kDestTypeCount && kTypeFolders[type]) {
    shell_folder(kTypeFolders[type], base);  // not found: the installation folder stays
  } else if (type == kDestWindows) {
    windows_folder(base);
  } else if (type == kDestShared) {
    char windows[kMaxPath], folder[kMaxPath];
    windows_folder(windows);
    shared_file_folder(name, windows, windows, folder, &in_use);
    // An empty folder from shared_file_folder means the system folder.
    if (folder[0]) copy_path(base, folder);
    else system_folder(base);
  } else if (type == kDestTemp) {
    temp_folder(base);
  } else if (type == kDestNamedFolder) {
    expand_install_variables(state, base, file_record_string(record, kStrTargetFolder), kMaxPath);
    // Empty or relative, it would land wherever the current drive or folder
    // happens to be: refused like a path that climbs out.
    if (!is_absolute_folder(base)) return false;
  }
  size_t n = strlen(base);
  // There must be room for the base, a separator and the name below kMaxPath.
  if (n + 1 + strlen(appended) >= kMaxPath) return false;
  strcpy(out, base);
  if (n == 0 || base[n - 1] != '\\') strcat(out, "\\");
  strcat(out, appended);
  if (type != kDestShared && type != kDestFonts) return false;
  return in_use || file_is_locked(out);
}

void resolve_target_path(SetupState& state, char* output, const char* text) {
  uint8_t* record = state.current_file_list;
  // Walks the current list by record length, and the first record whose package path matches wins.
  for (uint32_t i = 0; record && i < state.current_file_count; ++i) {
    if (same_text(file_record_string(record, kStrPackagePath), text)) {
      destination_path(state, record);
      copy_path(output, state.current_path);
      return;
    }
    record += record_u32(record, kRecLength);
  }
  expand_install_variables(state, output, text, kMaxPath);
}
