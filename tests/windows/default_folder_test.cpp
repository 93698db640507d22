// Default installation folders from the real registry and profile files of
// the test prefix, and letter-case correction against the real file system.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/package_format.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "package_fixture.h"

namespace {

// The key is removed from both roots before and after each test, so values from another run never
// reach the code under test.
const char kKey[] = "Software\\PacksetupTests\\Folders";

class DefaultFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir();
    init_setup_state(state);
    RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
  }
  void TearDown() override {
    RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
    remove_tree(dir);
  }
  // The size passed includes the terminating NUL, so the stored REG_SZ is terminated.
  void set_value(HKEY root, const char* name, const std::string& value) {
    HKEY h;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, kKey, 0, NULL, 0, KEY_WRITE, NULL, &h, NULL));
    RegSetValueExA(h, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
    RegCloseKey(h);
  }
  // install_dir is seeded with `previous` before compute_default_folder, so a case where nothing
  // is found shows whether that folder is kept or replaced.
  std::string folder_for(const TestLanguage& l, const char* previous = "") {
    Bytes record = language_record(l);
    copy_path(state.install_dir, previous);
    compute_default_folder(state, record.data(), (uint32_t)record.size());
    return state.install_dir;
  }
  // Creates every prefix that ends before a backslash, then the whole path; for dir +
  // "\\Games\\App" that includes dir + "\\Games" and the full path, and failures on prefixes that
  // already exist are ignored.
  void make_dirs(const std::string& path) {
    std::string p;
    for (size_t i = 0; i <= path.size(); ++i) {
      if (i == path.size() || path[i] == '\\') {
        p = path.substr(0, i);
        CreateDirectoryA(p.c_str(), NULL);
      }
    }
  }

  SetupState state;
  std::string dir;
};

TEST_F(DefaultFolderTest, RegistryValueNamesTheFolder) {
  make_dirs(dir + "\\Games\\App");
  TestLanguage l;
  l.default_folder = "C:\\Fallback";
  l.folder_root = kRootCurrentUser;
  l.folder_key = kKey;
  l.folder_value = "Path";

  struct Case {
    const char* what;
    std::string value;  // empty: no value
    std::string folder_text;
    std::string want;
  } cases[] = {
      {"an existing folder", dir + "\\Games\\App", "C:\\Fallback", dir + "\\Games\\App"},
      {"a file in an existing folder", dir + "\\Games\\App\\app.exe", "C:\\Fallback",
       dir + "\\Games\\App"},
      {"quoted, with blanks", "\"" + dir + "\\Games\\App\"", "C:\\Fallback", dir + "\\Games\\App"},
      {"parent of a file's folder", dir + "\\Games\\App\\app.exe", "#PARENT#", dir + "\\Games"},
      {"a missing folder", dir + "\\Nowhere\\app.exe", "C:\\Fallback", "C:\\Fallback"},
      {"a missing folder without a dot", dir + "\\Nowhere", "C:\\Fallback", "C:\\Fallback"},
      {"no value at all", "", "C:\\Fallback", "C:\\Fallback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The key is cleared for each case, so the case with an empty value finds none.
    RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    if (!c.value.empty()) set_value(HKEY_CURRENT_USER, "Path", c.value);
    l.default_folder = c.folder_text;
    EXPECT_EQ(c.want, folder_for(l, "C:\\Previous"));
  }
  // "#parent#" with nothing found keeps the previous record's folder.
  RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
  l.default_folder = "#parent#";
  EXPECT_EQ("C:\\Previous", folder_for(l, "C:\\Previous"));
}

TEST_F(DefaultFolderTest, MachineThenUserWithTwoValueNames) {
  make_dirs(dir + "\\Machine");
  make_dirs(dir + "\\User");
  TestLanguage l;
  l.folder_root = kRootMachineThenUser;
  l.folder_key = kKey;
  l.folder_value = "Path\\UserPath";
  set_value(HKEY_CURRENT_USER, "UserPath", dir + "\\User");
  // Machine then user: with only the user value under its second name, the user folder is taken;
  // once the machine value exists, it wins.
  EXPECT_EQ(dir + "\\User", folder_for(l));  // HKLM has no Path
  set_value(HKEY_LOCAL_MACHINE, "Path", dir + "\\Machine");
  EXPECT_EQ(dir + "\\Machine", folder_for(l));
  // Roots 5 to 19 are not valid; 20 and above mean the current user.
  set_value(HKEY_CURRENT_USER, "Path", dir + "\\User");
  l.folder_value = "Path";
  l.folder_root = 7;
  // "C:\\Sample" is the language's own folder text, used when the root is not valid.
  EXPECT_EQ("C:\\Sample", folder_for(l));
  l.folder_root = 25;
  EXPECT_EQ(dir + "\\User", folder_for(l));
}

TEST_F(DefaultFolderTest, ProfileFileNamesTheFolder) {
  make_dirs(dir + "\\FromIni");
  std::string ini = dir + "\\app.ini";
  WritePrivateProfileStringA("Setup", "Folder", (dir + "\\FromIni").c_str(), ini.c_str());
  TestLanguage l;
  l.ini_file = ini;
  l.ini_section = "Setup";
  l.ini_key = "Folder";
  EXPECT_EQ(dir + "\\FromIni", folder_for(l));
  l.ini_key = "Missing";  // not in the file: the folder text stays
  EXPECT_EQ("C:\\Sample", folder_for(l));
  // The registry record comes first.
  make_dirs(dir + "\\FromRegistry");
  set_value(HKEY_CURRENT_USER, "Path", dir + "\\FromRegistry");
  l.ini_key = "Folder";
  l.folder_root = kRootCurrentUser;
  l.folder_key = kKey;
  l.folder_value = "Path";
  // With both an ini entry and a registry value that exist, the registry value is used.
  EXPECT_EQ(dir + "\\FromRegistry", folder_for(l));
}

TEST_F(DefaultFolderTest, LetterCaseFollowsTheFileSystem) {
  make_dirs(dir + "\\MixedCase\\SubFolder");
  std::string lower = dir + "\\mixedcase\\subfolder";
  char path[kMaxPath];
  copy_path(path, lower.c_str());
  // Each component is replaced by its spelling on disk, so "mixedcase\\subfolder" becomes
  // "MixedCase\\SubFolder".
  correct_letter_case(path);
  EXPECT_EQ(dir + "\\MixedCase\\SubFolder", path);
  copy_path(path, (lower + "\\").c_str());
  correct_letter_case(path);
  EXPECT_EQ(dir + "\\MixedCase\\SubFolder", path);  // trailing "\" removed
  std::string missing = dir + "\\mixedcase\\nothere";
  copy_path(path, missing.c_str());
  correct_letter_case(path);
  EXPECT_EQ(missing, path);  // unchanged when a component is missing
  copy_path(path, "C:\\");
  correct_letter_case(path);
  // A drive root keeps its trailing backslash, unlike a folder path.
  EXPECT_STREQ("C:\\", path);
}

}  // namespace
