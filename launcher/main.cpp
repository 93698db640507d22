// Process entry of the launcher: start-up, then the main window until it
// closes. The two start-up failures end the program after their message,
// without the close steps.
#include <windows.h>

#include "common/system_libraries.h"
#include "launcher_flow.h"
#include "launcher_window.h"

static Launcher g_launcher;

// The folder of this executable, without a trailing "\".
static std::string own_folder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
  std::string s(path, n < sizeof path ? n : 0);
  size_t slash = s.find_last_of('\\');
  return slash == std::string::npos ? std::string() : s.substr(0, slash);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  restrict_library_search();
  switch (launcher_startup(g_launcher, own_folder())) {
    case kLaunchAlreadyRunning: show_launcher_error(kMsgAlreadyRunning); return 0;
    case kLaunchMissingFiles: show_launcher_error(kMsgMissingFiles); return 0;
    case kLaunchOk: break;
  }
  if (!create_launcher_window(instance, &g_launcher)) return 0;
  MSG msg;
  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    if (launcher_dialog_keys(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
