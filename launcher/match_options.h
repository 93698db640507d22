// Match options: the main window's controls as plain values, the option
// slots they fill, and the option text assembled from the slots.
//
// Every control has a change rule that turns its value into one option line
// (KEY=VALUE or SECTION/KEY=VALUE) in its own numbered slot. The rules run
// when the player changes a control and when start-up or a preset sets one,
// so the same code serves the window and a headless run.
#pragma once
#include <string>

#include "catalogues.h"

enum {
  kSlotCount = 100,
  // Slot 99 holds the match length ("Minutes"); it must reach the game, so
  // the option text takes slots 1 to 99. Slot 100 is never filled.
  kAssembledSlots = 99,
  kSideSlot = 97,
  kCheckCount = 71,  // Check2 .. Check70, indexed by control number
  kComboCount = 20,  // Combo1 .. Combo19, indexed by control number
};

// Check box states.
enum { kCleared = 0, kTicked = 1, kIndeterminate = 2 };  // 2 counts as not ticked

// Side choice OT: home, none, away.
enum { kSideHome = 0, kSideNone = 1, kSideAway = 2 };

enum Preset { kPresetImage3, kPresetImage2 };

struct MatchChoices {
  int check[kCheckCount];  // by control number; only boxes that exist matter
  bool check16_enabled;    // "Depth Of Field" is offered only with Shader "High"
  int combo[kComboCount];  // chosen entry by control number; -1 for no choice
  std::string resolution;  // Combo7, an editable list: its text
  std::string zmo, hmo;    // zoom and height modifier fields
  bool modifiers_enabled;  // ZMO and HMO are editable only with Check70 ticked
  std::string tx1;         // the free "CHEAT" text
  int side;                // OT: kSideHome, kSideNone or kSideAway
};

struct MatchState {
  MatchChoices c;
  std::string OptSlot[kSlotCount + 1];  // 1..100; [0] unused
  const Catalogues* cat;                // team and stadium lists; never null
  // A team choice asks the window to fade in that side's logo (0 home,
  // 1 away); logo_id is the resolved team id, "" when the name had none.
  bool logo_due[2];
  std::string logo_id[2];
};

// The controls as laid out: every box cleared except "Save USER.INI", no list
// choice, empty texts, home side; all slots empty.
void init_match_state(MatchState& m, const Catalogues* cat);

// Number of entries of pick list n (catalogue lists included); 0 for a
// control number that is no pick list. Combo7 counts its fixed entries.
int combo_length(const MatchState& m, int n);
// Text of entry i of a fixed pick list (not the catalogue lists), or null.
const char* combo_entry(int n, int i);

// Change rules. Each stores the control's line(s) in its slot; the check
// box and list rules do nothing for controls without a slot.
void check_changed(MatchState& m, int n);
void combo_chosen(MatchState& m, int n);  // needs m.c.combo[n] >= 0
void resolution_changed(MatchState& m);   // Combo7 pick or keystroke
void modifiers_changed(MatchState& m);    // Check70; also run by every SAVE
void side_changed(MatchState& m);         // OT

// Setters as the player or start-up uses them: set the value, then run the
// rule. set_combo refuses an index outside -1 .. length-1 (the list keeps
// its choice) and runs the rule only when an entry is chosen.
void set_check(MatchState& m, int n, int value);
bool set_combo(MatchState& m, int n, int index);
void set_resolution(MatchState& m, const std::string& text);
void set_side(MatchState& m, int side);
void apply_preset(MatchState& m, Preset preset);

// " " + slot text for slots 1 .. kAssembledSlots; an empty slot gives a
// single space, so the text starts with a space.
std::string assemble_option_text(const MatchState& m);

// Game codes of the kit and camera lists, by entry index; -1 out of range.
int kit_code(int index);
int camera_code(int index);
// "Minutes" entry times 60, in its shortest decimal form ("0.05" -> "3").
// Exact decimal arithmetic: a binary double would give 3.0000000000000004.
std::string minutes_to_seconds(const std::string& minutes);

// Key filter of ZMO and HMO: digits, "-", "." and backspace pass.
bool modifier_key_accepted(int ch);
