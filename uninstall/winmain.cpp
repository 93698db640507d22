// Process entry of the uninstaller: reads the uninstall data after its own
// program image, asks, removes, tells. Like the installer it starts without
// the C runtime's start-up code.
//
// Exit codes: 0 removed; 1 cancelled; 2 no or damaged uninstall data
// (nothing removed); 3 not everything could be removed; -2 removed, but
// files in use go at the next Windows start.
#include <string.h>
#include <windows.h>

#include "common/elevation.h"
#include "common/system_libraries.h"
#include "core/file_io.h"
#include "core/memory.h"
#include "progress_window.h"
#include "removal.h"
#include "self_copy.h"
#include "switches.h"
#include "uninstall_entry.h"
#include "uninstall_list.h"

namespace {

enum ExitCode {
  kRemoved = 0,
  kCancelled = 1,
  kDamaged = 2,
  kIncomplete = 3,
  kRestartNeeded = -2,
};

const uint32_t kMaxData = 64u << 20;  // far beyond any installation's list

// The uninstall data of the program file at `path`; `data` holds the bytes
// the list points into.
ListResult load_list(const char* path, uint8_t** data, UninstallList& list) {
  *data = nullptr;
  memset(&list, 0, sizeof list);
  FileHandle file = open_for_reading(path);
  if (!is_valid(file)) return kListDamaged;
  uint8_t head[4096];
  int32_t n = read_some(file, head, sizeof head);
  uint32_t size = file_size(file);
  uint32_t end = n > 0 ? image_end(head, (uint32_t)n) : 0;
  ListResult result = kListDamaged;
  if (end && end <= size && size - end <= kMaxData) {
    uint32_t tail = size - end;
    *data = (uint8_t*)mem_alloc(tail);
    if (!*data) result = kListOutOfMemory;
    else if (seek_file(file, end) && read_exact(file, *data, tail) == kIoOk)
      result = read_uninstall_list(*data, tail, list);
  }
  close_file(file);
  return result;
}

void show_removal_step(void* context, uint32_t done, uint32_t total) {
  show_progress(*(ProgressWindow*)context, done, total);
}

int remove_installation(Removal& r, const UninstallEntry& entry, bool silent, const char* caption,
                        const char* name) {
  ProgressWindow window = {};
  char text[2 * kMaxPath];
  wsprintfA(text, "Removing %s...", name);
  if (!silent && open_progress_window(window, caption, text)) {
    r.show_step = show_removal_step;
    r.context = &window;
  }
  remove_shortcuts(r);
  remove_files(r);
  remove_keys(r);
  remove_uninstall_entry(entry);
  close_progress_window(window);
  return r.failures ? kIncomplete : r.restart_needed ? kRestartNeeded : kRemoved;
}

// Tells how it went; true when the user wants Windows restarted now.
bool tell_result(int code, const char* caption, const char* name, const char* failure) {
  char text[4 * kMaxPath];
  if (code == kRemoved) {
    wsprintfA(text, "%s was removed from your computer.", name);
    MessageBoxA(NULL, text, caption, MB_OK | MB_ICONINFORMATION);
  } else if (code == kRestartNeeded) {
    wsprintfA(text,
              "%s was removed. Some of its files are in use; Windows removes them when it "
              "restarts.\n\nRestart Windows now?",
              name);
    return MessageBoxA(NULL, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
  } else if (code == kIncomplete) {
    wsprintfA(text, "Some parts of %s could not be removed, for example:\n\n%s\n\nYou can remove "
              "them yourself.", name, failure);
    MessageBoxA(NULL, text, caption, MB_OK | MB_ICONWARNING);
  } else if (code == kDamaged) {
    wsprintfA(text, "The uninstall information of %s is missing or damaged.\n\nNothing was removed.",
              name);
    MessageBoxA(NULL, text, caption, MB_OK | MB_ICONERROR);
  }
  return false;
}

void restart_windows() {
  HANDLE token;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    TOKEN_PRIVILEGES p;
    p.PrivilegeCount = 1;
    p.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueA(NULL, "SeShutdownPrivilege", &p.Privileges[0].Luid))
      AdjustTokenPrivileges(token, FALSE, &p, 0, NULL, NULL);
    CloseHandle(token);
  }
  ExitWindowsEx(EWX_REBOOT, 0);
}

int run_uninstaller() {
  // The working copy runs from the Temp folder.
  restrict_library_search();
  Switches switches;
  read_switches(GetCommandLineA(), switches);
  char self[kMaxPath];
  if (!GetModuleFileNameA(NULL, self, kMaxPath)) return kDamaged;
  bool is_copy = switches.original[0] != 0;
  const char* uninstaller = is_copy ? switches.original : self;
  bool silent = switches.silent;

  Removal r;
  memset(&r, 0, sizeof r);
  copy_path(r.uninstall_folder, uninstaller);
  cut_last_component(r.uninstall_folder);
  UninstallEntry entry;
  find_uninstall_entry(uninstaller, entry);
  // Only an installation listed for the current user alone is removed with
  // the rights we were started with; the copy has the original's rights.
  if (!is_copy && !switches.started_elevated && entry.root != (void*)HKEY_CURRENT_USER &&
      runs_without_administrator_rights()) {
    char arguments[16];
    wsprintfA(arguments, "/E%s%s", switches.silent ? " /S" : "", switches.by_installer ? " /X" : "");
    uint32_t elevated_code;
    ElevatedRun run = restart_elevated(self, arguments, SW_SHOWNORMAL, &elevated_code);
    if (run == kElevatedRan) return (int)elevated_code;
    if (run == kElevationDeclined) return kCancelled;
  }
  const char* name = entry.display_name;
  if (!name[0]) {
    const char* slash = strrchr(r.uninstall_folder, '\\');
    name = slash ? slash + 1 : r.uninstall_folder;
  }
  char caption[kMaxPath + 16];
  wsprintfA(caption, "%s Uninstall", name);

  uint8_t* data;
  UninstallList list;
  ListResult loaded = load_list(uninstaller, &data, list);
  r.list = &list;
  int code;
  bool restart = false;
  if (loaded != kListRead) {
    code = kDamaged;
    if (!silent) tell_result(code, caption, name, "");
  } else {
    char question[2 * kMaxPath];
    wsprintfA(question, "Do you want to remove %s and all of its components from your computer?",
              name);
    uint32_t copy_code;
    if (!is_copy && !silent &&
        MessageBoxA(NULL, question, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
      code = kCancelled;
    else if (!is_copy && !switches.by_installer && remove_through_copy(self, switches, &copy_code))
      code = (int)copy_code;
    else {
      code = remove_installation(r, entry, silent, caption, name);
      if (!silent) restart = tell_result(code, caption, name, r.first_failure);
      if (!is_copy && !switches.by_installer) {
        // No copy could run: our file and folder go at the next start.
        MoveFileExA(self, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
        MoveFileExA(r.uninstall_folder, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
      }
    }
  }
  if (is_copy) {
    report_result(switches, (uint32_t)code);
    if (code != kDamaged) remove_original(switches, r.uninstall_folder, r.restart_needed, self);
  }
  free_uninstall_list(list);
  mem_free(data);
  if (restart) restart_windows();
  return code;
}

}  // namespace

// The linker names it as the entry point; link-time optimisation must keep it.
extern "C" __attribute__((used, externally_visible)) void WinMainCRTStartup() {
  ExitProcess((UINT)run_uninstaller());
}
