// The name under which a TrueType font is listed in the registry's font list.
#pragma once
#include <stdint.h>

// The Macintosh full name (platform 1, name 4) of a TrueType file, else its
// Windows full name (platform 3, name 4; US English when there are several)
// in the system's code page, with room left for " (TrueType)" in a
// kFontNameSize buffer; empty when it has neither.
const uint32_t kFontNameSize = 520;
void read_font_name(const char* path, char* name);
