// Path texts of the installer: ANSI, at most kMaxPath bytes with the NUL,
// "\" as separator. Longer results are cut, never overrun.
#pragma once
#include <stddef.h>

const size_t kMaxPath = 260;

// Copies src into dst (kMaxPath bytes), cutting what does not fit.
void copy_path(char* dst, const char* src);

// Appends "\" unless the text is empty or already ends with one.
void add_backslash(char* path);
// Drops a trailing "\" only when the text is longer than 3 characters, so a
// drive root such as "C:\" keeps it.
void remove_backslash(char* path);
// When the file name part (after the last "\") holds a ".", everything from
// its last "." on becomes ext (which begins with "."); otherwise ext is
// appended.
void replace_extension(char* path, const char* ext);
// Creates every missing folder of path up to its last "\", starting below
// the drive root or below \\server\share. Each folder is first tried by
// entering it (which leaves it the current directory) and created when that
// fails. Returns false when a folder could be neither entered nor created.
bool create_directories(const char* path);

// Appends text, cutting what does not fit in kMaxPath bytes.
void append_path(char* path, const char* text);
// Cuts the last "\" and what follows; a drive root keeps its "\". False
// (path unchanged) when there is no "\".
bool cut_last_component(char* path);
// Compares without regard to the case of ASCII letters.
bool same_text(const char* a, const char* b);
