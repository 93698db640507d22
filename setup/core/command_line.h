// The installer's command line and the system's version bit, read without
// the Windows API.
#pragma once
#include <stdint.h>

#include "core/setup_state.h"

// Reads the switches that precede the first token starting with neither
// "/" nor "-" (see the table in command_line.cpp).
void parse_command_line(SetupState& state, const char* text);
// The command line after the program's own name (quoted or not, any
// letters of the code page in it) and the blanks after it.
const char* command_line_arguments(const char* line);

// The version bit of file records for a system (platform and version as the
// extended version information gives them; platform 0 = unknown).
uint32_t windows_version_bit(uint32_t platform, uint32_t major, uint32_t minor);
