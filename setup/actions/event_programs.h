// Programs and documents that the package names at the install events,
// documents opened from the wizard's links, and the removal of earlier
// installations before installing.
#pragma once
#include <stdint.h>

#include "core/package_format.h"
#include "core/setup_state.h"

enum EventKind { kKindAll = 0, kKindPrograms = 1, kKindDocuments = 2 };

// Runs the records of `event` (kind: EventKind). normal_run is false in the
// copy started after a restart, which runs what the restart postponed.
void run_event_programs(SetupState& state, int event, int kind, bool normal_run);
// The after-restart copy's work: events 1 to 3, then event 4's programs
// unless /N was given.
void run_programs_after_restart(SetupState& state);
// True when some record of the current file list must wait for the copy
// started after a restart.
bool needs_run_after_restart(SetupState& state);
// .NET Framework version n (1 = 1.0, 2 = 1.1, 3 = 2.0, 4 = 3.0, 5 = 3.5) is
// installed; false for any other n.
bool is_dotnet_present(int version);
// Starts `program` (quoted) with `parameters`, in the program's folder. With
// `wait`, the installer's windows take no input until it has ended, but
// keep repainting. False when the process could not be created.
bool run_program(SetupState& state, const char* program, const char* parameters, bool wait);
// Programs of Windows itself are started by their full path, never by their
// bare name, which Windows would first look for beside the installer and in
// the current folder. The path of `name` in the system folder, or in the
// Windows folder (the registry editor's); kMaxPath bytes.
void system_program_path(char* path, const char* name, bool in_windows_folder);
// run_program for `name` at that path; it runs in the installer's current
// folder.
bool run_system_program(SetupState& state, const char* name, const char* parameters, bool wait,
                        bool in_windows_folder = false);
// Runs the uninstaller of the version installed for `language` ("/X", or
// "/X /S" for this version's own) and deletes it afterwards; true when one
// was run.
bool remove_previous_version(SetupState& state, int language, bool other_language);
// Hands the record's installed screen saver to the display control panel.
void install_screen_saver(SetupState& state, const uint8_t* record);

// Opens a document or a web address. Unless it is a web address, its folder
// becomes the current folder first. When the shell cannot open it, the
// "open" command registered for `extension` (".pdf") is started with it.
// Fails silently. A test's callbacks.open_document takes the call instead.
void open_document(SetupState& state, const char* path, const char* extension);
// Starts the "open" command registered for `extension` with `path` in place
// of its "%1". False when no command is registered or it did not start.
bool open_with_registered_program(const char* path, const char* extension);
