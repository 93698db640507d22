// The edges of a run: copies of the installer, the common clean-up, and the
// restart of Windows.
#pragma once
#include "setup_state.h"

// Copies the installer to the temporary folder and starts the copy with
// /S and /DEL; true when it was started.
bool start_relaunch_copy(SetupState& state, int show_command);
// Frees what start-up acquired (after free_package when the package was
// loaded): libraries, OLE.
void release_all(SetupState& state);
