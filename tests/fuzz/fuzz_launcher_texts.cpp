// Any bytes as the launcher's two catalogues (teams before the first NUL,
// stadiums after it), as a write text for the INI entry writer, as a
// picture file name and as a stored setting.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "catalogues.h"
#include "ini_writer.h"
#include "presentation.h"
#include "settings_store.h"

static size_t parse_checked(const char* text, size_t size, TextList& list) {
  parse_catalogue(text, size, list);
  size_t bytes = 0;
  for (const std::string& entry : list) {
    if (entry.empty() || entry.find("\r\n") != std::string::npos) abort();
    bytes += entry.size() + 2;
  }
  if (bytes > size + 2) abort();
  return list.size();
}

static void check_catalogues(const char* text, size_t size) {
  const char* nul = (const char*)memchr(text, 0, size);
  size_t teams = nul ? (size_t)(nul - text) : size;
  Catalogues cat;
  parse_checked(text, teams, cat.List1);
  if (nul) parse_checked(nul + 1, size - teams - 1, cat.List2);
  fill_pick_lists(cat);
  if (cat.team_names.size() != cat.List1.size() || cat.stad_names.size() != cat.List2.size())
    abort();
  for (size_t i = 0; i < cat.List1.size(); ++i) {
    const std::string& entry = cat.List1[i];
    std::string name = catalogue_field(entry, 0), id = catalogue_field(entry, 1);
    if (name.size() + id.size() > entry.size() || name.find(',') != std::string::npos) abort();
    // The entry itself begins with name + "," when it has a second field.
    int found = resolve_name(cat.List1, name);
    if (entry.find(',') != std::string::npos && (found < 0 || (size_t)found > i)) abort();
  }
}

static void check_ini_tokens(const std::string& text) {
  size_t bytes = 0;
  for (const IniEntry& e : cut_ini_entries(text)) {
    if ((e.section + e.key + e.value).find(' ') != std::string::npos ||
        e.section.find('/') != std::string::npos || e.key.find('=') != std::string::npos ||
        e.value.find('=') != std::string::npos)
      abort();
    bytes += e.section.size() + e.key.size() + e.value.size() + 1;
    // A plain SECTION/KEY=VALUE token written back reads as the same entry.
    if (!e.section.empty() && e.key.find('/') == std::string::npos &&
        e.value.find('/') == std::string::npos) {
      std::vector<IniEntry> again = cut_ini_entries(e.section + "/" + e.key + "=" + e.value);
      if (again.size() != 1 || again[0].section != e.section || again[0].key != e.key ||
          again[0].value != e.value)
        abort();
    }
  }
  if (bytes > text.size() + 1) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so a read past the end is caught.
  char* text = (char*)malloc(size ? size : 1);
  memcpy(text, data, size);
  check_catalogues(text, size);
  free(text);

  std::string s((const char*)data, size);
  check_ini_tokens(s);

  PictureName p = parse_picture_name(s);
  if (p.link.size() > size) abort();
  AdvertAction a = advert_action("C:\\Games\\", p.link);
  if (a.kind == kAdvertNothing && !a.target.empty()) abort();

  int value;
  if (parse_setting_int(s, &value)) {
    char back[16];
    snprintf(back, sizeof back, "%d", value);
    int again;
    if (!parse_setting_int(back, &again) || again != value) abort();
  }
  return 0;
}
