/*
 * Holds the tuning tool's box state and turns it into configuration text. Each box's change rule
 * puts its ticked or cleared line into the slot with its number, then applies the rules of the
 * boxes that depend on it. restore_tool rebuilds the state from stored values, and tool_write_text
 * joins all slots with the rate mode.
 */
#include "tuning_options.h"

namespace {

struct ToolBox {
  const char* caption;
  int initial;
  const char* ticked;
  const char* cleared;
};

// By box number; Check10 also fills slots 11 to 13 (its rule below).
const ToolBox kBoxes[kToolBoxes + 1] = {
    {"", 0, "", ""},
    {"Stadium Shadow", 1, "RMCONFIG_DATA/PITCH_SHADOW_RENDER=1", "RMCONFIG_DATA/PITCH_SHADOW_RENDER=0"},
    {"Sky Render", 1, "RMCONFIG_DATA/SKY_RENDER=1", "RMCONFIG_DATA/SKY_RENDER=0"},
    // Cleared turns player shadows off: a box whose clearing changed nothing
    // in the files would be no choice at all.
    {"Player Shadow", 1, "RMCONFIG_DATA/PLAYERSHADOW_ENABLED=1", "RMCONFIG_DATA/PLAYERSHADOW_ENABLED=0"},
    {"Player Soft Shadow", 0, "RMCONFIG_DATA/PLAYERSHADOW_USELOWENDSOFTSHADOWS=1",
     "RMCONFIG_DATA/PLAYERSHADOW_USELOWENDSOFTSHADOWS=0"},
    {"No Public Cameramen", 0, "RMCONFIG_DATA/TRACK_RENDER=0", "RMCONFIG_DATA/TRACK_RENDER=1"},
    {"Net motion", 1, "RMCONFIG_DATA/DISABLE_NET_PHYSICS=0", "RMCONFIG_DATA/DISABLE_NET_PHYSICS=1"},
    {"Crowd Render", 0, "RMCONFIG_DATA/CROWD_RENDER=1", "RMCONFIG_DATA/CROWD_RENDER=0"},
    {"Crowd Animation", 0, "RMCONFIG_DATA/CROWD_ANIMATION=1", "RMCONFIG_DATA/CROWD_ANIMATION=0"},
    {"Disable Rain", 0, "RMCONFIG_DATA/RMRAIN_ENABLED=0", "RMCONFIG_DATA/RMRAIN_ENABLED=1"},
    {"Depth Of Field", 0, "DISABLE_DOF=0", "DISABLE_DOF=1"},
};

// By box number: the text parsed for a box whose key is absent from the stored values.
const char* const kDefaults[kToolBoxes + 1] = {"", "1", "1", "1", "0", "0", "1", "1", "0", "0", "0"};

std::string key_of(int n) { return "c" + std::to_string(n); }

}  // namespace

const char* tool_caption(int n) { return n >= 1 && n <= kToolBoxes ? kBoxes[n].caption : ""; }

void init_tool_state(ToolState& t) {
  for (int n = 0; n <= kToolBoxes; ++n) {
    t.check[n] = kBoxes[n].initial;
    t.enabled[n] = n != 4;  // "Player Soft Shadow" starts greyed
  }
  for (std::string& s : t.CfgSlot) s.clear();
  t.Tr.clear();
}

void tool_check_changed(ToolState& t, int n) {
  if (n < 1 || n > kToolBoxes) return;
  // Only 1 counts as ticked, so a box at 2 writes its cleared line.
  bool on = t.check[n] == 1;
  t.CfgSlot[n] = on ? kBoxes[n].ticked : kBoxes[n].cleared;
  switch (n) {
    // Box 3 enables or greys box 4, always clears it, and then runs box 4's rule so that slot 4
    // holds its cleared line.
    case 3:
      t.enabled[4] = on;
      t.check[4] = 0;
      tool_check_changed(t, 4);
      break;
    // Box 7 enables or greys box 8 but clears it only when box 7 is off; a ticked box 8 stays
    // ticked while box 7 is ticked.
    case 7:
      t.enabled[8] = on;
      if (!on) {
        t.check[8] = 0;
        tool_check_changed(t, 8);
      }
      break;
    case 10:
      t.CfgSlot[11] = on ? "IGNORE_DOF_DISABLE=0" : "IGNORE_DOF_DISABLE=1";
      t.CfgSlot[12] = "DISABLE_POSTFX=0";
      t.CfgSlot[13] = "IGNORE_POSTFX_DISABLE=0";
      break;
  }
}

void tool_set_check(ToolState& t, int n, int value) {
  if (n < 1 || n > kToolBoxes || value < 0 || value > 2) return;
  // A greyed box can still be set to 0 or 2; only a tick is refused.
  if (!t.enabled[n] && value == 1) return;
  t.check[n] = value;
  tool_check_changed(t, n);
}

void restore_tool(ToolState& t, const SettingsValues& stored) {
  init_tool_state(t);
  t.Tr = "2";
  for (int n = 1; n <= kToolBoxes; ++n) {
    const std::string* text = find_setting(stored, key_of(n));
    int v;
    // Text that does not parse, or is outside 0 to 2, keeps the value init_tool_state gave the
    // box, whether the text was stored or is the default.
    if (parse_setting_int(text ? *text : std::string(kDefaults[n]), &v) && v >= 0 && v <= 2)
      t.check[n] = v;
  }
  if (const std::string* tr = find_setting(stored, "tr")) t.Tr = *tr;
  // The rules run only after every box is read, in order 1 to 10, so box 7's rule clears box 8
  // whenever box 7 came back off.
  for (int n = 1; n <= kToolBoxes; ++n) tool_check_changed(t, n);
}

SettingsValues tool_settings(const ToolState& t) {
  SettingsValues v;
  for (int n = 1; n <= kToolBoxes; ++n) v.push_back(std::make_pair(key_of(n), std::to_string(t.check[n])));
  v.push_back(std::make_pair(std::string("tr"), t.Tr));
  return v;
}

std::string tool_write_text(const ToolState& t) {
  std::string text;
  // Each slot adds a blank even when empty. With only slot 1 set to "A", the text is " A" followed
  // by 99 blanks, and the result adds one more blank in front.
  for (int n = 1; n <= kCfgSlotCount; ++n) text += " " + t.CfgSlot[n];
  return " " + text + " RENDER_RATE_MODE=" + t.Tr;
}

void tool_target_files(const std::string& LP, std::string out[3]) {
  static const char* const kNames[3] = {"cfg_pc_h.ini", "cfg_pc_m.ini", "cfg_pc_l.ini"};
  // LP is joined without a separator, so it must end in one.
  for (int i = 0; i < 3; ++i) out[i] = LP + "data\\cmn\\" + kNames[i];
}
