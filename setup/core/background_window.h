// The installer's main window, class SetupRunClass. It also answers the
// single-instance query of a second start with this process's identity.
#pragma once
#include "setup_state.h"

const unsigned kInstanceQuery = 0x8001;  // wParam 1, lParam 2

bool register_main_class(SetupState& state);
bool create_main_window(SetupState& state);
