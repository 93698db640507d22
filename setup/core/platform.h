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

// A UTF-16 big-endian text (as font name tables hold it) in the system's
// code page, at most room - 1 bytes and a NUL. The native stand-in keeps
// ASCII and writes "?" for the rest.
void ansi_from_utf16be(const uint8_t* text, uint32_t units, char* out, uint32_t room);

// Shell folders by CSIDL value; false when the shell names none. The
// native stand-in reads them from SETUP_SHELL_FOLDER_<csidl> so tests can
// exercise every fallback.
bool shell_folder(int csidl, char* out);  // kMaxPath bytes
const int kCsidlPersonal = 0x05, kCsidlFonts = 0x14, kCsidlDesktopDirectory = 0x10,
          kCsidlCommonDesktopDirectory = 0x19, kCsidlAppData = 0x1A,
          kCsidlLocalAppData = 0x1C, kCsidlCommonAppData = 0x23, kCsidlProfile = 0x28,
          kCsidlCommonDocuments = 0x2E;
// The Windows folder, the system folder and the user's temporary folder.
void windows_folder(char* out);  // kMaxPath bytes each
void system_folder(char* out);
void temp_folder(char* out);
// Today's local date (the native stand-in honours SETUP_DATE=yyyymmdd).
void local_date(uint32_t* year, uint32_t* month, uint32_t* day);
// The version library's shared-file search for `name`: the folder it names
// (empty when none) and whether it reports the file in use.
void shared_file_folder(const char* name, const char* windows_dir, const char* app_dir,
                        char* folder, bool* in_use);

// Predefined registry roots, as their handle values: 32-bit numbers that
// 64-bit Windows widens with their sign, as it does its own HKEY constants.
inline constexpr uintptr_t predefined_key(uint32_t value) {
  return (uintptr_t)(intptr_t)(int32_t)value;
}
const uintptr_t kHkeyClassesRoot = predefined_key(0x80000000u);
const uintptr_t kHkeyCurrentUser = predefined_key(0x80000001u);
const uintptr_t kHkeyLocalMachine = predefined_key(0x80000002u);
const uintptr_t kHkeyUsers = predefined_key(0x80000003u);
