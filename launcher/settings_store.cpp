/*
 * Saves the main window's choices as key and text pairs and restores them into a MatchState,
 * running the change rules so the slots match the restored controls. Keys are c<n> for boxes, c71
 * and c72 for the modifier texts, cb<n> for lists (cb7 holds the resolution text) and YC for the
 * cheat text. Lookups ignore ASCII case.
 */
#include "settings_store.h"

#include <limits.h>

const char kSettingsApp[] = "PTWK";
const char kMainSection[] = "PTW";
const char kToolSection[] = "TT";

namespace {

// The check boxes that are restored, in restore order, with their defaults.
struct CheckDefault {
  int n;
  int value;
};
const CheckDefault kRestoredChecks[] = {
    {2, 1},  {3, 1},  {4, 1},  {5, 0},  {6, 1},  {7, 0},  {8, 1},  {9, 0},  {10, 1},
    {11, 0}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 0}, {17, 1}, {18, 2}, {19, 0},
    {21, 0}, {22, 0}, {25, 0}, {26, 0}, {28, 1}, {70, 0},
};

// Boxes with a slot, in the order their rules run after the restore.
// Check29 ("Penalty MODE") is not restored: its rule writes its cleared line.
const int kRuleOrder[] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                          15, 16, 17, 18, 19, 21, 22, 25, 26, 28, 29};

// Pick lists restored by index, in restore order (cb7 is restored as text
// between cb6 and cb8), with their defaults.
struct ListDefault {
  int n;
  int index;
};
const ListDefault kRestoredLists[] = {
    {1, 0}, {2, 0}, {3, 0}, {4, 0},  {5, 0},  {6, 0},  {8, 2},  {9, 4},  {10, 4},
    {11, 0}, {12, 0}, {13, 0}, {14, 2}, {15, 0}, {16, 2}, {17, 4}, {19, 0},
};

const char kResolutionDefault[] = "1024x768x32";
const char kModifierDefault[] = "0.5";

std::string decimal(int v) { return std::to_string(v); }

// The stored integer of key, or its default; false when it does not convert.
bool stored_int(const SettingsValues& stored, const std::string& key, int def, int* value) {
  // A missing key gives the default. A key that is present but does not convert gives false, so
  // the caller keeps its current value.
  const std::string* text = find_setting(stored, key);
  if (!text) {
    *value = def;
    return true;
  }
  return parse_setting_int(*text, value);
}

std::string stored_text(const SettingsValues& stored, const std::string& key, const char* def) {
  const std::string* text = find_setting(stored, key);
  return text ? *text : std::string(def);
}

}  // namespace

static char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

const std::string* find_setting(const SettingsValues& stored, const std::string& key) {
  // When a key appears more than once, the first matching pair wins.
  for (const auto& kv : stored)
    if (kv.first.size() == key.size()) {
      size_t i = 0;
      while (i < key.size() && lower_ascii(kv.first[i]) == lower_ascii(key[i])) ++i;
      if (i == key.size()) return &kv.second;
    }
  return 0;
}

bool parse_setting_int(const std::string& text, int* value) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  // Only spaces are skipped around the number, then one optional sign and at least one digit.
  // Magnitudes above INT_MAX are refused, so "-2147483648" does not convert, while " +12 " gives
  // 12.
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  size_t first_digit = i;
  long long v = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    v = v * 10 + (text[i++] - '0');
    if (v > INT_MAX) return false;
  }
  if (i == first_digit) return false;
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return false;
  *value = (int)(negative ? -v : v);
  return true;
}

SettingsValues main_window_settings(const MatchChoices& c) {
  SettingsValues out;
  static const int checks[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                               15, 16, 17, 18, 19, 20, 21, 22, 25, 26, 28, 29, 70};
  for (int n : checks) out.push_back(std::make_pair("c" + decimal(n), decimal(c.check[n])));
  out.push_back(std::make_pair(std::string("c71"), c.zmo));
  out.push_back(std::make_pair(std::string("c72"), c.hmo));
  for (int n = 1; n <= 19; ++n)
    out.push_back(std::make_pair("cb" + decimal(n), n == 7 ? c.resolution : decimal(c.combo[n])));
  out.push_back(std::make_pair(std::string("YC"), c.tx1));
  return out;
}

void restore_main_window(MatchState& m, const SettingsValues& stored) {
  for (const CheckDefault& d : kRestoredChecks) {
    int v;
    // A stored value outside 0 to 2 is ignored and the box keeps its value.
    if (stored_int(stored, "c" + decimal(d.n), d.value, &v) && v >= 0 && v <= 2)
      m.c.check[d.n] = v;
  }
  // Check70's rule runs on the restored box value before the modifier texts are read.
  modifiers_changed(m);
  m.c.zmo = stored_text(stored, "c71", kModifierDefault);
  m.c.hmo = stored_text(stored, "c72", kModifierDefault);
  // Each box rule runs once on its restored value; Check29 is not restored, so it writes the line
  // for its current value.
  for (int n : kRuleOrder) check_changed(m, n);

  for (const ListDefault& d : kRestoredLists) {
    int v;
    // set_combo refuses an out-of-range index, so a stored index past the list length keeps the
    // previous choice and slot.
    if (stored_int(stored, "cb" + decimal(d.n), d.index, &v)) set_combo(m, d.n, v);
    // The resolution text is restored right after Combo6 and before Combo8.
    if (d.n == 6) set_resolution(m, stored_text(stored, "cb7", kResolutionDefault));
  }
  // The side is never stored: every restore sets home, which writes "SIDE_SELECT=-h".
  set_side(m, kSideHome);
  m.c.tx1 = stored_text(stored, "YC", "");
}
