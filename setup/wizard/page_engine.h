// The wizard: frame, pages and the loop that drives the installation.
#pragma once
#include "setup_state.h"

// Shows the pages of the current language's sequence until the user
// finishes or cancels.
void run_wizard(SetupState& state);
