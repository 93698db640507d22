// Expanding install variables and destination paths of file records: the
// parts that behave alike natively and under Wine.
#include <gtest/gtest.h>
#include <string.h>

#include "core/install_variables.h"
#include "core/package_format.h"
#include "core/platform.h"
#include "package_fixture.h"

namespace {

// Every test starts from the same fixed folders. install_dir keeps its trailing backslash so that
// expansion can be seen to drop it.
class InstallVariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_setup_state(state);
    state.is_nt = true;
    copy_path(state.install_dir, "C:\\Games\\Sample\\");
    copy_path(state.source_path, "D:\\Setup\\setup.exe");
  }
  std::string expand(const std::string& text) {
    char out[kMaxPath];
    uint32_t n = expand_install_variables(state, out, text.c_str(), kMaxPath);
    EXPECT_EQ(strlen(out), n);
    // Measuring with no buffer and size 0 must report the same length as writing, so the two
    // passes cannot drift apart.
    EXPECT_EQ(n, expand_install_variables(state, nullptr, text.c_str(), 0));  // measuring
    return out;
  }
  std::string destination(const TestFileRecord& f, bool* locked = nullptr) {
    Bytes r = file_record(f);
    bool l = destination_path(state, r.data());
    if (locked) *locked = l;
    return state.current_path;
  }

  SetupState state;
};

// A token is the text between two hashes, matched in any case. An unknown or empty token expands
// to nothing, and a hash with no partner stays as text. In "#a#b#InstallDir#" the pair "#a#" is
// dropped, "b" is copied, and scanning resumes at the next hash.
TEST_F(InstallVariablesTest, TokensBetweenTwoHashes) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"#InstallDir#\\app.exe", "C:\\Games\\Sample\\app.exe"},
      {"#installdir#", "C:\\Games\\Sample"},  // any case; trailing "\" dropped
      {"#SOURCEDIR#\\readme.txt", "D:\\Setup\\readme.txt"},
      {"no tokens at all", "no tokens at all"},
      {"a # alone", "a # alone"},
      {"two##hashes", "twohashes"},
      {"#NoSuchToken#x", "x"},
      {"#a#b#InstallDir#", "bC:\\Games\\Sample"},  // scanning goes on after a token
      {"#Windows", "#Windows"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.want, expand(c.text));
  }
}

// A value is copied as it stands even when it holds hashes. A drive root keeps its backslash,
// since "C:" alone would mean the current folder on that drive.
TEST_F(InstallVariablesTest, ValuesAreNotScannedAgainAndRootsKeepTheirBackslash) {
  copy_path(state.install_dir, "C:\\#Windows#\\");
  EXPECT_EQ("C:\\#Windows#", expand("#InstallDir#"));
  copy_path(state.install_dir, "C:\\");
  EXPECT_EQ("C:\\", expand("#InstallDir#"));
}

TEST_F(InstallVariablesTest, OutputIsCutButLengthIsWhole) {
  char out[8];
  // The returned length is the whole 15 + 3 = 18 characters, though the 8-byte buffer takes only
  // seven plus the terminator.
  EXPECT_EQ(18u, expand_install_variables(state, out, "#InstallDir#\\ab", sizeof out));
  EXPECT_STREQ("C:\\Game", out);
  // A text far beyond the scratch buffer is cut there, never overrun.
  std::string huge(70000, 'x');
  // Expansion runs through a bounded scratch buffer, so a 70000-character text reports the length
  // at which it was cut.
  EXPECT_EQ(65499u, expand_install_variables(state, nullptr, huge.c_str(), 0));
  std::string token = "#" + std::string(300, 'y') + "#z";
  // A 300-character name matches no variable and is dropped like any unknown token.
  EXPECT_EQ("z", expand(token));  // no name is that long
}

// The record type chooses the base folder. The install-folder type keeps the record's subfolder,
// while the flat type and the temp type keep only the file name.
TEST_F(InstallVariablesTest, DestinationByType) {
  char temp[kMaxPath];
  temp_folder(temp);
  remove_backslash(temp);
  TestFileRecord f;
  f.strings = {"bin\\tool.dll"};
  struct Case {
    uint32_t type;
    std::string want;
  } cases[] = {
      {kDestInstallDir, "C:\\Games\\Sample\\bin\\tool.dll"},
      {kDestInstallDirFlat, "C:\\Games\\Sample\\tool.dll"},
      {kDestTemp, std::string(temp) + "\\tool.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    f.type = c.type;
    EXPECT_EQ(c.want, destination(f));
  }
  f.type = kDestNamedFolder;
  // The named-folder type takes its folder from the tenth string. That folder is expanded and must
  // be absolute, either a drive root or a UNC share, while the record path is reduced to its file
  // name.
  f.strings = {"sub\\x.ini", "", "", "", "", "", "", "", "", "#InstallDir#\\Config"};
  EXPECT_EQ("C:\\Games\\Sample\\Config\\x.ini", destination(f));
  f.strings[9] = "E:\\";
  EXPECT_EQ("E:\\x.ini", destination(f));
  f.strings[9] = "\\\\server\\share";
  EXPECT_EQ("\\\\server\\share\\x.ini", destination(f));
  // A folder that is empty or relative (to the current drive or folder)
  // names no destination.
  for (const char* folder : {"", "Config", "\\Config", "C:Config", "#NoSuchVariable#"}) {
    SCOPED_TRACE(folder);
    f.strings[9] = folder;
    EXPECT_EQ("", destination(f));
  }
  // Source-relative records name a file beside the installer.
  f.type = kDestInstallDir;
  // The source-relative flag joins the path to the installer's own folder instead of the install
  // folder.
  f.flags |= kFileSourceRelative;
  f.strings = {"Extras\\viewer.exe"};
  EXPECT_EQ("D:\\Setup\\Extras\\viewer.exe", destination(f));
}

// Record paths may not climb out or become absolute. Any ".." component, a drive or root prefix, a
// UNC start, a colon stream or a trailing ".." is refused, while dots that are only part of a name
// are kept.
TEST_F(InstallVariablesTest, PackagePathsStayBelowTheirFolder) {
  TestFileRecord f;
  for (const char* path : {"..\\evil.dll", "sub\\..\\..\\evil.dll", "C:\\evil.dll",
                           "\\evil.dll", "\\\\server\\share\\evil.dll", "file.txt:stream",
                           "sub\\.."}) {
    SCOPED_TRACE(path);
    f.strings = {path};
    EXPECT_EQ("", destination(f));
  }
  for (const char* path : {"..name.txt", "a..b\\c.txt", "dots..\\x"}) {
    SCOPED_TRACE(path);
    f.strings = {path};
    EXPECT_EQ(std::string("C:\\Games\\Sample\\") + path, destination(f));
  }
  // Joined to the install folder, this name exceeds kMaxPath, so no destination is produced rather
  // than a cut path.
  f.strings = {std::string(250, 'n')};  // too long for a path
  EXPECT_EQ("", destination(f));
}

TEST_F(InstallVariablesTest, TargetsNamingAPackagedFile) {
  TestFileRecord main, config;
  main.strings = {"App\\main.exe"};
  config.type = kDestWindows;
  config.strings = {"Data\\sample.ini"};
  Bytes list = file_list({main, config});
  // The list begins with its 32-bit record count, so the state points past it at the first record.
  state.current_file_list = list.data() + 4;
  state.current_file_count = 2;
  char windows[kMaxPath], out[kMaxPath];
  windows_folder(windows);
  // The target is compared with each record's path in any case. The match resolves to that
  // record's destination, spelled as the record spells it.
  resolve_target_path(state, out, "data\\SAMPLE.INI");
  EXPECT_EQ(std::string(windows) + "\\sample.ini", out);
  resolve_target_path(state, out, "App\\main.exe");
  EXPECT_STREQ("C:\\Games\\Sample\\App\\main.exe", out);
  // A target that matches no record is expanded as install-variable text instead.
  resolve_target_path(state, out, "#InstallDir#\\other.ini");
  EXPECT_STREQ("C:\\Games\\Sample\\other.ini", out);
}

TEST_F(InstallVariablesTest, LockedTestOnRealFiles) {
  std::string dir = make_temp_dir();
  std::string plain = join_path(dir, "plain.txt"), read_only = join_path(dir, "ro.txt");
  ASSERT_TRUE(write_file(plain, text_bytes("x")));
  ASSERT_TRUE(write_file(read_only, text_bytes("y")));
  // A read-only file is not reported locked, and the check leaves its read-only attribute set. The
  // attribute is cleared before the folder is removed.
  ASSERT_TRUE(set_read_only(read_only.c_str(), true));
  EXPECT_FALSE(file_is_locked(plain.c_str()));
  EXPECT_FALSE(file_is_locked(join_path(dir, "missing.txt").c_str()));
  EXPECT_FALSE(file_is_locked(read_only.c_str()));
  EXPECT_TRUE(is_read_only(read_only.c_str()));  // given back
  set_read_only(read_only.c_str(), false);
  remove_tree(dir);
}

}  // namespace
