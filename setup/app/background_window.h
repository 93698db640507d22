// The installer's main window, class SetupRunClass: a full-screen painted
// background under a floating wizard frame, or a plain captioned window
// that the frame fills. It also answers the single-instance query of a
// second start with this process's identity.
#pragma once
#include <windows.h>

#include "core/setup_state.h"

const unsigned kInstanceQuery = 0x8001;  // wParam 1, lParam 2

bool register_main_class(SetupState& state);
// Creates the main window and the wizard frame (main_window, wizard_frame).
bool create_main_window(SetupState& state);
// WM_PAINT of the full-screen form: colour or gradient, picture, title
// (begin and end painting included).
void paint_background(HWND window, const SetupState& state);
