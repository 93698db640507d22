// Install variables: names between two "#" in package texts ("#InstallDir#",
// "#Windows#", "#AppData#", "#Date#", ...), replaced by run-time values, and
// the destination path of a file record. Every action expands through here.
#pragma once
#include <stdint.h>

#include "core/setup_state.h"

// Expands `text` into `output` (at most output_size bytes, always ended by a
// NUL when output_size > 0) and returns the length of the full expansion.
// With no output it only measures. An expansion is at most 65,499 bytes.
uint32_t expand_install_variables(SetupState& state, char* output, const char* text,
                                  uint32_t output_size);
// Replaces `token` (kMaxPath bytes, holding "#name#") in place by its value:
// empty for an unknown name; unchanged when a folder without fallback cannot
// be found.
void install_variable_value(SetupState& state, char* token);
// `output` (kMaxPath bytes) receives the destination of the current file
// list's record whose package path equals `text` (ignoring case), or else
// the expansion of `text`.
void resolve_target_path(SetupState& state, char* output, const char* text);
// Fills state.current_path with the destination of `record`; returns true
// when that file exists and is locked (tested for destination types 2 and 3
// only). The path is empty when the record's package path would lead out of
// its base folder ("..", a drive or a root) or the result exceeds a path.
bool destination_path(SetupState& state, const uint8_t* record);
// True when a package path stays below the folder it is appended to: no
// ".." component, no drive, no ":" and no leading "\\". The package builder
// refuses what this refuses.
bool stays_below(const char* path);
// True when `path` exists and cannot be opened for reading and writing; a
// read-only file is made writable for the test and made read-only again.
bool file_is_locked(const char* path);
