#include "page_engine.h"

// The pages are built from the layout block by the wizard; a package run
// before they exist ends at once, as if finished.
void run_wizard(SetupState&) {}

INT_PTR CALLBACK frame_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
void pump_messages(SetupState&, bool) {}
