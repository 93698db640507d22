// Installing one file record, and replacing files at the next Windows start.
#pragma once
#include "setup_state.h"

// Schedules `file` to replace `destination` at the next Windows start, or
// to be deleted when destination is null. True on success.
bool replace_at_reboot(SetupState& state, const char* destination, const char* file);
