// Programs and documents that the package names at the install events, and
// documents opened from the wizard's links.
#pragma once
#include "setup_state.h"

// Opens a document or a web address. Unless it is a web address, its folder
// becomes the current folder first. When the shell cannot open it, the
// "open" command registered for `extension` (".pdf") is started with it.
// Fails silently. A test's callbacks.open_document takes the call instead.
void open_document(SetupState& state, const char* path, const char* extension);
// Starts the "open" command registered for `extension` with `path` in place
// of its "%1". False when no command is registered or it did not start.
bool open_with_registered_program(const char* path, const char* extension);
