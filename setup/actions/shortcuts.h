// The shortcuts the file records ask for, made at the end of the
// installation. Nothing here reports a failure: a shortcut that cannot be
// made is missing.
#pragma once
#include <stdint.h>

#include "core/file_io.h"
#include "core/setup_state.h"

// Creates every shortcut of the current file list. With a valid `uninstall`
// file, appends at its position the shortcut entry block (tag 4662: u32
// count, then per shortcut u8 level, u16 n + folder, u16 n + alternative
// folder, u16 n + file name) when any record has a shortcut name, and leaves
// the file positioned at its end.
void create_shortcuts(SetupState& state, FileHandle uninstall);
// One shortcut to `target` in the folder named by `spec` ("#Start Menu#",
// "#Startup#", "#QuickLaunch#", "#Desktop#" with optional "\sub", else a
// Programs subfolder). Logs it to `uninstall` when valid. True when made.
bool create_shortcut(SetupState& state, const char* target, const char* spec, const char* name,
                     const char* arguments, const char* icon, int icon_index, int show,
                     bool all_users, FileHandle uninstall);
// Saves a shell link at link_path (kMaxPath bytes; may come back with the
// extension the shell chose, such as ".pif"). saved_path (kMaxPath) gets the
// file the shell reports, or "". Answers the COM result of the save.
long create_link(const char* target, char* link_path, const char* arguments, const char* icon,
                 int icon_index, int show, char* saved_path);
