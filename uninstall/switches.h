// The uninstaller's command line.
//
//   /S        remove without asking and without windows
//   /X        started by an installer to remove this version first: the
//             installer waits for us and deletes our file itself
//   /E        started again by ourselves for administrator rights: never
//             restarts once more
//   /_R=h /_P=h /_U=path
//             the copy in the Temp folder that removes the installation of
//             `path`: h are inherited handles (the pipe that takes our exit
//             code, the original process) in hexadecimal; /_U comes last
#pragma once
#include <stdint.h>

#include "core/path_utils.h"

struct Switches {
  bool silent;
  bool by_installer;
  bool started_elevated;
  uintptr_t result_pipe;       // 0 when not a copy
  uintptr_t original_process;  // 0 when not a copy
  char original[kMaxPath];     // empty when not a copy
};

// `command_line` as the system gives it, the program's name first.
// Unknown switches are passed over.
void read_switches(const char* command_line, Switches& out);
