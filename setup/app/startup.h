// The installer's process entry: run modes and exit codes (the command line:
// core/command_line.h).
#pragma once
#include <stdint.h>

#include "core/command_line.h"
#include "core/setup_state.h"

// Exit codes besides 0 and the failure message index of a run.
const int kExitLoadFailed = -1;
const int kExitRestart = -2;

#ifdef _WIN32
// Prepares the process; false when the same file already runs (it was
// brought to the front).
bool init_process(SetupState& state);
// True when the layout names an installed key (root at 100, path at 104)
// and that key exists: /A then ends the run at once.
bool installed_key_exists(const SetupState& state);
// The whole run of the installer; returns the exit code.
int run_setup(SetupState& state, const char* command_line, int show_command);
#endif
