// Install variables: names between two "#" in package texts, replaced by
// run-time values (folders, dates, ...).
#pragma once
#include <stdint.h>

#include "setup_state.h"

// Expands `text` into `output` (at most output_size bytes, always ended by a
// NUL when output_size > 0) and returns the length of the full expansion.
// With no output it only measures.
uint32_t expand_install_variables(SetupState& state, char* output, const char* text,
                                  uint32_t output_size);
