// Package texts are NUL-terminated 8-bit ANSI (Windows-1252); the manifest
// is UTF-8 JSON.
#pragma once
#include <string>

// Converts UTF-8 to Windows-1252. False (with `bad` naming the character)
// for malformed UTF-8, a character Windows-1252 lacks, or a NUL, which
// would cut the text short.
bool utf8_to_ansi(const std::string& utf8, std::string& ansi, std::string& bad);
// The reverse, for listing package texts.
std::string ansi_to_utf8(const std::string& ansi);
