// The installer's process entry: run modes, command line, exit codes.
#pragma once
#include <stdint.h>

#include "setup_state.h"

// Exit codes besides 0 and the failure message index of a run.
const int kExitLoadFailed = -1;
const int kExitRestart = -2;

// Reads the switches that precede the first token starting with neither
// "/" nor "-" (see the table in command_line.cpp).
void parse_command_line(SetupState& state, const char* text);
// The command line after the program's own name (quoted or not, any
// letters of the code page in it) and the blanks after it.
const char* command_line_arguments(const char* line);

// The version bit of file records for a system (platform and version as the
// extended version information gives them; platform 0 = unknown).
uint32_t windows_version_bit(uint32_t platform, uint32_t major, uint32_t minor);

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
