#include <gtest/gtest.h>

#include "switches.h"

namespace {

TEST(UninstallSwitches, AsInstallersAndTheCopyPassThem) {
  struct Case {
    const char* line;
    bool silent, by_installer;
    uintptr_t pipe, process;
    const char* original;
  } cases[] = {
      {"\"C:\\Program Files\\Atlas\\uninstall.exe\"", false, false, 0, 0, ""},
      {"C:\\Atlas\\uninstall.exe /S", true, false, 0, 0, ""},
      {"\"C:\\Atlas\\uninstall.exe\" /X /S", true, true, 0, 0, ""},
      {"\"C:\\Atlas\\uninstall.exe\" /x", false, true, 0, 0, ""},
      // Switches glued to others or unknown ones are passed over.
      {"uninstall.exe /SX /Q /Silent", false, false, 0, 0, ""},
      {"\"C:\\Temp\\pun1.exe\" /S /_R=1a4 /_P=1B0 /_U=\"C:\\Program Files\\Atlas\\uninstall.exe\"",
       true, false, 0x1a4, 0x1b0, "C:\\Program Files\\Atlas\\uninstall.exe"},
      // The path is the rest of the line, quoted or not.
      {"pun1.exe /_R=8 /_P=c /_U=C:\\Atlas Two\\u.exe  ", false, false, 8, 12, "C:\\Atlas Two\\u.exe"},
      // A program name with a blank but no closing quote swallows the line.
      {"\"C:\\Atlas\\u.exe /S", false, false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Switches s;
    read_switches(c.line, s);
    EXPECT_EQ(c.silent, s.silent);
    EXPECT_EQ(c.by_installer, s.by_installer);
    EXPECT_EQ(c.pipe, s.result_pipe);
    EXPECT_EQ(c.process, s.original_process);
    EXPECT_STREQ(c.original, s.original);
  }
}

// The uninstaller started again for administrator rights gets /E and the
// switches it was given.
TEST(UninstallSwitches, RunStartedAgainForRights) {
  struct Case {
    const char* line;
    bool started_elevated, silent, by_installer;
  } cases[] = {
      {"\"C:\\Atlas\\uninstall.exe\" /E /S /X", true, true, true},
      {"uninstall.exe /E", true, false, false},
      {"uninstall.exe /S", false, true, false},
      {"uninstall.exe /EX /Elevated", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Switches s;
    read_switches(c.line, s);
    EXPECT_EQ(c.started_elevated, s.started_elevated);
    EXPECT_EQ(c.silent, s.silent);
    EXPECT_EQ(c.by_installer, s.by_installer);
  }
}

TEST(UninstallSwitches, OverlongPathIsDropped) {
  std::string line = "u.exe /_R=1 /_P=2 /_U=C:\\" + std::string(400, 'x');
  Switches s;
  read_switches(line.c_str(), s);
  EXPECT_STREQ("", s.original);
}

}  // namespace
