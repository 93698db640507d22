/*
 * The string and number rules behind the strips and the advert clicks; nothing here touches a
 * window.
 */
#include "presentation.h"

#include "settings_store.h"

namespace {

std::vector<std::string> split_fields(const std::string& s) {
  // Starts with one field, so a name without "`" is a single field and "a``b" gives "a", "" and
  // "b".
  std::vector<std::string> fields(1);
  for (char ch : s) {
    if (ch == '`') fields.push_back(std::string());
    else fields.back() += ch;
  }
  return fields;
}

std::string lower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = (char)(ch - 'A' + 'a');
  return s;
}

}  // namespace

PictureName parse_picture_name(const std::string& file_name) {
  PictureName p = {false, 0, 0, std::string()};
  std::vector<std::string> f = split_fields(file_name);
  int w, h;
  if (f.size() >= 2 && parse_setting_int(f[0], &w) && parse_setting_int(f[1], &h)) {
    p.has_size = true;
    p.width = w;
    p.height = h;
  }
  if (f.size() >= 4) {
    // File names cannot hold "/", "?" or "&"; the link spells them so.
    for (char ch : f[3]) p.link += ch == '!' ? '/' : ch == '$' ? '?' : ch == '@' ? '&' : ch;
  }
  return p;
}

AdvertAction advert_action(const std::string& LP, const std::string& link) {
  AdvertAction a = {kAdvertNothing, std::string(), std::string()};
  if (link.size() > 8) {
    a.kind = kAdvertWeb;
    a.target = "http://" + link.substr(0, link.size() - 4);
  } else if (link.size() == 8) {
    std::string n = link.substr(0, 4);
    a.kind = kAdvertProgram;
    a.folder = LP + "PTWK\\" + n;
    a.target = a.folder + "\\" + n + ".exe";
  }
  return a;
}

int rotation_pick(double r, int count) {
  if (count <= 0) return -1;
  int i = (int)(r * count);
  // An r outside [0, 1) is clamped to the first or the last entry.
  return i < 0 ? 0 : i >= count ? count - 1 : i;
}

int last_matching_process(const std::vector<std::string>& names, const std::string& target) {
  std::string t = lower(target);
  int found = -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (lower(names[i]) == t) found = (int)i;
  return found;
}

std::string about_caption(const std::string& main_caption) {
  // Without " .::" the cut is npos, so the whole caption stays before " | ABOUT".
  size_t cut = main_caption.find(" .::");
  return main_caption.substr(0, cut) + " | ABOUT";
}
