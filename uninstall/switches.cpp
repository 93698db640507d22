#include "switches.h"

#include <string.h>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 32) : c; }

uintptr_t hex_value(const char* s) {
  uintptr_t v = 0;
  for (;; ++s) {
    char c = upper(*s);
    if (c >= '0' && c <= '9') v = v * 16 + (uintptr_t)(c - '0');
    else if (c >= 'A' && c <= 'F') v = v * 16 + (uintptr_t)(c - 'A' + 10);
    else return v;
  }
}

}  // namespace

void read_switches(const char* s, Switches& out) {
  memset(&out, 0, sizeof(out));
  // The program's name, quoted or up to the first blank.
  if (*s == '"') {
    const char* close = strchr(s + 1, '"');
    s = close ? close + 1 : s + strlen(s);
  } else {
    while (*s && !is_blank(*s)) ++s;
  }
  for (;;) {
    while (is_blank(*s)) ++s;
    if (!*s) return;
    if (s[0] == '/' && upper(s[1]) == 'S' && (!s[2] || is_blank(s[2]))) out.silent = true;
    else if (s[0] == '/' && upper(s[1]) == 'X' && (!s[2] || is_blank(s[2]))) out.by_installer = true;
    else if (s[0] == '/' && upper(s[1]) == 'E' && (!s[2] || is_blank(s[2]))) out.started_elevated = true;
    else if (s[0] == '/' && s[1] == '_' && s[2] && s[3] == '=') {
      char which = upper(s[2]);
      if (which == 'R') out.result_pipe = hex_value(s + 4);
      else if (which == 'P') out.original_process = hex_value(s + 4);
      else if (which == 'U') {
        // The rest of the line, without surrounding quotes.
        const char* path = s + 4;
        size_t n = strlen(path);
        while (n && is_blank(path[n - 1])) --n;
        if (n >= 2 && path[0] == '"' && path[n - 1] == '"') ++path, n -= 2;
        if (n < kMaxPath) {
          memcpy(out.original, path, n);
          out.original[n] = 0;
        }
        return;
      }
    }
    while (*s && !is_blank(*s)) ++s;
  }
}
