// A program cannot delete its own file while it runs. So the uninstaller
// started from the installation copies itself to the Temp folder and lets
// the copy do the work; the copy reports its result back (the caller sees
// the real exit code), waits for the original to end, deletes it and the
// emptied installation folder, and has itself deleted at the next start.
#pragma once
#include <stdint.h>

#include "switches.h"

// In the original: starts the copy on `self` and waits for its result.
// False when no copy could be made or started (the caller then removes in
// place).
bool remove_through_copy(const char* self, const Switches& switches, uint32_t* exit_code);
// In the copy: hands the result to the waiting original.
void report_result(const Switches& switches, uint32_t exit_code);
// In the copy, after report_result: removes the original's file, then
// `uninstall_folder` when empty, and schedules our own file for deletion.
// True when the original's file is gone or goes at the next start.
bool remove_original(const Switches& switches, const char* uninstall_folder, bool restart_needed,
                     const char* self);
