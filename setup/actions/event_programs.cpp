#include "actions/event_programs.h"

#include <windows.h>

#include <shellapi.h>
#include <string.h>

#include "core/file_record.h"
#include "core/install_variables.h"
#include "core/package_format.h"
#include "core/platform.h"
#include "core/string_table.h"

namespace {

bool is_web_address(const char* path) {
  char scheme[9];
  lstrcpynA(scheme, path, 9);  // "https://"
  if (same_text(scheme, "https://")) return true;
  scheme[7] = 0;
  return same_text(scheme, "http://");
}

}  // namespace

bool open_with_registered_program(const char* path, const char* extension) {
  char key[kMaxPath + 20];
  LONG size = kMaxPath;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, extension, key, &size) != ERROR_SUCCESS) return false;
  lstrcatA(key, "\\shell\\open\\command");
  // The command, cut at its placeholder, then the path in quotes: a path
  // with blanks must reach the program as one argument.
  char command[kMaxPath + 510];
  size = kMaxPath;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key, command, &size) != ERROR_SUCCESS) return false;
  char* cut = strstr(command, "\"%1\"");
  if (!cut) cut = strstr(command, "%1");
  if (cut) *cut = 0;
  wsprintfA(command + lstrlenA(command), " \"%.500s\"", path);
  return WinExec(command, SW_SHOW) > 31;
}

void open_document(SetupState& state, const char* path, const char* extension) {
  if (state.callbacks.open_document) {
    state.callbacks.open_document(state, path, extension);
    return;
  }
  if (!is_web_address(path)) {
    char folder[kMaxPath];
    copy_path(folder, path);
    if (cut_last_component(folder)) SetCurrentDirectoryA(folder);
  }
  if ((INT_PTR)ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOW) > 32) return;
  open_with_registered_program(path, extension);
}

namespace {

void pump(SetupState& state) {
  if (state.callbacks.pump_messages) state.callbacks.pump_messages(state);
}

void enable_windows(SetupState& state, BOOL enable) {
  EnableWindow((HWND)state.main_window, enable);
  EnableWindow((HWND)state.wizard_frame, enable);  // a pop-up of its own when full screen
}

// A program may still hold its file for a moment after it ended.
void delete_retrying(const char* path) {
  if (DeleteFileA(path)) return;
  Sleep(2000);
  DeleteFileA(path);
}

const char* file_name_part(const char* path) {
  const char* last = strrchr(path, '\\');
  return last ? last + 1 : path;
}

int dotnet_version(const uint8_t* record) {
  return (int)((record_u32(record, kRecExtraFlags) & kExtraDotNetMask) >> kExtraDotNetShift);
}

// Whether a record of `event` runs now, before anything is asked. A pending
// restart postpones events 1 and 2 of records marked so, and everything
// after the wizard but the documents of the end page's button; the copy
// started after the restart runs what was postponed.
bool due_now(const SetupState& state, uint32_t flags, int event, bool normal_run) {
  bool early = event <= kEventEndPage;
  bool postponed = early ? (flags & kRunAfterRestart) != 0
                         : !(event == kEventOnRequest && (flags & kRunDocument));
  return normal_run ? !(state.restart_requested && postponed) : !early || postponed;
}

// The question of a record marked ask-first, with its file name; nobody is
// there to say yes in an unattended run.
bool allowed_to_run(SetupState& state, const uint8_t* record, bool document) {
  if (state.quiet) return false;
  int index = document ? kMsgViewDocument : kMsgRunProgram;
  const char* question = string_at(state, kGroupMessages, index);
  if (!*question) return true;
  char text[1024];
  format_with_argument(text, sizeof text, question,
                       file_name_part(file_record_string(record, kStrPackagePath)));
  return show_message(state, text, kStyleQuestion, index) == kIdYes;
}

void run_event_record(SetupState& state, const uint8_t* record, int event, int kind,
                      bool normal_run) {
  uint32_t flags = record_u32(record, kRecFlags);
  bool document = (flags & kRunDocument) != 0;
  // The copy after a restart had no preparation pass to clear the run
  // fields of records for other Windows versions.
  if ((int)((flags & kRunEventMask) >> kRunEventShift) != event ||
      kind == (document ? kKindPrograms : kKindDocuments) || !(flags & state.windows_version_bit))
    return;
  destination_path(state, record);
  char path[kMaxPath];
  copy_path(path, state.current_path);
  // Only what was installed is deleted, never a file beside the installer.
  bool remove = (flags & (kRunWait | kRunDelete | kFileSourceRelative)) == (kRunWait | kRunDelete);
  if (is_dotnet_present(dotnet_version(record))) {
    if (remove) delete_retrying(path);
    return;
  }
  if (!due_now(state, flags, event, normal_run) ||
      ((flags & kRunAskFirst) && !allowed_to_run(state, record, document)))
    return;

  if (document) {
    // The short path needs no quotes; the extension comes from the long
    // name, which the short one cuts to three letters. A missing file has
    // no short path.
    char short_path[kMaxPath];
    const char* dot = strrchr(file_name_part(path), '.');
    if (GetShortPathNameA(path, short_path, kMaxPath))
      open_document(state, short_path, dot ? dot : ".");
    return;
  }
  SetCurrentDirectoryA(state.install_dir);
  char parameters[kMaxPath * 2];
  expand_install_variables(state, parameters, file_record_string(record, kStrParameters),
                           sizeof parameters);
  size_t length = strlen(path);
  bool wait = (flags & kRunWait) != 0;
  if (length >= 4 && same_text(path + length - 4, ".msi")) {
    char command[1024];
    wsprintfA(command, "/i \"%s\" %s", path, parameters);  // a trailing blank is harmless here
    run_system_program(state, "msiexec.exe", command, wait);
  } else {
    run_program(state, path, parameters, wait);
  }
  if (remove) delete_retrying(path);
}

}  // namespace

void run_event_programs(SetupState& state, int event, int kind, bool normal_run) {
  if (state.uninstall_mode) return;
  const uint8_t* record = state.current_file_list;
  for (uint32_t i = 0; i < state.current_file_count; ++i, record += record_u32(record, kRecLength))
    run_event_record(state, record, event, kind, normal_run);
}

void run_programs_after_restart(SetupState& state) {
  for (int event = kEventAfterFiles; event <= kEventAfterWizard; ++event)
    run_event_programs(state, event, kKindAll, false);
  if (state.run_programs_at_end) run_event_programs(state, kEventOnRequest, kKindPrograms, false);
}

bool needs_run_after_restart(SetupState& state) {
  const uint8_t* record = state.current_file_list;
  for (uint32_t i = 0; i < state.current_file_count; ++i, record += record_u32(record, kRecLength)) {
    uint32_t flags = record_u32(record, kRecFlags);
    int event = (int)((flags & kRunEventMask) >> kRunEventShift);
    if (event >= kEventAfterWizard) return true;
    if (event && (flags & kRunAfterRestart) && !is_dotnet_present(dotnet_version(record)))
      return true;
  }
  return false;
}

bool is_dotnet_present(int version) {
  static const char* const kKeys[] = {"policy\\v1.0", "v1.1.4322", "v2.0.50727", "v3.0\\Setup",
                                      "v3.5"};
  if (version < kDotNet10 || version > kDotNet35) return false;
  char key[80];
  wsprintfA(key, version == kDotNet10 ? "Software\\Microsoft\\.NETFramework\\%s"
                              : "Software\\Microsoft\\NET Framework Setup\\NDP\\%s",
            kKeys[version - kDotNet10]);
  HKEY h;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  BYTE value[4];
  DWORD size = sizeof value;
  bool present = RegQueryValueExA(h, version == kDotNet30 ? "InstallSuccess" : "Install", NULL, NULL,
                                  value, &size) == ERROR_SUCCESS;
  RegCloseKey(h);
  return present;
}

namespace {

// Starts `program` (quoted) with `parameters`. A program of the package
// starts in its own folder; one of Windows (`module`, the same path) in the
// installer's current folder, as it would by its bare name.
bool start_program(SetupState& state, const char* module, const char* program,
                   const char* parameters, bool wait) {
  char line[1024];
  wsprintfA(line, *parameters ? "\"%s\" %s" : "\"%s\"", program, parameters);
  char folder[kMaxPath];
  copy_path(folder, program);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(module, line, NULL, NULL, TRUE, NORMAL_PRIORITY_CLASS, NULL,
                      !module && cut_last_component(folder) ? folder : NULL, &startup, &process))
    return false;
  if (wait) {
    // The process handle, not the exit code, tells when it ended: a program
    // may well end with 259 (STILL_ACTIVE).
    enable_windows(state, FALSE);
    while (WaitForSingleObject(process.hProcess, 200) == WAIT_TIMEOUT) pump(state);
    enable_windows(state, TRUE);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace

bool run_program(SetupState& state, const char* program, const char* parameters, bool wait) {
  return start_program(state, nullptr, program, parameters, wait);
}

void system_program_path(char* path, const char* name, bool in_windows_folder) {
  if (in_windows_folder) windows_folder(path);
  else system_folder(path);
  add_backslash(path);
  append_path(path, name);
}

bool run_system_program(SetupState& state, const char* name, const char* parameters, bool wait,
                        bool in_windows_folder) {
  char path[kMaxPath];
  system_program_path(path, name, in_windows_folder);
  return start_program(state, path, path, parameters, wait);
}

bool remove_previous_version(SetupState& state, int language, bool other_language) {
  if (state.uninstall_mode || language < 0 || language >= state.language_count) return false;
  const uint8_t* list = state.file_lists[language];
  if (!list || state.file_list_sizes[language] < 8 || !get_u32(list) ||
      !(record_state(list + 4) & kStateUninstaller))
    return false;
  const char* name = record_text(state.languages[language], kLangProductName);
  char key[1024], uninstaller[360];
  wsprintfA(key, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s", name);
  if (!*name ||
      (!read_registry_text((uintptr_t)HKEY_LOCAL_MACHINE, key, "UninstallString", uninstaller,
                           sizeof uninstaller) &&
       !read_registry_text((uintptr_t)HKEY_CURRENT_USER, key, "UninstallString", uninstaller,
                           sizeof uninstaller)) ||
      !path_exists(uninstaller) ||
      !run_program(state, uninstaller, other_language ? "/X" : "/X /S", true))
    return false;
  // It cannot delete its own file; it ends soon after its process does.
  for (int tries = 0; tries < 30 && !DeleteFileA(uninstaller); ++tries) {  // about 3 s
    pump(state);
    Sleep(100);
  }
  return true;
}

void install_screen_saver(SetupState& state, const uint8_t* record) {
  destination_path(state, record);
  char rundll[kMaxPath], command[2 * kMaxPath + 40];
  system_program_path(rundll, "rundll32.exe", false);
  wsprintfA(command, "\"%s\" desk.cpl,InstallScreenSaver %s", rundll, state.current_path);
  WinExec(command, SW_SHOWNORMAL);
}
