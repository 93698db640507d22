/*
 * Carries out the uninstall list recorded at install time, driven by a Removal that holds the
 * list, the uninstall folder and running counters. The caller runs remove_shortcuts, remove_files
 * and remove_keys. Each raises done by one per list entry through step, so done ends at
 * removal_steps and show_step can draw progress. Anything that cannot be deleted now is scheduled
 * for the next Windows start, which sets restart_needed; from then on, folder removals that fail
 * are scheduled as well. Failures are counted, and the first one's path is kept.
 */
#include "removal.h"

#include <string.h>
#include <windows.h>
#include <oleauto.h>

#include "common/system_libraries.h"
#include "core/fonts.h"
#include "core/package_format.h"
#include "core/platform.h"
#include "core/registry_tree.h"

namespace {

const char kSharedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

void step(Removal& r) {
  ++r.done;
  if (r.show_step) r.show_step(r.context, r.done, removal_steps(*r.list));
}

void note_failure(Removal& r, const char* what) {
  // Only the first failure's path is copied; later failures just raise the count.
  if (!r.failures++) copy_path(r.first_failure, what);
}

// GetVersion's top bit is clear on NT-based Windows and set on Windows 9x. change_font is told
// which of the two it runs on.
bool is_nt() { return (GetVersion() & 0x80000000u) == 0; }

// Starts a program of the system folder and waits for it, keeping the
// windows live.
void run_system_program(Removal& r, const char* program, const char* arguments) {
  char command[3 * kMaxPath];
  char path[kMaxPath];
  system_folder(path);
  append_path(path, "\\");
  append_path(path, program);
  // The program path is quoted and the arguments follow as given. When CreateProcessA fails,
  // nothing is waited for and nothing is reported.
  wsprintfA(command, "\"%s\" %s", path, arguments);
  STARTUPINFOA si;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(path, command, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) return;
  CloseHandle(pi.hThread);
  // Waits for the process while also waking on any input, so show_step can keep the progress
  // window live. The loop ends only when the process ends.
  while (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, INFINITE, QS_ALLINPUT) !=
         WAIT_OBJECT_0) {
    if (r.show_step) r.show_step(r.context, r.done, removal_steps(*r.list));
  }
  CloseHandle(pi.hProcess);
}

bool has_extension(const char* path, const char* ext) {
  size_t n = strlen(path), e = strlen(ext);
  // n > e requires at least one character before the extension, and the comparison ignores case.
  return n > e && lstrcmpiA(path + n - e, ext) == 0;
}

typedef HRESULT(WINAPI* LoadTypeLibExFn)(LPCOLESTR, REGKIND, ITypeLib**);
typedef HRESULT(WINAPI* UnRegisterTypeLibFn)(REFGUID, WORD, WORD, LCID, SYSKIND);

void unregister_type_library(const char* path) {
  HMODULE oleaut = (HMODULE)load_system_library("oleaut32.dll");
  if (!oleaut) return;
  LoadTypeLibExFn load = (LoadTypeLibExFn)(void*)GetProcAddress(oleaut, "LoadTypeLibEx");
  UnRegisterTypeLibFn unregister =
      (UnRegisterTypeLibFn)(void*)GetProcAddress(oleaut, "UnRegisterTypeLib");
  WCHAR wide[kMaxPath];
  ITypeLib* lib;
  // REGKIND_NONE loads the library without registering it. The GUID, version, locale and system
  // kind read from the file are then passed to UnRegisterTypeLib.
  if (load && unregister && MultiByteToWideChar(CP_ACP, 0, path, -1, wide, kMaxPath) &&
      SUCCEEDED(load(wide, REGKIND_NONE, &lib))) {
    TLIBATTR* attr;
    if (SUCCEEDED(lib->GetLibAttr(&attr))) {
      unregister(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind);
      lib->ReleaseTLibAttr(attr);
    }
    lib->Release();
  }
  FreeLibrary(oleaut);
}

// Registry scripts leave nothing to undo that the script could name.
void unregister(Removal& r, const char* path) {
  if (has_extension(path, ".reg")) return;
  if (has_extension(path, ".tlb") || has_extension(path, ".olb")) {
    unregister_type_library(path);
    return;
  }
  char arguments[kMaxPath + 16];
  // Any other self-registering file goes to regsvr32 with /u and /s. The call waits for it to
  // finish, so the file is unregistered before remove_entry deletes it.
  wsprintfA(arguments, "/u /s \"%s\"", path);
  run_system_program(r, "regsvr32.exe", arguments);
}

// Lowers the file's shared count; true when nobody else counts it any more.
// A file without a readable count is kept: another product may use it.
bool release_shared(const char* path) {
  HKEY h;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &h) !=
      ERROR_SUCCESS)
    return false;
  DWORD type, count = 0, size = sizeof count;
  bool last = false;
  // Only a four-byte count is used. A count of 3 becomes 2 and the file stays; a count of 1 or 0
  // deletes the value and lets the file go.
  if (RegQueryValueExA(h, path, NULL, &type, (BYTE*)&count, &size) == ERROR_SUCCESS &&
      size == sizeof count) {
    if (count > 1) {
      --count;
      RegSetValueExA(h, path, 0, type, (const BYTE*)&count, sizeof count);
    } else {
      RegDeleteValueA(h, path);
      last = true;
    }
  }
  RegCloseKey(h);
  return last;
}

// The shell's own folders, which a shortcut's empty subfolders end at: the
// start menu, programs, start-up, desktop and application data folders
// (per user and for all users), and the Quick Launch bar's folder.
bool is_shell_folder(const char* folder) {
  static const int kFolders[] = {0x02, 0x07, 0x0B, 0x10, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x23};
  char path[kMaxPath];
  for (int csidl : kFolders) {
    if (!shell_folder(csidl, path)) continue;
    remove_backslash(path);
    if (lstrcmpiA(path, folder) == 0) return true;
    // For the last two folders of the list, the Quick Launch folder beneath them also counts as a
    // shell folder.
    if (csidl == 0x1A || csidl == 0x23) {
      append_path(path, "\\Microsoft\\Internet Explorer\\Quick Launch");
      if (lstrcmpiA(path, folder) == 0) return true;
    }
  }
  return false;
}

// The link's folder and up to `level` folders above it, each while empty.
void remove_link_folders(Removal& r, const char* folder, unsigned level) {
  char path[kMaxPath];
  copy_path(path, folder);
  for (unsigned i = 0; i <= level; ++i) {
    // A shell folder, or one that cannot be removed, ends the climb. With a restart pending, a
    // non-shell folder is scheduled so that it goes along with the files waiting in it. For
    // example, level 1 tries the link's folder and then its parent.
    if (is_shell_folder(path) || !RemoveDirectoryA(path)) {
      if (r.restart_needed && !is_shell_folder(path))
        MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
      return;
    }
    if (!cut_last_component(path)) return;
  }
}

void remove_link(Removal& r, Text folder, Text name, unsigned level) {
  char dir[kMaxPath], path[kMaxPath];
  // A path that cannot be built counts as one failure and skips both the delete and the folder
  // climb.
  if (!text_path(folder, dir) || !entry_path("", folder, name, path)) {
    note_failure(r, dir);
    return;
  }
  if (!delete_or_schedule(r, path)) note_failure(r, path);
  remove_link_folders(r, dir, level);
}

void remove_entry(Removal& r, const FileEntry& e) {
  char path[kMaxPath];
  if (!entry_path(r.uninstall_folder, e.folder, e.name, path)) {
    note_failure(r, r.uninstall_folder);
    return;
  }
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Already gone; its count goes with it.
    if (e.flags & kEntryShared) release_shared(path);
    return;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    remove_empty_folder(r, path);  // a folder record: only when empty
    return;
  }
  // A shared file whose count stays above zero is left, along with its font and registration.
  if ((e.flags & kEntryShared) && !release_shared(path)) return;
  if (e.flags & kEntryFont) change_font(path, false, is_nt());
  if (e.flags & kEntrySelfRegistering) unregister(r, path);
  if (!delete_or_schedule(r, path)) note_failure(r, path);
}

// The subfolders of the uninstall folder that held a removed file, deepest
// first, while empty. The uninstall folder itself goes last, after the
// uninstaller.
void remove_emptied_subfolders(Removal& r, const FileEntry& e) {
  // Entries outside the uninstall folder, or whose folder text is shorter than 3, are skipped.
  if (!in_uninstall_folder(e.folder) || e.folder.length < 3) return;
  char path[kMaxPath];
  Text none = {"", 0};
  if (!entry_path(r.uninstall_folder, e.folder, none, path)) return;
  path[strlen(path) - 1] = 0;  // the trailing backslash
  size_t base = strlen(r.uninstall_folder);
  // The climb stops at the uninstall folder's own length, so that folder is never removed here.
  // With C:\App, C:\App\data\img is tried first, then C:\App\data, each only if it is empty.
  while (strlen(path) > base) {
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
      if (!RemoveDirectoryA(path)) {
        if (r.restart_needed) MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
        return;
      }
    }
    if (!cut_last_component(path)) return;
  }
}

// Keys Windows keeps for itself, even empty: its lists of uninstall entries,
// file types, policies.
bool is_windows_key(const char* key) {
  static const char* const kOwn[] = {"Software\\Microsoft", "Software\\Classes",
                                     "Software\\Policies", "Software\\Wow6432Node"};
  for (const char* own : kOwn) {
    size_t n = strlen(own);
    // The match must end at a component boundary, so Software\Microsoft2 does not count. Case is
    // ignored, using the invariant locale.
    if (strlen(key) >= n &&
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, key, (int)n, own, (int)n) == CSTR_EQUAL &&
        (key[n] == 0 || key[n] == '\\'))
      return true;
  }
  return false;
}

}  // namespace

uint32_t removal_steps(const UninstallList& list) {
  // One step per shortcut, file and key; clearing emptied subfolders adds no steps.
  return list.shortcut_count + list.file_count + list.key_count;
}

bool delete_or_schedule(Removal& r, const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  // Read-only is cleared first because DeleteFileA refuses read-only files.
  if (attributes & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesA(path, attributes & ~(DWORD)FILE_ATTRIBUTE_READONLY);
  if (DeleteFileA(path)) return true;
  DWORD error = GetLastError();
  // A file already gone counts as deleted. Any other error falls back to scheduling the delete for
  // the next start.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  if (!MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT)) return false;
  r.restart_needed = true;
  return true;
}

void remove_empty_folder(Removal& r, const char* folder) {
  if (!RemoveDirectoryA(folder) && r.restart_needed)
    MoveFileExA(folder, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
}

void remove_shortcuts(Removal& r) {
  for (uint32_t i = 0; i < r.list->shortcut_count; ++i) {
    const ShortcutEntry& s = r.list->shortcuts[i];
    step(r);
    remove_link(r, s.folder, s.name, s.level);
    if (s.alternative.length) remove_link(r, s.alternative, s.name, s.level);
  }
}

void remove_files(Removal& r) {
  // Files go last installed first. Subfolders are cleared in a second pass after every file is
  // handled, so a folder emptied by a later entry is still removed.
  for (uint32_t i = r.list->file_count; i-- > 0;) {
    step(r);
    remove_entry(r, r.list->files[i]);
  }
  for (uint32_t i = r.list->file_count; i-- > 0;) remove_emptied_subfolders(r, r.list->files[i]);
}

long delete_key_and_empty_parents(void* root, const char* key) {
  long result = delete_key_tree(root, key);
  // A key that was already missing still goes on to tidy its parents.
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) return result;
  char path[kMaxPath];
  copy_path(path, key);
  for (;;) {
    char* last = strrchr(path, '\\');
    if (!last) return ERROR_SUCCESS;
    *last = 0;
    // Keys right under the root and Windows' own stay.
    if (!strchr(path, '\\') || is_windows_key(path)) return ERROR_SUCCESS;
    HKEY h;
    if (RegOpenKeyExA((HKEY)root, path, 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
      return ERROR_SUCCESS;
    // Both counts start at 1, so a failed query leaves the key in place.
    DWORD subkeys = 1, values = 1;
    RegQueryInfoKeyA(h, NULL, NULL, NULL, &subkeys, NULL, NULL, &values, NULL, NULL, NULL, NULL);
    RegCloseKey(h);
    // The climb stops at the first parent that holds anything or cannot be deleted. This is not
    // reported, since the listed key itself is gone.
    if (subkeys || values || RegDeleteKeyA((HKEY)root, path) != ERROR_SUCCESS)
      return ERROR_SUCCESS;
  }
}

void remove_keys(Removal& r) {
  for (uint32_t i = 0; i < r.list->key_count; ++i) {
    const KeyEntry& k = r.list->keys[i];
    step(r);
    char key[kMaxPath];
    // A key text that does not form a path is skipped without counting a failure; a deletion error
    // notes the key.
    if (text_path(k.key, key) &&
        delete_key_and_empty_parents((void*)predefined_key(k.root), key) != ERROR_SUCCESS)
      note_failure(r, key);
  }
}
