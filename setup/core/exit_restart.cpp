#include "exit_restart.h"

#include <windows.h>

// Relaunching from removable media comes with the relaunch copies; until
// then the installer runs in place, as it does when a relaunch fails.
bool start_relaunch_copy(SetupState&, int) { return false; }

void release_all(SetupState& state) {
  if (state.rich_edit_module) FreeLibrary((HMODULE)state.rich_edit_module);
  state.rich_edit_module = nullptr;
  if (state.theme_module) FreeLibrary((HMODULE)state.theme_module);
  state.theme_module = nullptr;
  state.set_theme_app_properties = nullptr;
  OleUninitialize();
}
