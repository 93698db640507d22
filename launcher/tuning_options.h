// The tuning tool's logic: its ten boxes, the configuration slots they fill,
// their dependencies and the write text for the game's three PC
// configuration files. No window needed.
#pragma once
#include <string>

#include "settings_store.h"

enum { kToolBoxes = 10, kCfgSlotCount = 100 };

struct ToolState {
  int check[kToolBoxes + 1];      // Check1 .. Check10; [0] unused
  bool enabled[kToolBoxes + 1];   // false: greyed out, the player cannot tick it
  std::string CfgSlot[kCfgSlotCount + 1];  // 1..100; [0] unused
  std::string Tr;                 // "Render Rate Mode"
};

// Captions of Check1 .. Check10 by number.
const char* tool_caption(int n);

// The boxes as laid out, all slots empty.
void init_tool_state(ToolState& t);
// Change rule of box n: its line(s), then its dependants.
void tool_check_changed(ToolState& t, int n);
// The player (or restore) sets box n; a greyed box refuses a tick.
void tool_set_check(ToolState& t, int n, int value);

// Opening: c1..c10 and tr from the stored values (absent keys take their
// defaults; a value other than 0, 1 or 2 leaves the box as laid out), then
// the change rules of Check1 to Check10 in order.
void restore_tool(ToolState& t, const SettingsValues& stored);
SettingsValues tool_settings(const ToolState& t);

// " " + CfgSlot(1..100) joined, then " RENDER_RATE_MODE=" + Tr.
std::string tool_write_text(const ToolState& t);

// The three target files under LP, in writing order.
void tool_target_files(const std::string& LP, std::string out[3]);
