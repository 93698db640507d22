// The installation run the progress page drives: a start that checks and
// prepares, one file record per step so the windows stay live, and a finish
// that completes the records left for last. A stopped run leaves error_code
// set and, after the finish or an abort, no temporary copy behind except
// those handed to the next Windows start.
#pragma once
#include "core/setup_state.h"

// False with error_code (and message_argument) set when the run cannot start.
bool start_installation(SetupState& state);
// Handles the next record; false after the last record or a stop.
bool install_step(SetupState& state);
// Called once after install_step returned false, also after a stop.
void finish_installation(SetupState& state);
// The user cancelled on the progress page, or at a missing disk.
void abort_installation(SetupState& state);

// The whole run with no window (the callbacks may be null): start, every
// step, finish. Returns error_code, 0 on success.
int run_installation_headless(SetupState& state);

// A text of the layout block (offset field at `field`), or "" when absent
// or not within the block. The layout must be loaded.
const char* layout_text(const SetupState& state, uint32_t field);
