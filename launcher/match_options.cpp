/*
 * Turns each main-window control value into one option line in a numbered slot, then joins slots 1
 * to 99 into the option text. Check boxes are looked up in kCheckLines and pick lists in
 * kListLines, both by control number. The setters store a value in MatchChoices and then run the
 * matching change rule, which writes OptSlot. Team choices also raise logo_due and logo_id for the
 * window, and the Shader list (Combo16) decides whether the Depth Of Field box may stay ticked. No
 * rule runs until a setter or rule is called, so a fresh state assembles to 99 spaces.
 */
#include "match_options.h"

#include <string.h>

namespace {

// A check box that has an option line; the line goes into the slot with the box's own number, so
// Check8 writes OptSlot[8].
struct CheckLine {
  int n;  // control number, which is also its slot
  const char* key;
};

// Boxes not listed here, such as Check2, Check20, Check23 or Check30 to Check69, get no line from
// check_changed; Check70 has its own rule in modifiers_changed.
const CheckLine kCheckLines[] = {
    {3, "AUDIO"},
    {4, "VIDEO"},
    {5, "WINDOWED"},
    {6, "SPEECH"},
    {7, "DISABLE_NIS"},
    {8, "OPTIONS/OFFSIDE"},
    {9, "OPTIONS/INJURIES"},
    {10, "OPTIONS/BOOKINGS"},
    {11, "GUI/SKIP_TITLE"},
    {12, "OPTIONS/TIMEDISPLAY"},
    {13, "OPTIONS/POSTFX_IN_GAMEPLAY"},
    {14, "OPTIONS/HOME_PLAYER_NAMEBAR"},
    {15, "OPTIONS/AWAY_PLAYER_NAMEBAR"},
    {16, "OPTIONS/DEPTH_OF_FIELD"},
    {17, "PERFECT_GOALIE"},
    {18, "NO_SECOND_YELLOW"},
    {19, "NO_IMMEDIATE_RED_CARDS"},
    {21, "OPTIONS/WIDESCREEN"},
    {22, "ALLOW_DEBUG_FREE_CAM"},
    {25, "NO_EXTRA_TIME"},
    {26, "NEVERENDING_GAME"},
    {28, "OPTIONS/FINGRASS"},
    {29, "DEBUG_SHOOTOUT"},
};

// How a pick list's choice becomes the value of its line.
enum ValueKind {
  kByIndex,     // the entry index
  kByText,      // the entry text
  kKitCode,     // kit_code(index)
  kCameraCode,  // camera_code(index)
  kSeconds,     // minutes_to_seconds(entry text)
  kTeam,        // identifier of the team named by the entry
  kStadium,     // identifier of the stadium named by the entry
  kNoLine,      // Combo7 (own rule) and Combo18 (stored only)
};

const char* const kKits[] = {"Home Kit", "Away Kit", "Third Kit", "GK Kit", 0};
const char* const kLighting[] = {"Sunny", "Noon", "Night", 0};
const char* const kResolutions[] = {
    "640x480x32",  "800x600x32",  "1024x768x32",  "1280x768x32",  "1280x1024x32",
    "1360x768x32", "1440x900x32", "1600x1200x32", "1680x1050x32", "1900x1200x32", 0};
const char* const kQuality[] = {"Low", "Medium", "High", 0};
const char* const kCameras[] = {"Broadcast", "End to End", "Action",   "Sideline", "Tele",
                                "Dynamic",   "Widescreen", "Overhead", "Action 2", "On The Pitch",
                                0};
const char* const kDifficulty[] = {"Beginer",     "Amateur",     "Semi Pro",
                                   "Profesional", "World Class", "Legendary", 0};
const char* const kPercent[] = {"0",  "10", "20", "30", "40", "50",
                                "60", "70", "80", "90", "100", 0};
const char* const kSpeed[] = {"Slow", "Normal", "Fast", "Fastest", 0};
const char* const kMinutes[] = {"0.05", "2", "4", "6", "8", "10", "45", "90", 0};
const char* const kRadar[] = {"Off", "Transparent", "On", 0};
const char* const kKeeper[] = {"Beginer", "Amateur", "Semi Pro", "Profesional", "World Class", 0};
const char* const kLanguages[] = {"Dutch",   "Danish",    "English", "French",    "German",
                                  "Greece",  "Italian",   "Korean",  "Mexican",   "Norwegian",
                                  "Polish",  "Portugese", "Spanish", "Swedish",   0};
const char* const kMarker[] = {"Normal", "Number", "Name", 0};

// One pick list: the slot and key prefix of its line, how the chosen entry becomes the value, and
// its fixed entries if it has any.
struct ListLine {
  int slot;  // 0: no slot
  const char* prefix;
  ValueKind kind;
  const char* const* entries;  // fixed entries, null-ended; null for catalogues
};

// By control number: Combo1 .. Combo19.
const ListLine kListLines[kComboCount] = {
    {0, 0, kNoLine, 0},
    {51, "HOME_TEAM=", kTeam, 0},
    {52, "AWAY_TEAM=", kTeam, 0},
    {53, "HOME_TEAM_KIT=", kKitCode, kKits},
    {54, "AWAY_TEAM_KIT=", kKitCode, kKits},
    {55, "STADIUM=", kStadium, 0},
    {56, "LIGHTING=", kByIndex, kLighting},
    {0, 0, kNoLine, kResolutions},
    {96, "OPTIONS/QUALITY=", kByIndex, kQuality},
    {59, "OPTIONS/CAMERA=", kCameraCode, kCameras},
    {60, "OPTIONS/DIFFICULTY_LEVEL=", kByIndex, kDifficulty},
    {61, "OPTIONS/CAMERA_ZOOM=", kByText, kPercent},
    {62, "OPTIONS/GAME_SPEED=", kByIndex, kSpeed},
    {63, "OPTIONS/CAMERA_HEIGHT=", kByText, kPercent},
    {99, "HALF_SECONDS=", kSeconds, kMinutes},
    {65, "OPTIONS/RADAR=", kByIndex, kRadar},
    {66, "OPTIONS/SHADER_QUALITY=", kByIndex, kQuality},
    {73, "OPTIONS/KEEPER_DIFFICULTY=", kByIndex, kKeeper},
    {0, 0, kNoLine, kLanguages},
    {69, "OPTIONS/PLAYER_MARKER=", kByIndex, kMarker},
};

// Combo16 is the Shader list, and its entry 2 ("High") is the only choice that leaves Check16
// enabled; Check70 switches the two modifier fields.
const int kShaderCombo = 16, kDepthOfFieldCheck = 16, kModifierCheck = 70;

std::string decimal(int v) { return std::to_string(v); }

// Counts entries up to the null end; a null list, as the catalogue lists have, counts 0.
int fixed_length(const char* const* entries) {
  int n = 0;
  while (entries && entries[n]) ++n;
  return n;
}

bool is_combo(int n) { return n >= 1 && n < kComboCount; }

const CheckLine* check_line(int n) {
  for (const CheckLine& line : kCheckLines)
    if (line.n == n) return &line;
  return 0;
}

}  // namespace

// Only values are reset and no rule runs, so every slot stays empty, including the one for the
// ticked Check2, which has no line anyway.
void init_match_state(MatchState& m, const Catalogues* cat) {
  for (int& v : m.c.check) v = kCleared;
  m.c.check[2] = kTicked;  // "Save USER.INI"
  m.c.check16_enabled = true;
  for (int& v : m.c.combo) v = -1;
  m.c.resolution.clear();
  m.c.zmo.clear();
  m.c.hmo.clear();
  m.c.modifiers_enabled = false;
  m.c.tx1.clear();
  m.c.side = kSideHome;
  for (std::string& s : m.OptSlot) s.clear();
  m.cat = cat;
  for (int side = 0; side < 2; ++side) {
    m.logo_due[side] = false;
    m.logo_id[side].clear();
  }
}

// Team and stadium lists take their length from the catalogues, all others from their fixed
// entries; Combo7 gives 10 and Combo18 gives 14.
int combo_length(const MatchState& m, int n) {
  if (!is_combo(n)) return 0;
  switch (kListLines[n].kind) {
    case kTeam: return (int)m.cat->team_names.size();
    case kStadium: return (int)m.cat->stad_names.size();
    default: return fixed_length(kListLines[n].entries);
  }
}

// Catalogue lists have no fixed entries, so any index of Combo1, Combo2 or Combo5 gives null.
const char* combo_entry(int n, int i) {
  if (!is_combo(n) || i < 0 || i >= fixed_length(kListLines[n].entries)) return 0;
  return kListLines[n].entries[i];
}

// Any box value other than kTicked, kIndeterminate included, writes "=0"; for example a ticked
// Check8 gives "OPTIONS/OFFSIDE=1" in slot 8.
void check_changed(MatchState& m, int n) {
  const CheckLine* line = check_line(n);
  if (!line) return;
  m.OptSlot[n] = std::string(line->key) + (m.c.check[n] == kTicked ? "=1" : "=0");
}

void combo_chosen(MatchState& m, int n) {
  if (!is_combo(n)) return;
  const ListLine& line = kListLines[n];
  int index = m.c.combo[n];
  // A -1 or stale index leaves the slot as it was and also skips the Shader step below.
  if (index < 0 || index >= combo_length(m, n)) return;
  // Examples: Combo11 entry 3 gives "OPTIONS/CAMERA_ZOOM=30", Combo3 "Third Kit" gives
  // "HOME_TEAM_KIT=3", Combo9 "Tele" gives "OPTIONS/CAMERA=8", and Combo14 "0.05" gives
  // "HALF_SECONDS=3" in slot 99.
  switch (line.kind) {
    case kByIndex: m.OptSlot[line.slot] = line.prefix + decimal(index); break;
    case kByText: m.OptSlot[line.slot] = std::string(line.prefix) + line.entries[index]; break;
    case kKitCode: m.OptSlot[line.slot] = line.prefix + decimal(kit_code(index)); break;
    case kCameraCode: m.OptSlot[line.slot] = line.prefix + decimal(camera_code(index)); break;
    case kSeconds:
      m.OptSlot[line.slot] = line.prefix + minutes_to_seconds(line.entries[index]);
      break;
    case kTeam: {
      // Combo1 is the home side (0) and Combo2 the away side (1).
      int side = n == 1 ? 0 : 1;
      int found = resolve_name(m.cat->List1, m.cat->team_names[index]);
      // An unresolved name keeps the slot's previous line; the logo step
      // then shows the fallback picture.
      std::string id = found < 0 ? std::string() : catalogue_field(m.cat->List1[found], 1);
      if (found >= 0) m.OptSlot[line.slot] = line.prefix + id;
      m.logo_due[side] = true;
      m.logo_id[side] = id;
      break;
    }
    case kStadium: {
      int found = resolve_name(m.cat->List2, m.cat->stad_names[index]);
      if (found >= 0) m.OptSlot[line.slot] = line.prefix + catalogue_field(m.cat->List2[found], 1);
      break;
    }
    case kNoLine:
      // Combo7's pick becomes the resolution text and fills slot 57; Combo18 only keeps its index.
      if (n == 7) set_resolution(m, line.entries[index]);
      break;
  }
  // This runs after the line is written, whatever the kind. A Shader choice other than High clears
  // Check16 through set_check, which also writes "OPTIONS/DEPTH_OF_FIELD=0".
  if (n == kShaderCombo) {
    m.c.check16_enabled = index == 2;
    if (!m.c.check16_enabled) set_check(m, kDepthOfFieldCheck, kCleared);
  }
}

void resolution_changed(MatchState& m) { m.OptSlot[57] = "RESOLUTION=" + m.c.resolution; }

void modifiers_changed(MatchState& m) {
  m.c.modifiers_enabled = m.c.check[kModifierCheck] == kTicked;
  if (m.c.modifiers_enabled) {
    // The one field value fills both the big and the normal modifier key of its line.
    m.OptSlot[71] = "CAMERA_BIG_ZOOM_MODIFIER=" + m.c.zmo + " CAMERA_ZOOM_MODIFIER=" + m.c.zmo;
    m.OptSlot[72] =
        "CAMERA_BIG_HEIGHT_MODIFIER=" + m.c.hmo + " CAMERA_HEIGHT_MODIFIER=" + m.c.hmo;
  } else {
    // These fixed lines are used whenever Check70 is not ticked; the ZMO and HMO texts are ignored
    // then.
    m.OptSlot[71] = "CAMERA_BIG_ZOOM_MODIFIER=0.15 CAMERA_ZOOM_MODIFIER=0.03";
    m.OptSlot[72] = "CAMERA_BIG_HEIGHT_MODIFIER=0.08 CAMERA_HEIGHT_MODIFIER=0.04";
  }
}

void side_changed(MatchState& m) {
  switch (m.c.side) {
    case kSideHome: m.OptSlot[kSideSlot] = "SIDE_SELECT=-h"; break;
    case kSideAway: m.OptSlot[kSideSlot] = "SIDE_SELECT=-a"; break;
    // No side empties slot 97, so the option text carries only its separating space there.
    default: m.OptSlot[kSideSlot].clear(); break;
  }
}

void set_check(MatchState& m, int n, int value) {
  // Only Check2 to Check70 are accepted; any other number changes nothing.
  if (n < 2 || n >= kCheckCount) return;
  m.c.check[n] = value;
  if (n == kModifierCheck) modifiers_changed(m);
  else check_changed(m, n);
}

bool set_combo(MatchState& m, int n, int index) {
  // Index -1 is accepted and clears the choice without running the rule, so the slot keeps its
  // last line.
  if (!is_combo(n) || index < -1 || index >= combo_length(m, n)) return false;
  m.c.combo[n] = index;
  if (index >= 0) combo_chosen(m, n);
  return true;
}

void set_resolution(MatchState& m, const std::string& text) {
  m.c.resolution = text;
  resolution_changed(m);
}

void set_side(MatchState& m, int side) {
  // Values outside home to away are ignored, which leaves both the side and slot 97 as they were.
  if (side < kSideHome || side > kSideAway) return;
  m.c.side = side;
  side_changed(m);
}

void apply_preset(MatchState& m, Preset preset) {
  // kPresetImage3 gives 1024x768x32 with Audio ticked and Windowed cleared; the other preset gives
  // 640x480x32 with Audio cleared and Windowed ticked. Both go through the usual rules, so slots
  // 57, 3 and 5 change.
  bool big = preset == kPresetImage3;
  set_resolution(m, big ? "1024x768x32" : "640x480x32");
  set_check(m, 3, big ? kTicked : kCleared);  // "Audio"
  set_check(m, 5, big ? kCleared : kTicked);  // "Windowed"
}

std::string assemble_option_text(const MatchState& m) {
  std::string text;
  // Slot 100 is left out. Each slot adds a space first, so an empty slot still adds one character.
  for (int n = 1; n <= kAssembledSlots; ++n) {
    text += ' ';
    text += m.OptSlot[n];
  }
  return text;
}

int kit_code(int index) {
  // Indexed in kKits order; Third Kit maps to 3 and GK Kit to 2.
  static const int codes[] = {0, 1, 3, 2};
  return index >= 0 && index < 4 ? codes[index] : -1;
}

int camera_code(int index) {
  // Ten codes for the ten kCameras entries, in the same order.
  static const int codes[] = {1, 2, 5, 7, 8, 10, 11, 12, 13, 15};
  return index >= 0 && index < 10 ? codes[index] : -1;
}

std::string minutes_to_seconds(const std::string& minutes) {
  // Digits without the point times 60, then the point put back.
  std::string digits;
  size_t fraction = 0;
  bool seen_point = false;
  // Accepts digits and at most one point; any other character, or a second point, gives the empty
  // string.
  for (char ch : minutes) {
    if (ch == '.' && !seen_point) {
      seen_point = true;
    } else if (ch >= '0' && ch <= '9') {
      digits += ch;
      if (seen_point) ++fraction;
    } else {
      return std::string();
    }
  }
  if (digits.empty()) return std::string();
  std::string product;
  int carry = 0;
  // Multiplies the digit string by 60 from the right, with a carry. Tracing "0.05": the digits are
  // "005" with fraction 2; 5*60 = 300 writes 0 and carries 30, 0*60+30 writes 0 and carries 3,
  // 0*60+3 writes 3, giving the product "300".
  for (size_t i = digits.size(); i-- > 0;) {
    int v = (digits[i] - '0') * 60 + carry;
    product.insert(product.begin(), (char)('0' + v % 10));
    carry = v / 10;
  }
  while (carry) {
    product.insert(product.begin(), (char)('0' + carry % 10));
    carry /= 10;
  }
  while (product.size() <= fraction) product.insert(product.begin(), '0');
  std::string whole = product.substr(0, product.size() - fraction);
  std::string part = product.substr(product.size() - fraction);
  while (!part.empty() && part.back() == '0') part.erase(part.size() - 1);
  size_t lead = whole.find_first_not_of('0');
  whole = lead == std::string::npos ? "0" : whole.substr(lead);
  return part.empty() ? whole : whole + "." + part;
}

bool modifier_key_accepted(int ch) {
  // 8 is the backspace character code.
  return (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == 8;
}
