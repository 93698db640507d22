// The game root from the launcher's folder and the game's parameter text.
#include <gtest/gtest.h>

#include "game_interface.h"

TEST(GamePaths, RootIsTwoFoldersAboveTheLauncher) {
  struct Case {
    const char* folder;
    const char* root;
  } cases[] = {
      {"C:\\games\\demo\\PTWK\\PW10", "C:\\games\\demo\\"},
      {"C:\\PTWK\\abcd", "C:\\"},
      // Other layouts give a wrong root, which the file check refuses.
      {"C:\\games\\demo\\PTWK\\PW100", "C:\\games\\demo\\P"},
      {"C:\\games\\demo\\PTWK", "C:\\games\\"},
      {"C:\\PTWK", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.root, game_root_from_folder(c.folder)) << c.folder;
}

TEST(GamePaths, ParameterTexts) {
  EXPECT_EQ("  A=1 B=2 X=9", start_parameters(" A=1 B=2", "X=9", false));
  EXPECT_EQ(" SKIP_FE=1  A=1 B=2 X=9", start_parameters(" A=1 B=2", "X=9", true));
  EXPECT_EQ(" SKIP_FE=1   ", start_parameters(" ", "", true));  // an empty TX1 still adds its space
}
