#include <windows.h>

#include "ini_writer.h"

// The profile functions carry each text as a counted UTF-16 string of at
// most 65,534 bytes. Windows refuses a longer text; Wine writes it garbled
// or faults, so such an entry is skipped as a failed write.
static const size_t kProfileTextMax = 32766;

static bool fits_profile(const IniEntry& e) {
  return e.section.size() <= kProfileTextMax && e.key.size() <= kProfileTextMax &&
         e.value.size() <= kProfileTextMax;
}

// Windows refuses profile writes to a read-only file, but not every system
// running the launcher does (Wine with root rights writes it). Testing the
// attribute keeps a file the player protected unchanged everywhere.
static bool read_only(const std::string& file) {
  DWORD attributes = GetFileAttributesA(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

void write_ini_text(const std::string& text, const std::vector<std::string>& files) {
  std::vector<IniEntry> entries = cut_ini_entries(text);
  std::vector<std::string> writable;
  for (const std::string& file : files)
    if (!read_only(file)) writable.push_back(file);
  for (const IniEntry& e : entries) {
    if (!fits_profile(e)) continue;
    for (const std::string& file : writable)
      WritePrivateProfileStringA(e.section.c_str(), e.key.c_str(), e.value.c_str(), file.c_str());
  }
}
