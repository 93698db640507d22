// Programs and documents the package runs at install events, and the
// removal of earlier installations before installing.
#pragma once
#include "setup_state.h"

enum InstallEvent { kEventAfterFiles = 1, kEventEndPage = 2, kEventAfterWizard = 3, kEventOnRequest = 4 };

// Runs the records of `event`; kind 0 all, 1 programs, 2 documents.
void run_event_programs(SetupState& state, int event, int kind, bool normal_run);
// Runs the uninstaller of the version installed for `language`; true when
// one was run.
bool remove_previous_version(SetupState& state, int language, bool other_language);
