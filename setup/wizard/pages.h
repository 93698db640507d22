// The page procedures of the wizard, one per page number of the layout.
#pragma once

#include "core/setup_state.h"

#ifdef _WIN32
#include <windows.h>

// Dialog template of the restart question.
const int kRestartDialog = 131;

// The procedure of page `page`; null for numbers without a page.
DLGPROC page_procedure(int page);
// `text` (a package text) with `number` for its "%d" into `out` (1024
// bytes); nothing else in it is read as a format.
void format_with_number(char* out, const char* text, uint32_t number);
// After the wizard: asks (6, 8), when the text exists, whether Windows shall
// restart; Yes sets restart_requested to kRestartAccepted (never in
// uninstall mode).
void ask_for_restart(SetupState& state);
#endif
