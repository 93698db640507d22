// Follow-ups of installed files: fonts, self-registering components and
// shared-file counts.
#pragma once
#include <stdint.h>

#include "setup_state.h"

void add_font(SetupState& state, const char* path);
void remove_font(SetupState& state, const char* path);
void increment_shared_count(SetupState& state, const char* path);
// Registers the record's file at its destination; false when that failed.
bool register_file(SetupState& state, const uint8_t* record);
// Runs a component's own registration (true) or unregistration now.
bool call_registration(SetupState& state, const char* path, bool do_register);
