// Writing the uninstall data (its layout: package_format.h).
#pragma once
#include "core/package_format.h"
#include "core/setup_state.h"

// Appends the uninstall data to state.uninstaller_path (nothing when it is
// empty), has the shortcuts created (their entries go into the same file)
// and writes the uninstall entry. Write failures are not reported:
// the files are in place, only their removal would be incomplete.
void write_uninstall_data(SetupState& state);
