#include "event_programs.h"

#include <windows.h>

#include <shellapi.h>
#include <string.h>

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

// Nothing is run yet.
void run_event_programs(SetupState&, int, int, bool) {}
bool remove_previous_version(SetupState&, int, bool) { return false; }
