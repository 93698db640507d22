// Install variables and destinations against the test prefix's real shell
// folders, registry values, version library and files in use.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include "core/install_variables.h"
#include "core/package_format.h"
#include "held_file.h"
#include "package_fixture.h"

namespace {

const char kVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";

// The folder through another call than the installer's own.
std::string folder(int csidl) {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(NULL, csidl, NULL, 0, path);
  std::string s = path;
  if (s.size() > 3 && s.back() == '\\') s.pop_back();
  return s;
}

class InstallVariablesWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_setup_state(state);
    state.is_nt = true;
    copy_path(state.install_dir, "C:\\Games\\Sample\\");
  }
  std::string expand(const std::string& text) {
    char out[kMaxPath];
    expand_install_variables(state, out, text.c_str(), kMaxPath);
    return out;
  }
  std::string destination(uint32_t type, const std::string& path, bool* locked = nullptr) {
    TestFileRecord f;
    f.type = type;
    f.strings = {path};
    Bytes r = file_record(f);
    bool l = destination_path(state, r.data());
    if (locked) *locked = l;
    return state.current_path;
  }
  SetupState state;
};

TEST_F(InstallVariablesWinTest, FoldersOfThePrefix) {
  char windows[MAX_PATH], system[MAX_PATH], temp[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  GetSystemDirectoryA(system, MAX_PATH);
  GetTempPathA(MAX_PATH, temp);
  std::string temp_folder = temp;
  temp_folder.pop_back();
  struct Case {
    const char* token;
    std::string want;
  } cases[] = {
      {"#Windows#", windows},
      {"#System#", system},
      {"#TempDir#", temp_folder},
      {"#MyDocuments#", folder(CSIDL_PERSONAL)},  // the shell gives it with a trailing "\"
      {"#Desktop#", folder(CSIDL_DESKTOPDIRECTORY)},
      {"#AppData#", folder(CSIDL_APPDATA)},
      {"#LocalAppData#", folder(CSIDL_LOCAL_APPDATA)},
      {"#AllUsersAppData#", folder(CSIDL_COMMON_APPDATA)},
      {"#AllUsersDocuments#", folder(CSIDL_COMMON_DOCUMENTS)},
      {"#AllUsersDesktop#", folder(CSIDL_COMMON_DESKTOPDIRECTORY)},
      {"#AllUsersDir#", "C:\\users\\Public"},
      {"#UserDir#", folder(CSIDL_PROFILE)},
      {"#Program Files#", "C:\\Program Files"},
      {"#CommonFiles#", "C:\\Program Files\\Common Files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_FALSE(c.want.empty());
    EXPECT_EQ(c.want, expand(c.token));
  }
  EXPECT_EQ(folder(CSIDL_PROFILE) + "\\Documents", expand("#MyDocuments#"));
}

TEST_F(InstallVariablesWinTest, CommonFilesFallsBackToProgramFiles) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVersionKey, 0, KEY_READ | KEY_WRITE, &key));
  char saved[MAX_PATH];
  DWORD size = sizeof saved, type;
  ASSERT_EQ(ERROR_SUCCESS,
            RegQueryValueExA(key, "CommonFilesDir", NULL, &type, (BYTE*)saved, &size));
  RegDeleteValueA(key, "CommonFilesDir");
  std::string common = expand("#CommonFiles#");
  RegSetValueExA(key, "CommonFilesDir", 0, type, (const BYTE*)saved, size);
  RegCloseKey(key);
  EXPECT_EQ("C:\\Program Files\\Common Files", common);
}

TEST_F(InstallVariablesWinTest, DateOfToday) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  std::string date = expand("#Date#"), year = expand("#Year#");
  std::string month = expand("#Month#"), day = expand("#Day#");
  EXPECT_EQ(std::to_string(t.wYear * 10000 + t.wMonth * 100 + t.wDay), date);
  EXPECT_EQ(std::to_string(t.wYear), year);
  EXPECT_EQ(std::to_string(t.wMonth), month);
  EXPECT_EQ(std::to_string(t.wDay), day);
}

TEST_F(InstallVariablesWinTest, DestinationFoldersByType) {
  char windows[MAX_PATH], system[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  GetSystemDirectoryA(system, MAX_PATH);
  struct Case {
    uint32_t type;
    std::string want;
  } cases[] = {
      {kDestWindows, std::string(windows) + "\\x.dll"},
      {kDestShared, std::string(system) + "\\x.dll"},  // the version library's answer
      {kDestFonts, folder(CSIDL_FONTS) + "\\x.dll"},
      {kDestDesktop, folder(CSIDL_DESKTOPDIRECTORY) + "\\x.dll"},
      {kDestCommonDesktop, folder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\x.dll"},
      {kDestDocuments, folder(CSIDL_PERSONAL) + "\\sub\\x.dll"},
      {kDestAppData, folder(CSIDL_APPDATA) + "\\sub\\x.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.want, destination(c.type, "sub\\x.dll"));
  }
}

TEST_F(InstallVariablesWinTest, LockedOnlyForSharedAndFontDestinations) {
  std::string dir = make_temp_dir();
  std::string name = "held" + std::to_string(GetCurrentProcessId()) + ".dll";
  char fonts[MAX_PATH];
  SHGetFolderPathA(NULL, CSIDL_FONTS, NULL, 0, fonts);
  std::string in_fonts = std::string(fonts) + "\\" + name;
  ASSERT_TRUE(write_file(in_fonts, text_bytes("font")));
  ASSERT_TRUE(write_file(dir + "\\" + name, text_bytes("plain")));
  copy_path(state.install_dir, (dir + "\\").c_str());
  bool locked = true;
  destination(kDestFonts, name, &locked);
  EXPECT_FALSE(locked);
  {
    HeldFile held_font(in_fonts), held_plain(dir + "\\" + name);
    ASSERT_TRUE(held_font.held());
    ASSERT_TRUE(held_plain.held());
    EXPECT_EQ(in_fonts, destination(kDestFonts, name, &locked));
    EXPECT_TRUE(locked);
    destination(kDestInstallDir, name, &locked);
    EXPECT_FALSE(locked);  // other types are not tested
    EXPECT_TRUE(file_is_locked((dir + "\\" + name).c_str()));
  }
  // Read-only is not in use, and keeps its attribute.
  SetFileAttributesA(in_fonts.c_str(), FILE_ATTRIBUTE_READONLY);
  destination(kDestFonts, name, &locked);
  EXPECT_FALSE(locked);
  EXPECT_EQ((DWORD)FILE_ATTRIBUTE_READONLY,
            GetFileAttributesA(in_fonts.c_str()) & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesA(in_fonts.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(in_fonts.c_str());
  remove_tree(dir);
}

}  // namespace
