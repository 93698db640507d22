// Process entry of the installer. The program starts here directly, without
// the C runtime's start-up code: it needs none of it (no constructors, no
// arguments vector, no threads), and the stub must stay small.
#include <windows.h>

#include "app/startup.h"
#include "core/memory.h"
#include "core/setup_state.h"

// The linker names it as the entry point; link-time optimisation must keep it.
extern "C" __attribute__((used, externally_visible)) void WinMainCRTStartup() {
  STARTUPINFOA startup;
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;

  // The installer's one process-wide record, on the heap: a large zeroed
  // object in the image would only make the file bigger.
  SetupState* state = (SetupState*)mem_alloc(sizeof(SetupState));
  int code = -1;
  if (state) {
    init_setup_state(*state);
    code = run_setup(*state, command_line_arguments(GetCommandLineA()), show);
  }
  ExitProcess((UINT)code);
}
