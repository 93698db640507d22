// The main window Form1: every match control over the launcher's logic,
// the picture buttons, the links bar, the two picture strips, dragging and
// the F12 poll.
#pragma once
#include <windows.h>

#include "launcher_flow.h"

extern const char kMainCaption[];  // "Pitchwright 1.0 .:: Quillfen ::."

// The rest of the start-up: creates the window with its pictures and timers
// and shows it; false when it cannot be created.
bool create_launcher_window(HINSTANCE instance, Launcher* launcher);

// Shows one of the two launcher messages with the error icon.
void show_launcher_error(const char* message);

// Keys of the message loop as in a dialog: Tab and Shift+Tab move between
// the controls of the launcher's windows, Enter and Escape reach the window
// as IDOK and IDCANCEL. True when the message was handled; it is then not to
// be translated or dispatched again.
bool launcher_dialog_keys(MSG* msg);
