// The per-user settings store: text values by application, section and key.
//
// The main window keeps its choices in section "PTW" of application "PTWK"
// (the tuning tool uses "TT"). Check boxes are stored as "0", "1" or "2",
// lists as their index ("-1" for no choice), text fields as their text.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "match_options.h"

extern const char kSettingsApp[];      // "PTWK"
extern const char kMainSection[];      // "PTW"
extern const char kToolSection[];      // "TT"

// Key and text, as read from or written to one section.
typedef std::vector<std::pair<std::string, std::string> > SettingsValues;

// Every key of section "PTW" with the current control values, in the order
// the keys are listed (stored-only keys included).
SettingsValues main_window_settings(const MatchChoices& c);

// At start-up: sets every restored control from the stored values
// (absent keys take their defaults) and runs the change rules in their
// order, then sets slot 97 and TX1. A value that is no integer or out of its
// control's range leaves that control as laid out. The pick lists must
// already be filled.
void restore_main_window(MatchState& m, const SettingsValues& stored);

// The stored text of key, or null. Names match without regard to case, as
// the store itself matches them; any other character must be equal.
const std::string* find_setting(const SettingsValues& stored, const std::string& key);

// Whole-number text: optional blanks, optional sign, digits, optional blanks.
bool parse_setting_int(const std::string& text, int* value);

// The registry of the current user: HKCU\Software\PTWK\<section>, REG_SZ
// values. load_settings gives the section's text values (none when absent).
SettingsValues load_settings(const char* section);
bool store_settings(const char* section, const SettingsValues& values);
