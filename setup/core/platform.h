// The few questions the core asks of the system: registry and profile
// values, folders, message boxes. Win32 in the program; simple stand-ins in
// the native test and fuzz builds, where there is no registry and nobody to
// answer a message box.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Reads a text value of at most size - 1 bytes under a predefined root
// (HKEY_* value). False when the key or value is missing or not text.
bool read_registry_text(uintptr_t root, const char* key, const char* value, char* out,
                        size_t size);
// True when the key can be opened for reading.
bool registry_key_exists(uintptr_t root, const char* key);
// Reads a key of a profile (INI) file; false when the file has no such key.
bool read_profile_text(const char* file, const char* section, const char* key, char* out,
                       size_t size);
bool directory_exists(const char* path);
// Rewrites path in the spelling the file system reports for each component;
// leaves it exactly as it was when a component is missing.
void correct_letter_case(char* path);
// A message box owned by `owner`; returns the button pressed (IDOK = 1,
// IDYES = 6, ...). Without a user interface: IDOK, or IDYES for questions.
int message_box(void* owner, const char* text, const char* caption, unsigned style);

// Predefined registry roots, as their handle values.
const uintptr_t kHkeyClassesRoot = 0x80000000u;
const uintptr_t kHkeyCurrentUser = 0x80000001u;
const uintptr_t kHkeyLocalMachine = 0x80000002u;
const uintptr_t kHkeyUsers = 0x80000003u;
