// The edges of a run: copies of the installer, the common clean-up, and the
// restart of Windows.
//
// An installer copy holds the installer file up to and including the u32
// data-area size: program, magic, blocks, end block head, size; no data.
#pragma once
#include "core/setup_state.h"

// Creates a new, empty "_inst%d.exe" (1 to 998) in the temporary folder;
// `path` (kMaxPath) receives its name. Invalid when no name is free.
FileHandle create_copy_file(char* path);
// Copies the installer to the temporary folder and starts the copy with
// /S and /DEL; true when it was started.
bool start_relaunch_copy(SetupState& state, int show_command);
// Leaves a copy in the temporary folder and registers it under RunOnce
// ("QXLaunch" + three digits) with /B<version> /DEL (and /N); true when the
// copy was made.
bool register_after_restart_copy(SetupState& state);
// Frees what start-up acquired (after free_package when the package was
// loaded): libraries, OLE.
void release_all(SetupState& state);
// Restarts Windows, with the shutdown privilege on the NT family.
void restart_windows(SetupState& state);
