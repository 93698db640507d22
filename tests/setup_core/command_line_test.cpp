/*
 * Table-driven tests for the installer's command-line parsing, the Windows version bit and the
 * split of a full command line into its arguments. Each case starts from a fresh SetupState set up
 * by init_setup_state, runs parse_command_line on the case's text, and compares the resulting
 * state fields with the expected values. Switches gathers the parsed flags under short names, so
 * one table row can state a whole expected result.
 */
#include <gtest/gtest.h>

#include "core/command_line.h"

namespace {

struct Switches {
  // These map, in order, to skip_if_installed, copy_mode, option_f, no_relaunch, option_r and
  // run_programs_at_end, as filled in by parse.
  bool a, del, f, h, r, at_end;
  // Holds resume_language; the cases expect at most two digits to be taken, so "/B123" gives 12.
  int b;
  // Heap copy made by parse; whoever receives it must free it.
  const char* source;
};

Switches parse(const char* text) {
  SetupState s;
  init_setup_state(s);
  // Seeding the source path shows which cases leave it alone ("own.exe") and which replace or
  // empty it through /S.
  copy_path(s.source_path, "own.exe");
  parse_command_line(s, text);
  // strdup is needed because s is local and its source_path buffer goes away on return.
  return {s.skip_if_installed, s.copy_mode, s.option_f, s.no_relaunch, s.option_r,
          s.run_programs_at_end, s.resume_language, strdup(s.source_path)};
}

TEST(CommandLine, Switches) {
  struct Case {
    const char* text;
    Switches want;
  } cases[] = {
      {"", {false, false, false, false, false, true, 0, "own.exe"}},
      {"/A -f /h /n", {true, false, true, true, false, false, 0, "own.exe"}},
      {"/b3", {false, false, false, false, false, true, 3, "own.exe"}},
      {"/B12 /B", {false, false, false, false, false, true, 0, "own.exe"}},  // last one wins
      {"/B123", {false, false, false, false, false, true, 12, "own.exe"}},
      {"/del /DeL", {false, true, false, false, false, true, 0, "own.exe"}},
      {"/D /DE", {false, false, false, false, false, true, 0, "own.exe"}},
      {"/R", {false, false, false, false, true, true, 0, "own.exe"}},
      {"/r /N", {false, false, false, false, true, false, 0, "own.exe"}},
      {"/RX", {false, false, false, false, false, true, 0, "own.exe"}},
      {"/R/N", {false, false, false, false, false, false, 0, "own.exe"}},
      {"/S \"C:\\My Files\\setup.exe\" /DEL",
       {false, true, false, false, false, true, 0, "C:\\My Files\\setup.exe"}},
      {"/SC:\\a\\setup.exe /H", {false, false, false, true, false, true, 0, "C:\\a\\setup.exe"}},
      {"/S", {false, false, false, false, false, true, 0, ""}},
      {"/S   ", {false, false, false, false, false, true, 0, ""}},
      {"  /H file.txt /A", {false, false, false, true, false, true, 0, "own.exe"}},  // stops at a plain token
      {"/V /Z /Y", {false, false, false, false, false, true, 0, "own.exe"}},
  };
  // SCOPED_TRACE labels any failure with the command text of the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Switches got = parse(c.text);
    EXPECT_EQ(c.want.a, got.a);
    EXPECT_EQ(c.want.del, got.del);
    EXPECT_EQ(c.want.f, got.f);
    EXPECT_EQ(c.want.h, got.h);
    EXPECT_EQ(c.want.r, got.r);
    EXPECT_EQ(c.want.at_end, got.at_end);
    EXPECT_EQ(c.want.b, got.b);
    EXPECT_STREQ(c.want.source, got.source);
    // Frees only the parsed copy; the expected side points to string literals.
    free((void*)got.source);
  }
}

// The installer starts itself again for administrator rights with "/E "
// before the switches it was given: the new run knows, and reads the rest
// as the first run did.
TEST(CommandLine, RunStartedAgainForRights) {
  struct Case {
    const char* text;
    bool started_elevated, quiet;
    const char* target;
  } cases[] = {
      {"/E /Q /T \"C:\\Rights target\"", true, true, "C:\\Rights target"},
      {"/E ", true, false, ""},
      {"/Q /T C:\\x", false, true, "C:\\x"},
      {"-e /q", true, true, ""},
      {"file.txt /E", false, false, ""},  // after a plain token: not a switch
  };
  // The source path is not seeded here, so only elevation, quiet mode and target folder are
  // checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetupState s;
    init_setup_state(s);
    parse_command_line(s, c.text);
    EXPECT_EQ(c.started_elevated, s.started_elevated);
    EXPECT_EQ(c.quiet, s.quiet);
    EXPECT_STREQ(c.target, s.target_dir);
  }
}

TEST(CommandLine, UnattendedRunAndItsFolder) {
  struct Case {
    const char* text;
    bool quiet;
    const char* target;
    const char* source;
  } cases[] = {
      {"/Q", true, "", "own.exe"},
      {"-q /T C:\\Apps\\Game", true, "C:\\Apps\\Game", "own.exe"},
      {"/Q /T \"C:\\My Apps\\Game\" /R", true, "C:\\My Apps\\Game", "own.exe"},
      {"/TD:\\x /Q", true, "D:\\x", "own.exe"},
      {"/t\"D:\\a b\"/q", true, "D:\\a b", "own.exe"},
      {"/S \"E:\\s p\\setup.exe\" /Q /T \"F:\\t q\"", true, "F:\\t q", "E:\\s p\\setup.exe"},
      {"/T C:\\x", false, "C:\\x", "own.exe"},  // /T alone changes no mode
      {"/Q /T", true, "", "own.exe"},              // no folder: the version's own
      {"/QX", true, "", "own.exe"},                 // the rest of the token is skipped
      {"x /Q", false, "", "own.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetupState s;
    init_setup_state(s);
    copy_path(s.source_path, "own.exe");
    parse_command_line(s, c.text);
    EXPECT_EQ(c.quiet, s.quiet);
    EXPECT_STREQ(c.target, s.target_dir);
    EXPECT_STREQ(c.source, s.source_path);
  }
  // A 400-character folder shows the limit: target_dir keeps 259 characters and drops the rest.
  std::string text = "/Q /T " + std::string(400, 't');
  SetupState s;
  init_setup_state(s);
  parse_command_line(s, text.c_str());
  EXPECT_EQ(259u, strlen(s.target_dir));
}

// The same 259-character cut applies to the /S path. The result is read through parse's heap copy.
TEST(CommandLine, SourcePathIsCut) {
  std::string text = "/S " + std::string(400, 'p');
  Switches got = parse(text.c_str());
  EXPECT_EQ(259u, strlen(got.source));
  free((void*)got.source);
}

// windows_version_bit maps platform, major and minor numbers to a single flag. The rows expect
// platform 1 to give 0x2000 at 4.0, 0x4000 from 4.10 to 4.89, and 0x8000 from 4.90 up. Platform 2
// gives 0x10000 below 5, then 0x20000, 0x40000 and 0x80000. An unknown platform 0 falls back to
// 0x2000.
TEST(WindowsVersion, Bits) {
  struct Case {
    uint32_t platform, major, minor, bit;
  } cases[] = {
      {1, 4, 0, 0x2000},    {1, 4, 10, 0x4000},  {1, 4, 89, 0x4000},  {1, 4, 90, 0x8000},
      {1, 5, 0, 0x8000},    {2, 3, 51, 0x10000}, {2, 4, 0, 0x10000},  {2, 5, 0, 0x20000},
      {2, 5, 1, 0x40000},   {2, 5, 2, 0x40000},  {2, 6, 0, 0x80000},  {2, 10, 0, 0x80000},
      {0, 0, 0, 0x2000},
  };
  for (const Case& c : cases) {
    // The streamed numbers name the failing version, since the table has no SCOPED_TRACE.
    EXPECT_EQ(c.bit, windows_version_bit(c.platform, c.major, c.minor))
        << c.platform << " " << c.major << "." << c.minor;
  }
}

// The switches start after the program's own name, whatever letters of the
// code page it holds: RunOnce starts the after-restart copy by an unquoted
// short path, which keeps a user name such as "Jürgen".
TEST(CommandLine, ArgumentsAfterTheProgramName) {
  struct Case {
    const char* line;
    const char* arguments;
  } cases[] = {
      {"C:\\setup.exe /B1", "/B1"},
      {"C:\\DOCUME~1\\J\xFCrgen\\LOCALS~1\\Temp\\_inst0.exe /B2 /S x", "/B2 /S x"},
      {"C:\\\xC4\xD6\\\xFF.exe\t /Q", "/Q"},
      {"\"C:\\Program Files\\J\xFCrgen\\setup.exe\" /A", "/A"},
      {"\"C:\\unterminated /A", ""},
      {"setup.exe", ""},
      {"", ""},
  };
  // Cases cover quoted and unquoted program names, tabs as separators, and a quote that never
  // closes, which leaves no arguments.
  for (const Case& c : cases) EXPECT_STREQ(c.arguments, command_line_arguments(c.line)) << c.line;
}

}  // namespace

