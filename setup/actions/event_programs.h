// Programs and documents that the package names at the install events,
// documents opened from the wizard's links, and the removal of earlier
// installations before installing.
#pragma once
#include "setup_state.h"

enum InstallEvent { kEventAfterFiles = 1, kEventEndPage = 2, kEventAfterWizard = 3, kEventOnRequest = 4 };

// Runs the records of `event`; kind 0 all, 1 programs, 2 documents.
void run_event_programs(SetupState& state, int event, int kind, bool normal_run);
// Runs the uninstaller of the version installed for `language`; true when
// one was run.
bool remove_previous_version(SetupState& state, int language, bool other_language);

// Opens a document or a web address. Unless it is a web address, its folder
// becomes the current folder first. When the shell cannot open it, the
// "open" command registered for `extension` (".pdf") is started with it.
// Fails silently. A test's callbacks.open_document takes the call instead.
void open_document(SetupState& state, const char* path, const char* extension);
// Starts the "open" command registered for `extension` with `path` in place
// of its "%1". False when no command is registered or it did not start.
bool open_with_registered_program(const char* path, const char* extension);
