#include "ini_writer.h"

// Text up to the first c, and whether c was there.
static std::string before(const std::string& s, char c, bool* found) {
  size_t at = s.find(c);
  if (found) *found = at != std::string::npos;
  return at == std::string::npos ? s : s.substr(0, at);
}

// Text after the first c, up to a second c or the end; "" without a c.
static std::string after(const std::string& s, char c) {
  size_t at = s.find(c);
  if (at == std::string::npos) return std::string();
  return before(s.substr(at + 1), c, 0);
}

std::vector<IniEntry> cut_ini_entries(const std::string& text) {
  std::vector<IniEntry> entries;
  size_t start = 0;
  while (start <= text.size()) {
    size_t space = text.find(' ', start);
    if (space == std::string::npos) space = text.size();
    std::string token = text.substr(start, space - start);
    start = space + 1;
    if (token.empty()) continue;

    IniEntry entry;
    std::string rest = after(token, '/');
    if (!rest.empty()) {
      entry.section = before(token, '/', 0);
    } else {
      rest = token;
    }
    bool has_value;
    entry.key = before(rest, '=', &has_value);
    if (!has_value) continue;
    entry.value = after(rest, '=');
    entries.push_back(entry);
  }
  return entries;
}
