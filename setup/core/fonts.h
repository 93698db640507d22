// TrueType fonts: the name under which the registry's font list shows a
// font (portable, fonts.cpp), and adding or removing one (fonts_win32.cpp).
#pragma once
#include <stdint.h>

// The Macintosh full name (platform 1, name 4) of a TrueType file, else its
// Windows full name (platform 3, name 4; US English when there are several)
// in the system's code page, with room left for " (TrueType)" in a
// kFontNameSize buffer; empty when it has neither.
const uint32_t kFontNameSize = 520;
void read_font_name(const char* path, char* name);

// Adds (or removes) the font resource and its value in the font list,
// named by the font's full name; a font without one stays out of the list.
// Tells every window afterwards, without waiting for hung ones.
void change_font(const char* path, bool add, bool is_nt);
