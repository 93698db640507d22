/*
 * Reads texts out of a language record. The record's offsets are checked once, so that record_text
 * and string_at can later walk the record without bounds checks. string_at reads
 * current_language_record, which select_language sets along with the file list and the
 * installation folder of that language. Missing entries give "", and confirm treats an empty
 * question as agreed. compute_default_folder works out the installation folder from the record's
 * default text, registry value or INI entry, then expands install variables in it.
 */
#include "core/string_table.h"

#include <string.h>

#include "core/install_variables.h"
#include "core/package_format.h"
#include "core/platform.h"

static bool text_within(const uint8_t* record, uint32_t size, uint32_t offset) {
  // The text must start inside the record and end with its NUL inside it too.
  return offset < size && memchr(record + offset, 0, size - offset) != nullptr;
}

bool language_record_is_sound(const uint8_t* record, uint32_t size) {
  if (size < kLangHeaderSize) return false;
  for (uint32_t field : kLanguageTextOffsets) {
    uint32_t offset = get_u32(record + field);
    // An offset of 0 means the text is absent and needs no check.
    if (offset && !text_within(record, size, offset)) return false;
  }
  for (int g = 0; g < kStringGroupCount; ++g) {
    uint32_t offset = get_u32(record + kLangStringGroups + 4 * g);
    if (!offset) continue;
    if (offset >= size || size - offset < 2) return false;
    // A group is a u16 count followed by that many NUL-terminated texts back to back, and each one
    // must end inside the record.
    uint32_t count = get_u16(record + offset), at = offset + 2;
    for (uint32_t i = 0; i < count; ++i) {
      if (!text_within(record, size, at)) return false;
      at += (uint32_t)strlen((const char*)record + at) + 1;
    }
  }
  return true;
}

const char* record_text(const uint8_t* record, uint32_t field) {
  uint32_t offset = record ? get_u32(record + field) : 0;
  // A null record or a 0 offset gives "".
  return offset ? (const char*)record + offset : "";
}

const char* string_at(const SetupState& state, int group, int index) {
  const uint8_t* record = state.current_language_record;
  if (!record || group < 0 || group >= kStringGroupCount || index < 0) return "";
  uint32_t offset = get_u32(record + kLangStringGroups + 4 * group);
  // An index past the group's count gives "", just as a missing group does.
  if (!offset || index >= get_u16(record + offset)) return "";
  const char* text = (const char*)record + offset + 2;
  for (int i = 0; i < index; ++i) text += strlen(text) + 1;
  return text;
}

int show_message(SetupState& state, const char* text, unsigned style, int index) {
  if (state.callbacks.message_box) return state.callbacks.message_box(state, text, style, index);
  // Without a message_box callback, the box belongs to the wizard frame when there is one, else to
  // the main window, and message 0 is its caption.
  void* owner = state.wizard_frame ? state.wizard_frame : state.main_window;
  return message_box(owner, text, string_at(state, kGroupMessages, kMsgTitle), style);
}

void format_with_argument(char* out, uint32_t size, const char* text, const char* argument) {
  uint32_t n = 0;
  if (!size) return;
  for (const char* p = text; *p && n + 1 < size; ++p) {
    // Each "%s" takes the whole argument, and other "%" sequences are copied as they stand. The
    // output is cut at size - 1 and always terminated. For example, "A%sB" with "xyz" gives
    // "AxyzB".
    if (p[0] == '%' && p[1] == 's') {
      for (const char* a = argument; *a && n + 1 < size; ++a) out[n++] = *a;
      ++p;
    } else {
      out[n++] = *p;
    }
  }
  out[n] = 0;
}

bool confirm(SetupState& state, int question, int information) {
  const char* ask = string_at(state, kGroupMessages, question);
  // An empty question counts as yes. The notice, when it is not empty, is shown only after a yes.
  if (*ask && show_message(state, ask, kStyleQuestion, question) != kIdYes) return false;
  const char* notice = information ? string_at(state, kGroupMessages, information) : "";
  if (*notice) show_message(state, notice, kStyleInfo, information);
  return true;
}

void select_language(SetupState& state, int index) {
  if (index < 0 || index >= state.language_count || !state.languages[index]) return;
  // The current folder is saved into the old language's buffer before the new language's folder is
  // restored, so each language keeps its own installation folder.
  if (state.current_language >= 0 && state.language_dirs[state.current_language])
    copy_path(state.language_dirs[state.current_language], state.install_dir);
  state.current_language = index;
  uint8_t* list = state.file_lists[index];
  // A file list starts with a u32 count. A list shorter than 4 bytes is treated as no files.
  if (list && state.file_list_sizes[index] >= 4) {
    state.current_file_count = get_u32(list);
    state.current_file_list = list + 4;
  } else {
    state.current_file_count = 0;
    state.current_file_list = nullptr;
  }
  state.current_language_record = state.languages[index];
  state.current_language_size = state.language_sizes[index];
  if (state.language_dirs[index]) copy_path(state.install_dir, state.language_dirs[index]);
}

static uintptr_t folder_root(uint32_t value) {
  switch (value) {
    case kRootClassesRoot: return kHkeyClassesRoot;
    case kRootCurrentUser: return kHkeyCurrentUser;
    case kRootLocalMachine: return kHkeyLocalMachine;
    case kRootUsers: return kHkeyUsers;
    case kRootMachineThenUser: return kHkeyLocalMachine;
    // Values at or above kRootAlsoCurrentUser that are not listed read the current user. Any other
    // value gives 0, which disables the registry lookup.
    default: return value >= kRootAlsoCurrentUser ? kHkeyCurrentUser : 0;
  }
}

// The folder record of the registry: the value names the folder (or a file
// in it). With root 4 the value name may be "machine name\user name".
static bool folder_from_registry(const uint8_t* record, char* candidate) {
  const char* key = record_text(record, kLangFolderKey);
  if (!*key) return false;
  uint32_t root_value = get_u32(record + kLangFolderRoot);
  uintptr_t root = folder_root(root_value);
  if (!root) return false;
  char machine_name[kMaxPath];
  copy_path(machine_name, record_text(record, kLangFolderValue));
  const char* user_name = machine_name;
  if (root_value == kRootMachineThenUser) {
    // Splits at the first backslash: the machine part is read under the local machine, and the
    // user part is the fallback under the current user. Without a backslash both use the same
    // name.
    char* split = strchr(machine_name, '\\');
    if (split) {
      *split = 0;
      user_name = split + 1;
    }
  }
  if (read_registry_text(root, key, machine_name, candidate, kMaxPath)) return true;
  return root_value == kRootMachineThenUser &&
         read_registry_text(kHkeyCurrentUser, key, user_name, candidate, kMaxPath);
}

static bool folder_from_ini(SetupState& state, const uint8_t* record, char* candidate) {
  const char* file = record_text(record, kLangFolderIniFile);
  const char* section = record_text(record, kLangFolderIniSection);
  const char* key = record_text(record, kLangFolderIniKey);
  // All three texts are needed, and the file name may use install variables.
  if (!*file || !*section || !*key) return false;
  char path[kMaxPath];
  expand_install_variables(state, path, file, kMaxPath);
  return read_profile_text(path, section, key, candidate, kMaxPath);
}

// Keeps the candidate only when it names an existing folder, or a file
// (last component with a ".") in an existing folder, which it is cut to.
static bool keep_existing_folder(char* candidate) {
  size_t n = strlen(candidate);
  // Surrounding quotes are dropped first. For example, "C:\App\app.exe" is cut to C:\App when that
  // folder exists.
  if (n >= 2 && candidate[0] == '"' && candidate[n - 1] == '"') {
    memmove(candidate, candidate + 1, n - 2);
    candidate[n - 2] = 0;
  }
  if (directory_exists(candidate)) return true;
  char* last = strrchr(candidate, '\\');
  if (!last || !strchr(last + 1, '.')) return false;
  *last = 0;
  return directory_exists(candidate);
}

void compute_default_folder(SetupState& state, const uint8_t* record, uint32_t) {
  char candidate[kMaxPath] = "";
  bool parent = false;
  const char* folder = record_text(record, kLangDefaultFolder);
  if (*folder) {
    // "#parent#" keeps install_dir unchanged and later takes the parent of a found folder. Any
    // other text becomes the starting folder.
    if (same_text(folder, "#parent#")) parent = true;
    else copy_path(state.install_dir, folder);
  }
  // The registry is tried before the INI file. A value that fails keep_existing_folder leaves
  // install_dir as it is.
  bool found = folder_from_registry(record, candidate) || folder_from_ini(state, record, candidate);
  if (found && keep_existing_folder(candidate)) {
    if (parent) {
      // For example, C:\Tools\App becomes C:\Tools.
      char* last = strrchr(candidate, '\\');
      if (last) *last = 0;
    }
    copy_path(state.install_dir, candidate);
    correct_letter_case(state.install_dir);
  }
  char expanded[kMaxPath];
  // Install variables are expanded whether or not a folder was found.
  expand_install_variables(state, expanded, state.install_dir, kMaxPath);
  copy_path(state.install_dir, expanded);
}
