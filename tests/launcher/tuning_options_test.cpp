// The tuning tool: restore, box dependencies and the write text.
#include <gtest/gtest.h>

#include "ini_writer.h"
#include "tuning_options.h"

namespace {

// The entries the writer would put into each of the three files.
std::vector<std::string> entries(const ToolState& t) {
  std::vector<std::string> out;
  for (const IniEntry& e : cut_ini_entries(tool_write_text(t)))
    out.push_back((e.section.empty() ? "" : e.section + "/") + e.key + "=" + e.value);
  return out;
}

bool has(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& x : v)
    if (x == s) return true;
  return false;
}

TEST(TuningTool, FirstOpenWritesTheDefaults) {
  ToolState t;
  restore_tool(t, SettingsValues());
  EXPECT_EQ((std::vector<std::string>{
                "RMCONFIG_DATA/PITCH_SHADOW_RENDER=1", "RMCONFIG_DATA/SKY_RENDER=1",
                "RMCONFIG_DATA/PLAYERSHADOW_ENABLED=1",
                "RMCONFIG_DATA/PLAYERSHADOW_USELOWENDSOFTSHADOWS=0", "RMCONFIG_DATA/TRACK_RENDER=1",
                "RMCONFIG_DATA/DISABLE_NET_PHYSICS=0", "RMCONFIG_DATA/CROWD_RENDER=1",
                "RMCONFIG_DATA/CROWD_ANIMATION=0", "RMCONFIG_DATA/RMRAIN_ENABLED=1", "DISABLE_DOF=1",
                "IGNORE_DOF_DISABLE=1", "DISABLE_POSTFX=0", "IGNORE_POSTFX_DISABLE=0",
                "RENDER_RATE_MODE=2"}),
            entries(t));
  EXPECT_TRUE(t.enabled[4]);
  EXPECT_TRUE(t.enabled[8]);
}

TEST(TuningTool, RestoreKeepsSoftShadowClearedAndRefusesBadValues) {
  ToolState t;
  restore_tool(t, {{"c4", "1"}, {"c7", "0"}, {"c8", "1"}, {"c1", "x"}, {"c2", "3"}, {"tr", "5"}});
  EXPECT_EQ(0, t.check[4]);  // Player Shadow's rule clears it at every opening
  EXPECT_EQ(0, t.check[8]);  // no crowd, no crowd animation
  EXPECT_FALSE(t.enabled[8]);
  EXPECT_EQ(1, t.check[1]);  // not a number: as laid out
  EXPECT_EQ(1, t.check[2]);  // out of range: as laid out
  EXPECT_TRUE(has(entries(t), "RENDER_RATE_MODE=5"));
}

TEST(TuningTool, Dependencies) {
  ToolState t;
  restore_tool(t, SettingsValues());
  tool_set_check(t, 4, 1);
  EXPECT_TRUE(has(entries(t), "RMCONFIG_DATA/PLAYERSHADOW_USELOWENDSOFTSHADOWS=1"));

  // A cleared Player Shadow turns the shadows off and greys Soft Shadow.
  tool_set_check(t, 3, 0);
  EXPECT_TRUE(has(entries(t), "RMCONFIG_DATA/PLAYERSHADOW_ENABLED=0"));
  EXPECT_TRUE(has(entries(t), "RMCONFIG_DATA/PLAYERSHADOW_USELOWENDSOFTSHADOWS=0"));
  EXPECT_FALSE(t.enabled[4]);
  tool_set_check(t, 4, 1);
  EXPECT_EQ(0, t.check[4]);

  tool_set_check(t, 8, 1);
  tool_set_check(t, 7, 0);
  EXPECT_TRUE(has(entries(t), "RMCONFIG_DATA/CROWD_ANIMATION=0"));
  tool_set_check(t, 8, 1);
  EXPECT_EQ(0, t.check[8]);
  tool_set_check(t, 7, 1);
  tool_set_check(t, 8, 1);
  EXPECT_TRUE(has(entries(t), "RMCONFIG_DATA/CROWD_ANIMATION=1"));

  tool_set_check(t, 10, 1);
  for (const char* line : {"DISABLE_DOF=0", "IGNORE_DOF_DISABLE=0", "DISABLE_POSTFX=0",
                           "IGNORE_POSTFX_DISABLE=0"})
    EXPECT_TRUE(has(entries(t), line)) << line;
}

TEST(TuningTool, RenderRateText) {
  ToolState t;
  restore_tool(t, SettingsValues());
  struct Case {
    const char* tr;
    std::vector<std::string> tail;  // the last entries written
  } cases[] = {
      {"", {"RENDER_RATE_MODE="}},
      {"3", {"RENDER_RATE_MODE=3"}},
      {"1 X=2", {"RENDER_RATE_MODE=1", "X=2"}},  // a space makes a token of its own
  };
  for (const Case& c : cases) {
    t.Tr = c.tr;
    std::vector<std::string> e = entries(t);
    std::vector<std::string> tail(e.end() - c.tail.size(), e.end());
    EXPECT_EQ(c.tail, tail) << c.tr;
  }
}

TEST(TuningTool, SettingsRoundTrip) {
  ToolState t;
  restore_tool(t, SettingsValues());
  tool_set_check(t, 9, 1);
  t.Tr = "4";
  ToolState again;
  restore_tool(again, tool_settings(t));
  EXPECT_EQ(tool_write_text(t), tool_write_text(again));
}

}  // namespace
