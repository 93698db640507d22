// Option slots, change rules, restore order and the option text.
#include <gtest/gtest.h>

#include "match_options.h"
#include "settings_store.h"

namespace {

struct Fixture {
  Catalogues cat;
  MatchState m;
  // Each catalogue line is "name,code". The default teams sort to Arsenal (1), Real (243), Zeta FC
  // (77), and the stadiums to Anfield (3), Wembley (5), so pick index 0 is always the
  // alphabetically first entry.
  explicit Fixture(const std::string& teams = "Zeta FC,77\r\nArsenal,1\r\nReal,243\r\n",
                   const std::string& stads = "Wembley,5\r\nAnfield,3\r\n") {
    parse_catalogue(teams.data(), teams.size(), cat.List1);
    parse_catalogue(stads.data(), stads.size(), cat.List2);
    // The catalogues are parsed and their pick lists filled before init_match_state is handed the
    // address of cat. Because cat and m live in the same Fixture, that address stays valid as long
    // as the fixture exists.
    fill_pick_lists(cat);
    init_match_state(m, &cat);
  }
};

// Every non-empty slot as "n:text", ascending.
std::vector<std::string> filled_slots(const MatchState& m) {
  std::vector<std::string> out;
  // Slot 0 is skipped and kSlotCount itself is included, so OptSlot needs at least kSlotCount + 1
  // entries.
  for (int n = 1; n <= kSlotCount; ++n)
    if (!m.OptSlot[n].empty()) out.push_back(std::to_string(n) + ":" + m.OptSlot[n]);
  return out;
}

}  // namespace

TEST(Restore, FirstRunFillsEverySlot) {
  Fixture f;
  // With an empty settings set, each control takes its first-run default. Slots with no option
  // line, such as 20, 23 and 30 to 50, stay empty.
  restore_main_window(f.m, SettingsValues());
  std::vector<std::string> expected = {
      "3:AUDIO=1",
      "4:VIDEO=1",
      "5:WINDOWED=0",
      "6:SPEECH=1",
      "7:DISABLE_NIS=0",
      "8:OPTIONS/OFFSIDE=1",
      "9:OPTIONS/INJURIES=0",
      "10:OPTIONS/BOOKINGS=1",
      "11:GUI/SKIP_TITLE=0",
      "12:OPTIONS/TIMEDISPLAY=1",
      "13:OPTIONS/POSTFX_IN_GAMEPLAY=1",
      "14:OPTIONS/HOME_PLAYER_NAMEBAR=1",
      "15:OPTIONS/AWAY_PLAYER_NAMEBAR=1",
      "16:OPTIONS/DEPTH_OF_FIELD=0",
      "17:PERFECT_GOALIE=1",
      "18:NO_SECOND_YELLOW=0",
      "19:NO_IMMEDIATE_RED_CARDS=0",
      "21:OPTIONS/WIDESCREEN=0",
      "22:ALLOW_DEBUG_FREE_CAM=0",
      "25:NO_EXTRA_TIME=0",
      "26:NEVERENDING_GAME=0",
      "28:OPTIONS/FINGRASS=1",
      "29:DEBUG_SHOOTOUT=0",
      "51:HOME_TEAM=1",
      "52:AWAY_TEAM=1",
      "53:HOME_TEAM_KIT=0",
      "54:AWAY_TEAM_KIT=0",
      "55:STADIUM=3",
      "56:LIGHTING=0",
      "57:RESOLUTION=1024x768x32",
      "59:OPTIONS/CAMERA=8",
      "60:OPTIONS/DIFFICULTY_LEVEL=4",
      "61:OPTIONS/CAMERA_ZOOM=0",
      "62:OPTIONS/GAME_SPEED=0",
      "63:OPTIONS/CAMERA_HEIGHT=0",
      "65:OPTIONS/RADAR=0",
      "66:OPTIONS/SHADER_QUALITY=2",
      "69:OPTIONS/PLAYER_MARKER=0",
      "71:CAMERA_BIG_ZOOM_MODIFIER=0.15 CAMERA_ZOOM_MODIFIER=0.03",
      "72:CAMERA_BIG_HEIGHT_MODIFIER=0.08 CAMERA_HEIGHT_MODIFIER=0.04",
      "73:OPTIONS/KEEPER_DIFFICULTY=4",
      "96:OPTIONS/QUALITY=2",
      "97:SIDE_SELECT=-h",
      "99:HALF_SECONDS=240",
  };
  // STADIUM=3 is Anfield's code and HOME_TEAM=1 is Arsenal's, both from index 0 of the sorted pick
  // lists. Slots 71 and 72 hold fixed modifier values because box 70 starts unticked.
  EXPECT_EQ(expected, filled_slots(f.m));

  const MatchChoices& c = f.m.c;
  EXPECT_EQ(kTicked, c.check[2]);
  // Box 18 starts indeterminate, yet slot 18 reads NO_SECOND_YELLOW=0, since any state other than
  // ticked writes 0.
  EXPECT_EQ(kIndeterminate, c.check[18]);
  EXPECT_EQ("0.5", c.zmo);
  EXPECT_EQ("0.5", c.hmo);
  EXPECT_EQ(4, c.combo[9]);  // "Tele"
  EXPECT_EQ(0, c.combo[1]);  // alphabetically first team
  EXPECT_TRUE(f.m.logo_due[0] && f.m.logo_due[1]);
  EXPECT_EQ("1", f.m.logo_id[0]);
}

TEST(Restore, StoredValuesAreRestoredAndStoredAgainUnchanged) {
  Fixture f;
  SettingsValues stored = {
      {"c3", "0"},  {"c70", "1"},  {"c71", "-1.25"}, {"c72", ".5"},   {"cb1", "2"},
      {"cb2", "1"}, {"cb7", "800x600x32 "}, {"cb9", "9"}, {"cb14", "0"}, {"YC", "WINDOWED=1 A=2"},
      {"c29", "1"}, {"c20", "1"},  {"cb18", "3"},
  };
  // Keys "c<n>" hold check boxes, "cb<n>" hold list indexes, "c71" and "c72" hold the modifier
  // fields, and "YC" holds the free text.
  restore_main_window(f.m, stored);
  EXPECT_EQ("AUDIO=0", f.m.OptSlot[3]);
  // cb1=2 picks index 2 of Arsenal, Real, Zeta FC, so the line carries Zeta FC's code 77 rather
  // than the stored index.
  EXPECT_EQ("HOME_TEAM=77", f.m.OptSlot[51]);  // "Zeta FC", third alphabetically
  EXPECT_EQ("AWAY_TEAM=243", f.m.OptSlot[52]);
  EXPECT_EQ("RESOLUTION=800x600x32 ", f.m.OptSlot[57]);  // typed text taken unchanged
  // cb9=9 is the last camera pick and maps to code 15; cb14=0 maps to 3 seconds.
  EXPECT_EQ("OPTIONS/CAMERA=15", f.m.OptSlot[59]);
  EXPECT_EQ("HALF_SECONDS=3", f.m.OptSlot[99]);
  EXPECT_EQ("WINDOWED=1 A=2", f.m.c.tx1);
  // The modifier slots follow the fields at the next SAVE.
  modifiers_changed(f.m);
  // Box 70 was stored ticked, so each field value is written to both the big and the plain
  // modifier of its line.
  EXPECT_EQ("CAMERA_BIG_ZOOM_MODIFIER=-1.25 CAMERA_ZOOM_MODIFIER=-1.25", f.m.OptSlot[71]);
  EXPECT_EQ("CAMERA_BIG_HEIGHT_MODIFIER=.5 CAMERA_HEIGHT_MODIFIER=.5", f.m.OptSlot[72]);
  // "Penalty MODE", "Use Language" and the language list are stored only.
  EXPECT_EQ(kCleared, f.m.c.check[29]);
  EXPECT_EQ("DEBUG_SHOOTOUT=0", f.m.OptSlot[29]);
  EXPECT_EQ(-1, f.m.c.combo[18]);

  SettingsValues again = main_window_settings(f.m.c);
  auto value = [&](const char* key) {
    for (auto& kv : again)
      if (kv.first == key) return kv.second;
    return std::string("<absent>");
  };
  EXPECT_EQ("-1.25", value("c71"));
  EXPECT_EQ(".5", value("c72"));
  EXPECT_EQ("800x600x32 ", value("cb7"));
  EXPECT_EQ("2", value("cb1"));
  // c29 is written back in its restored, cleared state, not as the stored 1. Likewise cb18 goes
  // back as -1.
  EXPECT_EQ("0", value("c29"));
  EXPECT_EQ("-1", value("cb18"));
  EXPECT_EQ("WINDOWED=1 A=2", value("YC"));
  EXPECT_EQ(48u, again.size());  // 26 boxes, c71, c72, cb1..cb19, YC
}

TEST(Restore, BadValuesLeaveTheControlAsLaidOut) {
  struct Case {
    const char* key;
    const char* value;
    int slot;
    const char* expected_slot;  // "" : the slot stays empty
  } cases[] = {
      {"c3", "3", 3, "AUDIO=0"},     // out of range: box stays cleared
      {"c3", "-1", 3, "AUDIO=0"},
      {"c3", "yes", 3, "AUDIO=0"},
      {"c3", "", 3, "AUDIO=0"},
      {"c3", "1.5", 3, "AUDIO=0"},
      {"c3", " 1 ", 3, "AUDIO=1"},   // blanks around a number are fine
      {"c18", "1", 18, "NO_SECOND_YELLOW=1"},
      {"cb1", "3", 51, ""},          // three teams: index 3 is beyond the end
      {"cb1", "7", 51, ""},
      {"cb1", "-1", 51, ""},         // -1: no choice, no line
      {"cb1", "-2", 51, ""},
      {"cb1", "x", 51, ""},
      {"cb5", "2", 55, ""},
      {"cb3", "4", 53, ""},
      {"cb14", "8", 99, ""},
      {"cb14", "99999999999", 99, ""},
      {"cb9", "10", 59, ""},
  };
  // Each case gets a fresh fixture, so one bad value never carries into the next.
  for (const Case& c : cases) {
    Fixture f;
    // Once any value is stored, first-run defaults do not apply. So c3=3 gives AUDIO=0 rather than
    // the first-run AUDIO=1, and a bad cb1 leaves slot 51 empty instead of HOME_TEAM=1.
    restore_main_window(f.m, SettingsValues{{c.key, c.value}});
    EXPECT_EQ(c.expected_slot, f.m.OptSlot[c.slot]) << c.key << "=" << c.value;
  }
  Fixture f;
  // An unusable value for a box laid out ticked keeps it ticked.
  restore_main_window(f.m, SettingsValues{{"c2", "9"}});
  EXPECT_EQ(kTicked, f.m.c.check[2]);  // "Save USER.INI" is laid out ticked
}

TEST(Restore, EmptyCatalogueGivesNoTeamOrStadiumLine) {
  Fixture f("", "");
  restore_main_window(f.m, SettingsValues());
  EXPECT_EQ("", f.m.OptSlot[51]);
  EXPECT_EQ("", f.m.OptSlot[52]);
  EXPECT_EQ("", f.m.OptSlot[55]);
  // With no teams, the team list has no choice (-1), so no team or stadium line is written.
  EXPECT_EQ(-1, f.m.c.combo[1]);
}

TEST(ListCodes, KitsCamerasAndMinutes) {
  struct Case {
    int combo, index;
    const char* line;
  } cases[] = {
      {3, 0, "HOME_TEAM_KIT=0"},       {3, 1, "HOME_TEAM_KIT=1"},
      {3, 2, "HOME_TEAM_KIT=3"},       {3, 3, "HOME_TEAM_KIT=2"},
      {4, 2, "AWAY_TEAM_KIT=3"},       {4, 3, "AWAY_TEAM_KIT=2"},
      {9, 0, "OPTIONS/CAMERA=1"},      {9, 1, "OPTIONS/CAMERA=2"},
      {9, 2, "OPTIONS/CAMERA=5"},      {9, 3, "OPTIONS/CAMERA=7"},
      {9, 4, "OPTIONS/CAMERA=8"},      {9, 5, "OPTIONS/CAMERA=10"},
      {9, 6, "OPTIONS/CAMERA=11"},     {9, 7, "OPTIONS/CAMERA=12"},
      {9, 8, "OPTIONS/CAMERA=13"},     {9, 9, "OPTIONS/CAMERA=15"},
      {14, 0, "HALF_SECONDS=3"},       {14, 1, "HALF_SECONDS=120"},
      {14, 2, "HALF_SECONDS=240"},     {14, 3, "HALF_SECONDS=360"},
      {14, 4, "HALF_SECONDS=480"},     {14, 5, "HALF_SECONDS=600"},
      {14, 6, "HALF_SECONDS=2700"},    {14, 7, "HALF_SECONDS=5400"},
      {6, 2, "LIGHTING=2"},            {8, 0, "OPTIONS/QUALITY=0"},
      {10, 5, "OPTIONS/DIFFICULTY_LEVEL=5"}, {11, 10, "OPTIONS/CAMERA_ZOOM=100"},
      {13, 3, "OPTIONS/CAMERA_HEIGHT=30"},   {12, 3, "OPTIONS/GAME_SPEED=3"},
      {15, 1, "OPTIONS/RADAR=1"},      {17, 4, "OPTIONS/KEEPER_DIFFICULTY=4"},
      {19, 2, "OPTIONS/PLAYER_MARKER=2"},
  };
  // Maps a list number to its slot. Entries 0 and 18 are 0 because there is no list 0 and the
  // language list (18) writes no line. Lists 8, 14 and 17 go to slots 96, 99 and 73.
  static const int slot_of[] = {0, 51, 52, 53, 54, 55, 56, 57, 96, 59, 60,
                                61, 62, 63, 99, 65, 66, 73, 0, 69};
  for (const Case& c : cases) {
    Fixture f;
    // set_combo returns true only when it accepts the index; all indexes here are in range.
    ASSERT_TRUE(set_combo(f.m, c.combo, c.index));
    // Codes need not equal indexes: kit indexes 2 and 3 swap to codes 3 and 2, and the camera
    // picks 0 to 9 map to 1, 2, 5, 7, 8, 10, 11, 12, 13, 15.
    EXPECT_EQ(c.line, f.m.OptSlot[slot_of[c.combo]]) << "Combo" << c.combo << " " << c.index;
  }
}

TEST(ListCodes, MinutesInSecondsUseExactDecimals) {
  struct Case {
    const char* minutes;
    const char* seconds;
  } cases[] = {{"0.05", "3"}, {"2", "120"}, {"90", "5400"}, {"0.5", "30"},
               {"0.01", "0.6"}, {"1.25", "75"}, {"", ""},   {"x", ""}};
  // Minutes are multiplied by 60 in exact decimals, e.g. 0.01 gives 0.6 and 1.25 gives 75. Empty
  // or non-numeric input gives an empty string.
  for (const Case& c : cases) EXPECT_EQ(c.seconds, minutes_to_seconds(c.minutes)) << c.minutes;
}

TEST(Rules, ShaderDecidesDepthOfField) {
  Fixture f;
  // Shader index 2 is "High", the only pick under which the depth-of-field box is available and
  // its tick is written as 1.
  set_combo(f.m, 16, 2);
  set_check(f.m, 16, kTicked);
  EXPECT_EQ("OPTIONS/DEPTH_OF_FIELD=1", f.m.OptSlot[16]);
  set_combo(f.m, 16, 0);  // "Low" clears and greys the box
  EXPECT_FALSE(f.m.c.check16_enabled);
  EXPECT_EQ(kCleared, f.m.c.check[16]);
  EXPECT_EQ("OPTIONS/DEPTH_OF_FIELD=0", f.m.OptSlot[16]);
  EXPECT_EQ("OPTIONS/SHADER_QUALITY=0", f.m.OptSlot[66]);
  set_combo(f.m, 16, 2);
  EXPECT_TRUE(f.m.c.check16_enabled);
  EXPECT_EQ(kCleared, f.m.c.check[16]);  // made available, not ticked again

  Fixture g;  // a restored tick survives only with "High"
  // cb16=1 is not "High", so the stored tick on c16 is dropped and the line writes 0.
  restore_main_window(g.m, SettingsValues{{"c16", "1"}, {"cb16", "1"}});
  EXPECT_EQ("OPTIONS/DEPTH_OF_FIELD=0", g.m.OptSlot[16]);
  Fixture h;
  // With no cb16 stored, the tick on c16 is kept.
  restore_main_window(h.m, SettingsValues{{"c16", "1"}});
  EXPECT_EQ("OPTIONS/DEPTH_OF_FIELD=1", h.m.OptSlot[16]);
}

TEST(Rules, CheckBoxStates) {
  Fixture f;
  struct Case {
    int n, value;
    const char* line;
  } cases[] = {{3, 1, "AUDIO=1"}, {3, 0, "AUDIO=0"}, {3, 2, "AUDIO=0"},
               {11, 1, "GUI/SKIP_TITLE=1"}, {29, 1, "DEBUG_SHOOTOUT=1"},
               {28, 2, "OPTIONS/FINGRASS=0"}, {22, 1, "ALLOW_DEBUG_FREE_CAM=1"}};
  // One fixture serves every case; each set_check rewrites only the slot of its own box. Value 2
  // (indeterminate) writes 0, like a cleared box.
  for (const Case& c : cases) {
    set_check(f.m, c.n, c.value);
    EXPECT_EQ(c.line, f.m.OptSlot[c.n]);
  }
  set_check(f.m, 2, kCleared);  // "Save USER.INI" has no line
  set_check(f.m, 20, kTicked);  // nor has "Use Language"
  EXPECT_EQ("", f.m.OptSlot[2]);
  EXPECT_EQ("", f.m.OptSlot[20]);
}

TEST(Rules, CameraModifiers) {
  Fixture f;
  f.m.c.zmo = "";
  f.m.c.hmo = "0.2";
  // Ticking box 70 enables the fields and copies their text verbatim into slots 71 and 72, so an
  // empty field gives "=" with no value.
  set_check(f.m, 70, kTicked);
  EXPECT_TRUE(f.m.c.modifiers_enabled);
  EXPECT_EQ("CAMERA_BIG_ZOOM_MODIFIER= CAMERA_ZOOM_MODIFIER=", f.m.OptSlot[71]);
  EXPECT_EQ("CAMERA_BIG_HEIGHT_MODIFIER=0.2 CAMERA_HEIGHT_MODIFIER=0.2", f.m.OptSlot[72]);
  // Leaving the ticked state disables the fields and puts back the fixed defaults 0.15 and 0.03.
  set_check(f.m, 70, kIndeterminate);
  EXPECT_FALSE(f.m.c.modifiers_enabled);
  EXPECT_EQ("CAMERA_BIG_ZOOM_MODIFIER=0.15 CAMERA_ZOOM_MODIFIER=0.03", f.m.OptSlot[71]);

  const char accepted[] = "0123456789-.\b";
  for (const char* p = accepted; *p; ++p) EXPECT_TRUE(modifier_key_accepted(*p)) << *p;
  // Plus, comma, space and the letter e are refused, so a field can never hold an exponent or a
  // second sign form.
  const char dropped[] = "aZ+ ,e\r/";
  for (const char* p = dropped; *p; ++p) EXPECT_FALSE(modifier_key_accepted(*p)) << *p;
}

TEST(Rules, PresetsSideAndTeams) {
  Fixture f;
  // A preset sets several slots at once: image 2 gives 640x480 windowed without audio, and image 3
  // goes back to the first-run values.
  apply_preset(f.m, kPresetImage2);
  EXPECT_EQ("RESOLUTION=640x480x32", f.m.OptSlot[57]);
  EXPECT_EQ("AUDIO=0", f.m.OptSlot[3]);
  EXPECT_EQ("WINDOWED=1", f.m.OptSlot[5]);
  apply_preset(f.m, kPresetImage3);
  EXPECT_EQ("RESOLUTION=1024x768x32", f.m.OptSlot[57]);
  EXPECT_EQ("AUDIO=1", f.m.OptSlot[3]);
  EXPECT_EQ("WINDOWED=0", f.m.OptSlot[5]);

  set_side(f.m, kSideAway);
  EXPECT_EQ("SIDE_SELECT=-a", f.m.OptSlot[97]);
  // kSideNone empties slot 97 rather than writing an empty SIDE_SELECT value.
  set_side(f.m, kSideNone);
  EXPECT_EQ("", f.m.OptSlot[97]);
  set_side(f.m, kSideHome);
  EXPECT_EQ("SIDE_SELECT=-h", f.m.OptSlot[97]);

  set_combo(f.m, 7, 4);  // a pick in the resolution list
  EXPECT_EQ("RESOLUTION=1280x1024x32", f.m.OptSlot[57]);
  // A pick from the resolution list is also copied into the typed resolution text.
  EXPECT_EQ("1280x1024x32", f.m.c.resolution);

  // Index 3 lies beyond the three teams, so the call returns false and slot 51 keeps its line.
  EXPECT_FALSE(set_combo(f.m, 1, 3));  // refused: the list keeps its choice
  set_combo(f.m, 1, 1);
  EXPECT_EQ("HOME_TEAM=243", f.m.OptSlot[51]);
  // Choosing a team also updates the logo id with that team's code.
  EXPECT_EQ("243", f.m.logo_id[0]);
}

TEST(Rules, UnresolvedTeamKeepsItsLineAndAsksForTheFallbackLogo) {
  // "Beta" has no comma and so no code.
  Fixture f("Alpha,1\r\nBeta\r\n");  // "Beta" has no comma
  set_combo(f.m, 2, 0);
  EXPECT_EQ("AWAY_TEAM=1", f.m.OptSlot[52]);
  // The flag is cleared here so the next call is seen to set it again.
  f.m.logo_due[1] = false;
  set_combo(f.m, 2, 1);
  // Picking the code-less team leaves the previous code in slot 52 while still asking for a logo,
  // with an empty id.
  EXPECT_EQ("AWAY_TEAM=1", f.m.OptSlot[52]);
  EXPECT_TRUE(f.m.logo_due[1]);
  EXPECT_EQ("", f.m.logo_id[1]);
}

TEST(OptionText, TakesSlotsOneTo99) {
  Fixture f;
  f.m.OptSlot[3] = "AUDIO=1";
  f.m.OptSlot[5] = "WINDOWED=0";
  f.m.OptSlot[99] = "HALF_SECONDS=240";
  f.m.OptSlot[100] = "NEVER=1";
  std::string text = assemble_option_text(f.m);
  // Slots 1 to 99 are each written as a space followed by their text, so empty slots 1, 2 and 4
  // leave single spaces around AUDIO=1.
  EXPECT_EQ(0u, text.find("   AUDIO=1  WINDOWED=0 "));
  // Slots 6 to 98 are empty, giving 93 spaces before slot 99's " HALF_SECONDS=240", 110 characters
  // in all.
  EXPECT_EQ(std::string(93, ' ') + " HALF_SECONDS=240", text.substr(text.size() - 110));
  EXPECT_EQ(std::string::npos, text.find("NEVER"));
  // 99 separating spaces plus the lengths of the three option texts give 132; slot 100 is never
  // read.
  EXPECT_EQ(99u + 7 + 10 + 16, text.size());
}
