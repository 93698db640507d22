// Stand-ins for the native builds: no registry, no profile files, no user.
#include <sys/stat.h>

#include "platform.h"

bool read_registry_text(uintptr_t, const char*, const char*, char*, size_t) { return false; }
bool registry_key_exists(uintptr_t, const char*) { return false; }
bool read_profile_text(const char*, const char*, const char*, char*, size_t) { return false; }

bool directory_exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void correct_letter_case(char*) {}

int message_box(void*, const char*, const char*, unsigned style) {
  const unsigned kYesNo = 0x4;
  return (style & 0xF) == kYesNo ? 6 : 1;
}
