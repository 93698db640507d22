// Telling Windows about installed files: TrueType fonts (fonts.h), reference counts of
// shared files, self-registering components, type libraries and registry
// scripts. Only the run-once registration of a file replaced at the next
// start can fail; everything else is done as far as the system allows.
#pragma once
#include <stdint.h>

#include "core/setup_state.h"

// Raises the "SharedDLLs" count of `path` by one (1 when it had none).
void increment_shared_count(const char* path);
// Registers the record's file after `outcome` (23, 25, 500, 501). For 500,
// `temporary` (the copy that replaces the destination at the next start,
// or null) supplies registry scripts. False when the run-once value could
// not be written.
bool register_file(SetupState& state, const uint8_t* record, const char* destination, int outcome,
                   const char* temporary);
// Runs the component's DllRegisterServer (or DllUnregisterServer) now.
void call_registration(SetupState& state, const char* path, bool do_register);

// Everything that follows one record's installation: shared count (flag
// 0x400, type not 0, outcome 23, 25, 500, 501), font (type 3, outcome 23,
// 25), registration (flag 0x1000, outcome 23, 25, 500, or 501 with /F).
// False when a registration failed (the caller stops with error 22).
bool record_follow_ups(SetupState& state, const uint8_t* record, const char* destination,
                       int outcome, const char* temporary);
