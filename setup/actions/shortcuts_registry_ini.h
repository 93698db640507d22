// Shortcuts, and the package's INI, registry and file-edit lists, applied
// by the finishing step of the installation run.
#pragma once
#include "setup_state.h"

// Creates the shortcuts of the current file list; with an uninstall file
// (open, positioned at its end) appends the shortcut entry block to it.
void create_shortcuts(SetupState& state, FileHandle uninstall_file);
void apply_ini_entries(SetupState& state);
void apply_registry_entries(SetupState& state);
void apply_file_edits(SetupState& state);
