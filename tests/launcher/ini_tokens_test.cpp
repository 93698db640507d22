// Cutting a write text into INI entries.
#include "ini_writer.h"

#include <gtest/gtest.h>

static std::string show(const std::vector<IniEntry>& entries) {
  std::string s;
  for (const IniEntry& e : entries) s += "[" + e.section + "]" + e.key + "=" + e.value + ";";
  return s;
}

TEST(IniTokens, Cases) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"AUDIO=1", "[]AUDIO=1;"},
      {"OPTIONS/CAMERA=7", "[OPTIONS]CAMERA=7;"},
      {"A=b=c", "[]A=b;"},           // the value ends at a second "="
      {"S/K=v=w", "[S]K=v;"},
      {"/KEY=1", "[]KEY=1;"},        // empty section name: the nameless section
      {"A/B/C=1", ""},               // rest is "B", which has no "=": nothing
      {"bare", ""},                  // no "=": nothing, and no key removed
      {"A/", ""},                    // nothing after "/": plain form, no "="
      {"A//B=1", "[]A//B=1;"},       // empty rest: plain form
      {"K=", "[]K=;"},               // an empty value is still a value
      {"", ""},
      {"  A=1   B/C=2 ", "[]A=1;[B]C=2;"},  // runs of spaces give empty tokens
      {"CAMERA_BIG_ZOOM_MODIFIER= CAMERA_ZOOM_MODIFIER=",
       "[]CAMERA_BIG_ZOOM_MODIFIER=;[]CAMERA_ZOOM_MODIFIER=;"},
      {"X=1\tY=2", "[]X=1\tY;"},     // only spaces cut; a tab is text
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, show(cut_ini_entries(c.text))) << c.text;
}
