// The wizard: frame, banner, side panel, button bar and pages, all built at
// run time from the layout block, and the loop that drives the installation
// between message pumps.
#pragma once
#include "setup_state.h"

// Shows the pages of the current language's sequence until the user
// finishes or cancels.
void run_wizard(SetupState& state);

#ifdef _WIN32
#include <windows.h>

// Dialog templates of the wizard's windows (empty; controls come from the
// layout): 112 child frame or page, 113 captioned pop-up frame, 132 hidden
// child (banner, side panel).
enum { kTemplateChild = 112, kTemplatePopupFrame = 113, kTemplateHiddenChild = 132 };

// The frame's dialog procedure; the main window creates the frame from
// template 112 or 113 with this procedure and &state as its parameter.
INT_PTR CALLBACK frame_proc(HWND frame, UINT message, WPARAM wparam, LPARAM lparam);
// Delivers waiting messages; blocking waits for at least one.
void pump_messages(SetupState& state, bool blocking);
#endif
