/*
 * Creates the shell links that the file records ask for and logs each one to the uninstall file.
 * create_shortcuts walks the current file list and calls create_shortcut once per folder spec of
 * each menu or desktop name. create_shortcut resolves the spec to a shell folder through
 * base_folder, creates that folder, and passes the link to create_link, which builds it through
 * IShellLinkA and saves it through IPersistFile. create_shortcuts initialises COM around the whole
 * walk, so create_link relies on its caller having done so. The uninstall block is opened at the
 * first record that passes the version and name checks, and its size and count are patched in
 * after the walk.
 */
#include "actions/shortcuts.h"

#include <string.h>
#include <windows.h>
#include <shlobj.h>

#include "actions/action_lists.h"
#include "core/file_record.h"
#include "core/install_variables.h"
#include "core/memory.h"
#include "core/package_format.h"
#include "core/platform.h"

namespace {

// Shell folder identifiers for the start menu, startup and programs folders, each in a per-user
// and a common form, chosen in create_shortcut by all_users on NT.
const int kCsidlStartMenu = 0x0B, kCsidlCommonStartMenu = 0x16, kCsidlStartup = 0x07,
          kCsidlCommonStartup = 0x18, kCsidlPrograms = 0x02, kCsidlCommonPrograms = 0x17;

// The folder spec's prefix when `spec` starts with it (ignoring case),
// followed by the end or "\"; the subfolder comes back in `sub`.
bool spec_is(const char* spec, const char* prefix, const char** sub) {
  if (!starts_with(spec, prefix)) return false;
  spec += strlen(prefix);
  // Only one separator after the prefix is dropped, so "#Desktop#\Tools" gives sub "Tools" and
  // "#Desktop#" gives "".
  if (*spec == '\\') spec++;
  *sub = spec;
  return true;
}

// The base folder of a spec. Application Data may be missing on old
// systems; it is then derived from the Windows folder or the user's own.
bool base_folder(SetupState& state, int csidl, char* out) {
  // The shell's answer wins whenever it has one; the derivations below only run when it has none.
  if (shell_folder(csidl, out)) return true;
  // Only the two app-data identifiers have a fallback; any other folder the shell cannot supply
  // fails the shortcut.
  if (csidl != kCsidlAppData && csidl != kCsidlCommonAppData) return false;
  // Without NT, the per-user and common identifiers both end up at the same folder under the
  // Windows folder.
  if (!state.is_nt) {
    windows_folder(out);
    remove_backslash(out);
    append_path(out, "\\Application Data");
    return true;
  }
  // On NT only the common folder is derived, and only from the per-user one; a missing per-user
  // app-data folder fails the shortcut.
  if (csidl != kCsidlCommonAppData || !shell_folder(kCsidlAppData, out)) return false;
  // "...\<user>\Application Data" -> "...\All Users\Application Data".
  char* last = strrchr(out, '\\');
  char* user = nullptr;
  if (last) {
    *last = 0;
    user = strrchr(out, '\\');
  }
  // Fewer than two backslashes in the per-user path leave no user component to replace, so the
  // drive root "c:\" is used instead.
  if (!user) {
    copy_path(out, "c:\\");
    return true;
  }
  *user = 0;
  append_path(out, "\\All Users\\Application Data");
  return true;
}

// A u16 length and then the bytes, with no terminating zero, as the uninstall entry layout
// expects.
void put_text(FileHandle file, const char* text) {
  uint16_t n = (uint16_t)strlen(text);
  write_exact(file, &n, 2);
  write_exact(file, text, n);
}

// The text after the last backslash, or the whole path when it has none.
const char* file_name_of(const char* path) {
  const char* last = strrchr(path, '\\');
  return last ? last + 1 : path;
}

// The extension of a path's last component, or null.
char* extension_of(char* path) {
  char* dot = strrchr(path, '.');
  // A dot inside a folder name does not count: "C:\a.b\file" has no extension.
  return dot && dot > strrchr(path, '\\') ? dot : nullptr;
}

}  // namespace

// Sets the link's target, working folder, arguments, icon and show mode, then saves it and brings
// link_path's extension into line with the file the shell actually wrote.
long create_link(const char* target, char* link_path, const char* arguments, const char* icon,
                 int icon_index, int show, char* saved_path) {
  // The low two bits of show pick the entry: 0 normal, 1 minimised without activation, 2
  // maximised, 3 normal again.
  static const int kShow[] = {SW_SHOWNORMAL, SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED, SW_SHOWNORMAL};
  saved_path[0] = 0;
  IShellLinkA* link;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                (void**)&link);
  // On failure link_path is untouched and saved_path stays "".
  if (FAILED(hr)) return hr;
  link->SetPath(target);
  char folder[kMaxPath];
  copy_path(folder, target);
  // The working folder is the target's folder; a target without a backslash gets none.
  if (char* last = strrchr(folder, '\\')) {
    *last = 0;
    if (last - folder == 2) add_backslash(folder);  // "C:" would be a drive's current folder
    link->SetWorkingDirectory(folder);
  }
  if (*arguments) link->SetArguments(arguments);
  // An icon is set only for an icon file or a nonzero index; an index without a file picks from
  // the target's own icons.
  if (icon_index || *icon) link->SetIconLocation(*icon ? icon : target, icon_index);
  link->SetShowCmd(kShow[show & 3]);
  IPersistFile* file;
  hr = link->QueryInterface(IID_IPersistFile, (void**)&file);
  if (SUCCEEDED(hr)) {
    WCHAR wide[kMaxPath];
    MultiByteToWideChar(CP_ACP, 0, link_path, -1, wide, kMaxPath);
    // Conversion may truncate a long path, so the last character is forced to a terminator.
    wide[kMaxPath - 1] = 0;
    // The result of Save is what the function returns; the GetCurFile step below never changes it.
    hr = file->Save(wide, TRUE);
    LPOLESTR current = NULL;
    if (SUCCEEDED(file->GetCurFile(&current)) && current) {
      WideCharToMultiByte(CP_ACP, 0, current, -1, saved_path, kMaxPath, NULL, NULL);
      saved_path[kMaxPath - 1] = 0;
      CoTaskMemFree(current);
      // The shell saves links to MS-DOS programs as ".pif".
      char* theirs = extension_of(saved_path);
      char* ours = extension_of(link_path);
      // The shell's extension is copied in place only when it fits in the room of ours: ".lnk"
      // becomes ".pif", while a longer extension leaves link_path as it is.
      if (theirs && ours && strlen(theirs) <= strlen(ours)) strcpy(ours, theirs);
    } else if (!path_exists(link_path)) {
      char* ours = extension_of(link_path);
      if (ours && same_text(ours, ".lnk")) {
        memcpy(ours, ".pif", 4);
        if (!path_exists(link_path)) memcpy(ours, ".lnk", 4);
      }
    }
    file->Release();
  }
  link->Release();
  return hr;
}

bool create_shortcut(SetupState& state, const char* target, const char* spec, const char* name,
                     const char* arguments, const char* icon, int icon_index, int show,
                     bool all_users, FileHandle uninstall) {
  // Common folders are used only on NT; otherwise all_users has no effect.
  bool common = all_users && state.is_nt;
  const char* sub = "";
  int csidl;
  if (spec_is(spec, "#Start Menu#", &sub)) {
    csidl = common ? kCsidlCommonStartMenu : kCsidlStartMenu;
  } else if (same_text(spec, "#Startup#")) {
    csidl = common ? kCsidlCommonStartup : kCsidlStartup;
  } else if (same_text(spec, "#QuickLaunch#")) {
    // Quick Launch matches the spec exactly and always uses its fixed subfolder under application
    // data.
    csidl = common ? kCsidlCommonAppData : kCsidlAppData;
    sub = "Microsoft\\Internet Explorer\\Quick Launch";
  } else if (spec_is(spec, "#Desktop#", &sub)) {
    csidl = common ? kCsidlCommonDesktopDirectory : kCsidlDesktopDirectory;
  } else {
    // Any other spec is taken whole as a Programs subfolder, e.g. "Tools\App" gives
    // Programs\Tools\App.
    csidl = common ? kCsidlCommonPrograms : kCsidlPrograms;
    sub = spec;
  }
  // level counts the backslashes in sub, e.g. "#Start Menu#\A\B" gives sub "A\B" and level 1;
  // Quick Launch always logs 0.
  uint8_t level = 0;
  if (csidl != kCsidlAppData && csidl != kCsidlCommonAppData)
    for (const char* p = sub; *p; ++p) level += *p == '\\';

  char folder[kMaxPath];
  // A folder that cannot be resolved fails the shortcut before anything is logged.
  if (!base_folder(state, csidl, folder)) return false;
  if (*sub) {
    add_backslash(folder);
    append_path(folder, sub);
  }
  // create_directories gets the path with a trailing backslash, and success is judged only by
  // directory_exists afterwards.
  remove_backslash(folder);
  if (!directory_exists(folder)) {
    char parents[kMaxPath];
    copy_path(parents, folder);
    add_backslash(parents);
    create_directories(parents);
    if (!directory_exists(folder)) return false;
  }
  char link[kMaxPath], saved[kMaxPath];
  copy_path(link, folder);
  add_backslash(link);
  append_path(link, name);
  // A negative HRESULT is a failure; on success link may carry the shell's extension, so the
  // logged file name is taken after this call.
  if (create_link(target, link, arguments, icon, icon_index, show, saved) < 0) return false;
  // Without an uninstall file the shortcut counts as made, with nothing logged.
  if (!is_valid(uninstall)) return true;

  // Vista may redirect a link elsewhere (a virtual store); the uninstaller
  // looks there too.
  const char* file = file_name_of(link);
  char alternative[kMaxPath] = "";
  size_t n = strlen(saved), m = strlen(file);
  // When the shell saved the same file name in another folder, that folder becomes the
  // alternative: link "C:\X\App.lnk" and saved "C:\Y\X\App.lnk" give "C:\Y\X". Otherwise the
  // alternative stays "".
  if (state.is_vista_or_later && !same_text(saved, link) && n > m &&
      saved[n - m - 1] == '\\' && same_text(saved + n - m, file)) {
    copy_path(alternative, saved);
    alternative[n - m - 1] = 0;
  }
  // Entry order: level, folder, alternative folder, file name.
  write_exact(uninstall, &level, 1);
  put_text(uninstall, folder);
  put_text(uninstall, alternative);
  put_text(uninstall, file);
  return true;
}

void create_shortcuts(SetupState& state, FileHandle uninstall) {
  uint32_t block = 0, count = 0;
  bool opened = false;
  // Paired with the CoUninitialize at the end; its result is not checked.
  CoInitialize(NULL);
  uint8_t* record = state.current_file_list;
  // Records vary in length; each one's length field leads to the next.
  for (uint32_t i = 0; i < state.current_file_count; ++i, record += record_u32(record, kRecLength)) {
    uint32_t flags = record_u32(record, kRecFlags), extra = record_u32(record, kRecExtraFlags);
    const char* menu_name = file_record_string(record, kStrMenuName);
    const char* desktop_name = file_record_string(record, kStrDesktopName);
    // Records meant for another Windows version, or with neither a menu nor a desktop name, make
    // no shortcut.
    if (!(flags & state.windows_version_bit) || (!*menu_name && !*desktop_name)) continue;
    // destination_path fills state.current_path, which is copied into target before the loops
    // below.
    destination_path(state, record);
    char target[kMaxPath];
    copy_path(target, state.current_path);
    if (is_valid(uninstall) && !opened) {
      // The head and the count; size and count are filled in at the end.
      uint8_t head[kBlockHeadSize + 4] = {(uint8_t)kTagShortcutEntries,
                                          (uint8_t)(kTagShortcutEntries >> 8)};
      block = file_position(uninstall);
      write_exact(uninstall, head, sizeof head);
      opened = true;
    }
    // Shortcuts of non-removable records are made but neither logged nor counted, because count
    // only grows with a valid log.
    FileHandle log = (flags & kFileNotRemovable) ? invalid_file() : uninstall;
    // The icon files lie beside the installed files, or beside the package
    // for a record that stays in the source folder.
    char base[kMaxPath];
    copy_path(base, state.install_dir);
    if (flags & kFileSourceRelative) {
      copy_path(base, state.source_path);
      cut_last_component(base);
    }
    add_backslash(base);
    for (int desktop = 0; desktop < 2; ++desktop) {
      const char* name = file_record_string(record, desktop ? kStrDesktopName : kStrMenuName);
      if (!*name) continue;
      const char* icon_name = file_record_string(record, desktop ? kStrDesktopIcon : kStrMenuIcon);
      char icon[kMaxPath] = "";
      if (*icon_name) {
        copy_path(icon, base);
        append_path(icon, icon_name);
      }
      char* arguments = expand_to_buffer(
          state, file_record_string(record, desktop ? kStrDesktopArguments : kStrMenuArguments),
          nullptr);
      // When the arguments cannot be expanded, that shortcut kind is skipped for this record.
      if (!arguments) continue;
      // The menu shortcut takes the show mode from the low bits of the extra flags, and the
      // desktop one from the bits above kExtraDesktopShowShift.
      int show = (int)(desktop ? extra >> kExtraDesktopShowShift : extra) & kExtraShowMask;
      bool all_users = flags & (desktop ? kFileDesktopAllUsers : kFileMenuAllUsers);
      // Only the menu shortcut takes an icon index from the record; the desktop one always uses 0.
      int icon_index = desktop ? 0 : get_u16(record + kRecIconIndex);
      // The start-menu specs: ";"-separated; an empty last part ends them.
      char specs[kMaxPath];
      copy_path(specs, desktop ? "#Desktop#" : file_record_string(record, kStrMenuFolders));
      // "A;B;" makes links in A and B and then stops. In "A;;B" the empty middle part gives sub
      // "", which puts a link straight into Programs.
      for (char* part = specs;;) {
        char* end = strchr(part, ';');
        if (end) *end = 0;
        if (create_shortcut(state, target, part, name, arguments, icon, icon_index, show, all_users,
                            log) &&
            is_valid(log))
          count++;
        if (!end || !end[1]) break;
        part = end + 1;
      }
      mem_free(arguments);
    }
  }
  if (opened) {
    // The size covers everything after the head, the count included, and the count follows the
    // size field directly.
    uint32_t end = file_position(uninstall), size = end - block - kBlockHeadSize;
    seek_file(uninstall, block + kHeadBodySize);
    write_exact(uninstall, &size, 4);
    write_exact(uninstall, &count, 4);
    seek_file(uninstall, end);
  }
  CoUninitialize();
}
