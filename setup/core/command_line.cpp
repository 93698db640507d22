// Command line of the installer:
//   /A        end at once when the layout's installed key exists
//   /B[n[n]]  after-restart copy; version n - 1 (no digit: no effect)
//   /DEL      running as a copy: delete own file at the next start; may
//             ask for further disks
//   /F        also register files that were left as they were
//   /H        never relaunch from a copy
//   /N        do not run the programs due at the end
//   /R        accept checksum mismatches (only as a token of its own)
//   /Q        install with no window; every question gets the answer that
//             loses nothing
//   /S path   read the package from this file (may be in double quotes)
//   /T path   installation folder of /Q (default: the version's own)
//   /V        accepted, no effect
// Switches begin with "/" or "-"; letters are not case-sensitive.
#include <string.h>

#include "core/command_line.h"
#include "core/package_format.h"

static bool is_blank(char c) { return c == ' ' || c == '\t'; }
static char upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 32) : c; }

static const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

// Reads the path of /S or /T: quoted to the closing quote, else to the next
// blank.
static const char* read_path(char* out, const char* p) {
  p = skip_blanks(p);
  char end = ' ';
  if (*p == '"') {
    end = '"';
    ++p;
  }
  size_t n = 0;
  while (*p && *p != end && !(end == ' ' && is_blank(*p))) {
    if (n < kMaxPath - 1) out[n++] = *p;
    ++p;
  }
  out[n] = 0;
  if (end == '"' && *p == '"') ++p;
  return p;
}

const char* command_line_arguments(const char* p) {
  if (*p == '"') {
    for (++p; *p && *p != '"'; ++p) {}
    if (*p) ++p;
  } else {
    // Letters above 0x7F are part of the name (an unquoted short path
    // keeps them): compared as unsigned.
    while ((unsigned char)*p > ' ') ++p;
  }
  return skip_blanks(p);
}

void parse_command_line(SetupState& state, const char* text) {
  const char* p = skip_blanks(text);
  while (*p == '/' || *p == '-') {
    ++p;
    char letter = upper(*p);
    if (*p) ++p;
    switch (letter) {
      case 'A': state.skip_if_installed = true; break;
      case 'B': {
        int n = 0;
        for (int i = 0; i < 2 && *p >= '0' && *p <= '9'; ++i, ++p) n = n * 10 + (*p - '0');
        state.resume_language = n;
        break;
      }
      case 'D':
        if (upper(p[0]) == 'E' && upper(p[1]) == 'L') state.copy_mode = true;
        break;
      case 'E': state.started_elevated = true; break;
      case 'F': state.option_f = true; break;
      case 'H': state.no_relaunch = true; break;
      case 'N': state.run_programs_at_end = false; break;
      case 'R':
        if (*p == 0 || is_blank(*p)) state.option_r = true;
        break;
      case 'Q': state.quiet = true; break;
      case 'S': p = read_path(state.source_path, p); break;
      case 'T': p = read_path(state.target_dir, p); break;
      default: break;  // /V and unknown letters
    }
    while (*p && !is_blank(*p) && *p != '/' && *p != '-') ++p;
    p = skip_blanks(p);
  }
}

uint32_t windows_version_bit(uint32_t platform, uint32_t major, uint32_t minor) {
  const uint32_t kWin9x = 1, kWinNT = 2;
  if (platform == kWin9x) {
    if (major < 4 || (major == 4 && minor == 0)) return kFileWin95;
    if (major == 4 && minor < 90) return kFileWin98;
    return kFileWinMe;
  }
  if (platform == kWinNT) {
    if (major <= 4) return kFileWinNT4;
    if (major == 5) return minor == 0 ? kFileWin2000 : kFileWinXP;
    return kFileWinVista;
  }
  return kFileWin95;  // unknown
}
