// The process entry and its run modes:
//   installer        wizard, installation, closing steps
//   uninstall mode   the package holds an uninstall mode block
//   relaunch copy    /S and /DEL: started by the installer from removable media
//   after restart    /B<n> /DEL: no windows; programs due after the restart
//   existence check  /A: ends at once when the layout's installed key exists
//   unattended       /Q [/T folder]: the installation run alone, no window
#include "app/startup.h"

#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <ole2.h>
#include <string.h>

#include "actions/download.h"
#include "actions/event_programs.h"
#include "actions/file_install.h"
#include "actions/install_run.h"
#include "app/background_window.h"
#include "app/exit_restart.h"
#include "common/elevation.h"
#include "common/system_libraries.h"
#include "core/error_codes.h"
#include "core/memory.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/platform.h"
#include "core/streams.h"
#include "core/string_table.h"
#include "wizard/page_engine.h"
#include "wizard/pages.h"

static void detect_windows_version(SetupState& state) {
  OSVERSIONINFOEXA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA((OSVERSIONINFOA*)&info)) {
    state.windows_version_bit = windows_version_bit(0, 0, 0);
    return;
  }
  state.windows_version_bit =
      windows_version_bit(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
  state.is_nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  state.is_nt4 = state.is_nt && info.dwMajorVersion == 4;
  state.is_vista_or_later = state.is_nt && info.dwMajorVersion >= 6;
}

// Another process of the same file answers the query with our identity:
// bring it to the front instead of starting again.
static bool activate_running_instance(SetupState& state) {
  HWND other = FindWindowA("SetupRunClass", NULL);
  if (!other) return false;
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(other, kInstanceQuery, 1, 2, SMTO_ABORTIFHUNG, 10000, &answer) ||
      (uint32_t)answer != state.instance_identity)
    return false;
  if (IsIconic(other)) ShowWindow(other, SW_RESTORE);
  SetForegroundWindow(other);
  HWND popup = GetLastActivePopup(other);
  if (popup && popup != other) SetForegroundWindow(popup);
  return true;
}

bool init_process(SetupState& state) {
  // An installer is often started from a Downloads folder full of other
  // files: no library may come from there or from the current folder.
  restrict_library_search();
  GetModuleFileNameA(NULL, state.source_path, kMaxPath);
  state.instance_identity = rolling_checksum(0, state.source_path, lstrlenA(state.source_path));
  if (activate_running_instance(state)) {
    state.source_path[0] = 0;
    return false;
  }
  state.current_language = -1;
  detect_windows_version(state);

  OleInitialize(NULL);
  HMODULE theme = (HMODULE)load_system_library("uxtheme.dll");
  state.theme_module = theme;
  if (theme) state.set_theme_app_properties = (void*)GetProcAddress(theme, "SetThemeAppProperties");
  // Not one of the libraries Windows always takes from the system folder,
  // and no manifest redirects it: an import of it would be looked for
  // beside the installer first.
  typedef BOOL(WINAPI * InitControlsFn)(const INITCOMMONCONTROLSEX*);
  InitControlsFn init_controls =
      (InitControlsFn)system_library_entry("comctl32.dll", "InitCommonControlsEx");
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  if (init_controls) init_controls(&controls);

  HMODULE rich = (HMODULE)load_system_library("riched20.dll");
  state.rich_edit_2 = rich != NULL;
  if (!rich) rich = (HMODULE)load_system_library("riched32.dll");
  state.rich_edit_module = rich;
  return true;
}

bool installed_key_exists(const SetupState& state) {
  if (!state.layout) return false;
  uint32_t root = get_u32(state.layout + kLayoutInstalledRoot);
  uint32_t offset = get_u32(state.layout + kLayoutInstalledKey);
  if (!root) return false;
  const char* key = "";
  if (offset && offset < state.layout_size &&
      memchr(state.layout + offset, 0, state.layout_size - offset))
    key = (const char*)state.layout + offset;
  HKEY h;
  if (RegOpenKeyExA((HKEY)predefined_key(root), key, 0, KEY_READ, &h) != ERROR_SUCCESS)
    return false;
  RegCloseKey(h);
  return true;
}

// From removable media the installer runs from a copy, so that the disk can
// be changed.
static bool runs_from_removable_media() {
  char root[kMaxPath];
  GetModuleFileNameA(NULL, root, kMaxPath);
  if (root[0] == 0 || root[1] != ':') return false;
  root[2] = '\\';
  root[3] = 0;
  UINT type = GetDriveTypeA(root);
  return type == DRIVE_REMOVABLE || type == DRIVE_CDROM;
}

static int exit_code(const SetupState& state, int code) {
  return state.restart_requested ? kExitRestart : code;
}

static int finish_run(SetupState& state, bool loaded, int code) {
  if (loaded) free_package(state);
  remove_download_folder(state);
  release_all(state);
  if (state.restart_requested == kRestartAccepted) restart_windows(state);
  return exit_code(state, code);
}

// The after-restart copy: no windows, only the programs due after the
// restart (they come with the event programs).
static int run_after_restart(SetupState& state) {
  // A number past the package's versions names nothing to run.
  int index = state.resume_language - 1;
  if (index < state.language_count && state.languages[index]) {
    select_language(state, index);
    run_programs_after_restart(state);
  }
  return finish_run(state, true, state.error_code);
}

// Nobody is there to answer: a missing folder is created, and everything
// that could lose something (replacing a newer or other-language file,
// accepting damaged data, running or opening what asks first) is declined.
static int answer_unattended(SetupState&, const char*, unsigned, int index) {
  return index == kMsgCreateDirectory ? kIdYes : kIdNo;
}

// /Q: start, steps and finishing step of the run, with no window. A restart
// is only reported (exit code -2), never performed.
static int run_unattended(SetupState& state) {
  if (state.target_dir[0]) copy_path(state.install_dir, state.target_dir);
  return run_installation_headless(state);
}

// A package for the whole machine is installed with administrator rights:
// started without them, the installer runs again elevated and ends with
// that run's exit code. Said no to, the prompt ends the run as a cancel.
// The run started again is told so (/E first), and never starts another:
// where Windows starts it without the rights after all (user account
// control turned off), it carries on as it is.
static bool ran_elevated(SetupState& state, const char* own_path, const char* command_line,
                         int show, int& code) {
  if (state.for_current_user || state.started_elevated || !runs_without_administrator_rights())
    return false;
  char* arguments = (char*)mem_alloc(lstrlenA(command_line) + 4);
  if (!arguments) return false;
  memcpy(arguments, "/E ", 3);  // zero-filled: already a string
  lstrcatA(arguments, command_line);
  uint32_t elevated_code;
  ElevatedRun run = restart_elevated(own_path, arguments, show, &elevated_code);
  mem_free(arguments);
  code = run == kElevatedRan ? (int)elevated_code : kErrCancelled;
  return run != kElevationFailed;
}

int run_setup(SetupState& state, const char* command_line, int show_command) {
  if (!init_process(state)) return 0;
  state.screen_width = GetSystemMetrics(SM_CXSCREEN);
  state.screen_height = GetSystemMetrics(SM_CYSCREEN);
  char own_path[kMaxPath];
  copy_path(own_path, state.source_path);
  parse_command_line(state, command_line);
  if (state.quiet) state.callbacks.message_box = answer_unattended;  // also for the loader
  if (state.copy_mode) replace_at_reboot(state, nullptr, own_path);

  bool loaded = false;
  int code;
  if (state.resume_language != 0 || state.skip_if_installed) {
    if (!load_package(state)) return finish_run(state, false, kExitLoadFailed);
    loaded = true;
    if (state.resume_language != 0)
      return ran_elevated(state, own_path, command_line, show_command, code) ? finish_run(state, true, code)
                                                                   : run_after_restart(state);
  }
  if (!register_main_class(state)) return finish_run(state, loaded, kExitLoadFailed);
  if (state.skip_if_installed && installed_key_exists(state)) return finish_run(state, loaded, 0);
  if (!state.copy_mode && !state.no_relaunch && !state.quiet && runs_from_removable_media() &&
      start_relaunch_copy(state, show_command))
    return finish_run(state, loaded, 0);
  if (!loaded) {
    if (!load_package(state)) return finish_run(state, false, kExitLoadFailed);
    loaded = true;
  }
  if (ran_elevated(state, own_path, command_line, show_command, code)) return finish_run(state, loaded, code);
  if (state.quiet) return finish_run(state, loaded, run_unattended(state));
  if (state.layout && !(get_u32(state.layout + kLayoutButtonBarFlags) & kThemeControls) &&
      state.set_theme_app_properties) {
    typedef HRESULT(WINAPI * SetThemeAppPropertiesFn)(DWORD);
    ((SetThemeAppPropertiesFn)state.set_theme_app_properties)(1);  // window frames only
  }
  if (!create_main_window(state)) return finish_run(state, loaded, kExitLoadFailed);

  run_wizard(state);

  bool succeeded = !state.uninstall_mode && state.error_code == 0;
  if (succeeded && state.screen_saver_record) install_screen_saver(state, state.screen_saver_record);
  ShowWindow((HWND)state.main_window, SW_HIDE);
  if (state.restart_requested && !state.error_code) {
    if (!state.uninstall_mode && !state.cancelled && needs_run_after_restart(state))
      register_after_restart_copy(state);
    ask_for_restart(state);
  }
  DestroyWindow((HWND)state.main_window);
  if (state.restart_requested != kRestartAccepted) {
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) DispatchMessageA(&msg);
  }
  state.main_window = nullptr;
  state.wizard_frame = nullptr;
  if (succeeded && !state.restart_requested && !state.cancelled) {
    run_event_programs(state, kEventAfterWizard, kKindAll, true);
    if (state.run_programs_at_end) run_event_programs(state, kEventOnRequest, kKindPrograms, true);
  }
  return finish_run(state, loaded, state.error_code);
}
