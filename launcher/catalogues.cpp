#include "catalogues.h"

#include <stdio.h>

#include <algorithm>

static char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

void parse_catalogue(const char* data, size_t size, TextList& list) {
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    bool at_end = i == size;
    if (!at_end && !(data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')) continue;
    // A NUL ends the entry: an identifier running past it would end the
    // game's command line there and drop every later option.
    size_t end = start;
    while (end < i && data[end]) ++end;
    if (end > start) list.push_back(std::string(data + start, end - start));
    if (at_end) break;
    start = i + 2;
    ++i;  // skip the LF of the pair
  }
}

bool load_catalogue(const std::string& path, TextList& list) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  bool ok = !ferror(f);
  fclose(f);
  if (!ok) return false;
  parse_catalogue(text.data(), text.size(), list);
  return true;
}

std::string catalogue_field(const std::string& entry, int n) {
  size_t start = 0;
  for (int i = 0; i < n; ++i) {
    size_t comma = entry.find(',', start);
    if (comma == std::string::npos) return std::string();
    start = comma + 1;
  }
  size_t end = entry.find(',', start);
  return entry.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool ascii_names_before(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = (unsigned char)lower_ascii(a[i]), y = (unsigned char)lower_ascii(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

static void names_sorted(const TextList& list, TextList& names, NameOrder before) {
  names.clear();
  for (const std::string& entry : list) names.push_back(catalogue_field(entry, 0));
  std::stable_sort(names.begin(), names.end(), before);
}

void fill_pick_lists(Catalogues& cat, NameOrder before) {
  names_sorted(cat.List1, cat.team_names, before);
  names_sorted(cat.List2, cat.stad_names, before);
}

int resolve_name(const TextList& list, const std::string& name) {
  std::string wanted = name + ",";
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string& entry = list[i];
    if (entry.size() < wanted.size()) continue;
    size_t k = 0;
    while (k < wanted.size() && lower_ascii(entry[k]) == lower_ascii(wanted[k])) ++k;
    if (k == wanted.size()) return (int)i;
  }
  return -1;
}

std::string team_logo_path(const std::string& LP, const std::string& team_id) {
  return LP + "\\data\\easo\\fifa\\images\\logos\\logo" + team_id + ".jpg";
}

std::string fallback_logo_path(const std::string& launcher_folder) {
  return launcher_folder + "\\de.jpg";
}
