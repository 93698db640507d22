#include <windows.h>

#include "ini_writer.h"

void write_ini_text(const std::string& text, const std::vector<std::string>& files) {
  std::vector<IniEntry> entries = cut_ini_entries(text);
  for (const IniEntry& e : entries)
    for (const std::string& file : files)
      WritePrivateProfileStringA(e.section.c_str(), e.key.c_str(), e.value.c_str(), file.c_str());
}
