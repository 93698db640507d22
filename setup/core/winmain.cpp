// Process entry of the installer.
#include <windows.h>

#include "setup_state.h"

static SetupState g_setup;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  init_setup_state(g_setup);
  GetModuleFileNameA(NULL, g_setup.source_path, sizeof g_setup.source_path);
  // No package reader yet: a file without a readable package ends with -1.
  return -1;
}
