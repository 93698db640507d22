#include "shortcuts_registry_ini.h"

// The lists are not applied yet; failures here are silent in any case.
void create_shortcuts(SetupState&, FileHandle) {}
void apply_ini_entries(SetupState&) {}
void apply_registry_entries(SetupState&) {}
void apply_file_edits(SetupState&) {}
