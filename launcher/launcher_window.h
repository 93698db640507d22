// The main window Form1. For now a plain window with the SAVE, START, quick
// START and close buttons over the launcher's logic; the full presentation
// comes later.
#pragma once
#include <windows.h>

#include "launcher_flow.h"

// Creates and shows the window; false when it cannot be created.
bool create_launcher_window(HINSTANCE instance, Launcher* launcher);

// Shows one of the two launcher messages with the error icon.
void show_launcher_error(const char* message);
