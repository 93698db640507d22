// Fshut: the hidden window that ends the game when F12 is pressed. It
// exists only between a START (or an F12 press) and the next termination;
// each new one targets "drc.exe" until START names the game.
#pragma once
#include <windows.h>

// Creates Fshut when it is not there. Call once with the instance first.
void terminator_init(HINSTANCE instance);
// START: the shut target becomes name.
void terminator_set_target(const char* name);
// F12 seen: switches the termination tick on.
void terminator_arm();
// Main window closing: Fshut goes.
void terminator_close();
