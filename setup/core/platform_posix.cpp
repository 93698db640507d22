// Stand-ins for the native builds: no registry, no profile files, no user.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include "core/path_utils.h"
#include "core/platform.h"

// There is no registry or profile store here, so every lookup reports the value as missing.
bool read_registry_text(uintptr_t, const char*, const char*, char*, size_t) { return false; }
bool registry_key_exists(uintptr_t, const char*) { return false; }
bool read_profile_text(const char*, const char*, const char*, char*, size_t) { return false; }

bool directory_exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void correct_letter_case(char*) {}

// Each unit is read high byte first: 0x00 0x41 gives 'A' and 0x00 0xE9 gives '?'. The loop stops
// at room - 1 characters so the NUL fits, and room 0 writes nothing.
void ansi_from_utf16be(const uint8_t* text, uint32_t units, char* out, uint32_t room) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < units && n + 1 < room; ++i) {
    uint32_t c = (uint32_t)text[2 * i] << 8 | text[2 * i + 1];
    out[n++] = c < 0x80 ? (char)c : '?';
  }
  if (room) out[n] = 0;
}

int message_box(void*, const char*, const char*, unsigned style) {
  const unsigned kYesNo = 0x4;
  // The low four bits of style pick the buttons. 0x4, Yes/No, is answered Yes (6) and every other
  // choice OK (1).
  return (style & 0xF) == kYesNo ? 6 : 1;
}

bool shell_folder(int csidl, char* out) {
  char name[40];
  // The CSIDL is written in decimal, so 0x1A reads SETUP_SHELL_FOLDER_26.
  snprintf(name, sizeof name, "SETUP_SHELL_FOLDER_%d", csidl);
  const char* value = getenv(name);
  if (!value) return false;
  copy_path(out, value);
  return true;
}

void windows_folder(char* out) { copy_path(out, "C:\\WINDOWS"); }
void system_folder(char* out) { copy_path(out, "C:\\WINDOWS\\SYSTEM"); }
// Of the three folders, only the temporary one ends with "\".
void temp_folder(char* out) { copy_path(out, "C:\\TEMP\\"); }

void local_date(uint32_t* year, uint32_t* month, uint32_t* day) {
  const char* fixed = getenv("SETUP_DATE");
  if (fixed) {
    // The last two digits are the day, the two before them the month and the rest the year.
    // Nothing checks the ranges.
    unsigned long date = strtoul(fixed, nullptr, 10);
    *year = (uint32_t)(date / 10000);
    *month = (uint32_t)(date / 100 % 100);
    *day = (uint32_t)(date % 100);
    return;
  }
  time_t now = time(nullptr);
  struct tm t;
  // struct tm counts years from 1900 and months from 0.
  localtime_r(&now, &t);
  *year = (uint32_t)t.tm_year + 1900;
  *month = (uint32_t)t.tm_mon + 1;
  *day = (uint32_t)t.tm_mday;
}

void shared_file_folder(const char*, const char*, const char*, char* folder, bool* in_use) {
  folder[0] = 0;
  *in_use = false;
}
