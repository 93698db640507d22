// The launcher against the real Windows functions under Wine: a real game
// tree in a temporary folder, the real registry of the test prefix, real
// profile files and a real game process (the stand-in).
#include <windows.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "game_interface.h"
#include "ini_writer.h"
#include "launcher_flow.h"
#include "settings_store.h"
#include "test_files.h"
#include "tuning_options.h"

namespace {

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

void put_text(const std::string& path, const std::string& text) {
  ASSERT_TRUE(write_file(path, text_bytes(text))) << path;
}

std::string profile_value(const std::string& file, const char* section, const char* key) {
  char buf[512];
  GetPrivateProfileStringA(section, key, "<absent>", buf, sizeof buf, file.c_str());
  return buf;
}

// A Unix path from the test runner as Wine sees it.
std::string windows_path(const char* unix_path) {
  std::string path = unix_path ? unix_path : "";
  for (char& c : path)
    if (c == '/') c = '\\';
  return path.empty() || path[0] != '\\' ? path : "Z:" + path;
}

void clear_settings() {
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\PTWK\\PTW");
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\PTWK\\TT");
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\PTWK");
}

// Any bytes of any type as a value of the store, as other programs or a
// damaged profile may leave them.
void set_raw_setting(const char* section, const std::string& name, DWORD type,
                     const std::string& data) {
  HKEY k;
  std::string path = std::string("Software\\PTWK\\") + section;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, NULL, 0, KEY_WRITE,
                                           NULL, &k, NULL));
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(k, name.c_str(), 0, type, (const BYTE*)data.data(),
                                          (DWORD)data.size()))
      << name;
  RegCloseKey(k);
}

void set_setting(const char* key, const char* value) {
  set_raw_setting("PTW", key, REG_SZ, std::string(value, lstrlenA(value) + 1));
}

// A stored text of the store as the launcher writes it: "<absent>" for a
// value of another type.
std::string get_setting(const char* key, const char* section = "PTW") {
  HKEY k;
  std::string path = std::string("Software\\PTWK\\") + section;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
    return "<no key>";
  DWORD size = 0, type = 0;
  LONG rc = RegQueryValueExA(k, key, NULL, &type, NULL, &size);
  std::string buf(size + 1, '\0');
  if (rc == ERROR_SUCCESS) rc = RegQueryValueExA(k, key, NULL, &type, (BYTE*)&buf[0], &size);
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return "<absent>";
  return std::string(buf.c_str());
}

// A game tree in the install layout: LP, "PTWK\PW10\" for the
// launcher, the four required files with two small catalogues.
struct GameTree {
  std::string root, LP, folder;
  GameTree() {
    root = make_temp_dir();
    LP = root + "\\";
    folder = LP + "PTWK\\PW10";
    for (const char* dir : {"PTWK", "PTWK\\PW10", "data", "data\\cmn"})
      CreateDirectoryA((LP + dir).c_str(), NULL);
    put_text(LP + "PTWK\\teams.ini", "Zeta FC,77\r\nArsenal,1\r\nReal,243\r\n");
    put_text(LP + "PTWK\\stads.ini", "Wembley,5\r\nAnfield,3\r\n");
    put_text(LP + "data\\fifa.fat", "fat");
    put_text(LP + "data\\cmn\\fifa.db", "db");
  }
  ~GameTree() { remove_tree(root); }
  std::string user_ini() const { return LP + "user.ini"; }
};

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_settings(); }
  void TearDown() override { clear_settings(); }
  GameTree tree;
};

}  // namespace

TEST(IniWriter, WritesTheWorkedExampleAsWindowsDoes) {
  std::string dir = make_temp_dir();
  std::string a = dir + "\\a.ini", b = dir + "\\b.ini";
  write_ini_text("AUDIO=1 OPTIONS/CAMERA=7 GUI/SKIP_TITLE=0", {a, b});
  const char expected[] = "AUDIO=1\r\n[OPTIONS]\r\nCAMERA=7\r\n[GUI]\r\nSKIP_TITLE=0\r\n";
  EXPECT_EQ(expected, text_of(read_file(a)));
  EXPECT_EQ(expected, text_of(read_file(b)));

  // A later token changes its key in place; case of names is ignored.
  write_ini_text("options/camera=8", {a});
  EXPECT_EQ("AUDIO=1\r\n[OPTIONS]\r\nCAMERA=8\r\n[GUI]\r\nSKIP_TITLE=0\r\n", text_of(read_file(a)));

  // Tokens without a value touch nothing, a value is cut at a second "=",
  // and a write into a missing folder is skipped without stopping the rest.
  write_ini_text("AUDIO A/B/C=1 X=b=c /TOP=1", {dir + "\\missing\\c.ini", a});
  EXPECT_EQ("1", profile_value(a, "", "AUDIO"));
  EXPECT_EQ("<absent>", profile_value(a, "A", "B"));
  EXPECT_EQ("b", profile_value(a, "", "X"));
  EXPECT_EQ("1", profile_value(a, "", "TOP"));

  // A read-only file is left as it is; the others are still written.
  std::string locked = dir + "\\locked.ini";
  ASSERT_TRUE(write_file(locked, text_bytes("AUDIO=0\r\n")));
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  write_ini_text("AUDIO=2 NEW=1", {locked, a});
  EXPECT_EQ("AUDIO=0\r\n", text_of(read_file(locked)));
  EXPECT_EQ("2", profile_value(a, "", "AUDIO"));

  // Texts beyond what the profile functions take are skipped whole.
  std::string c = dir + "\\c.ini";
  const std::string longest(32766, 'v'), over(32767, 'v');
  write_ini_text("MAX=" + longest + " OVER=" + over + " " + over + "/K=1 " + over + "=1 AFTER=1",
                 {c});
  EXPECT_EQ("MAX=" + longest + "\r\nAFTER=1\r\n", text_of(read_file(c)));
  remove_tree(dir);
}

TEST(GameFiles, ChkNeedsEveryRequiredFilePlainAndPresent) {
  const char* const required[] = {"PTWK\\teams.ini", "PTWK\\stads.ini", "data\\fifa.fat",
                                  "data\\cmn\\fifa.db"};
  enum Fault { kDeleted, kHidden, kSystem, kFolder };
  for (const char* name : required) {
    for (Fault fault : {kDeleted, kHidden, kSystem, kFolder}) {
      GameTree t;
      ASSERT_TRUE(chk(t.LP));
      std::string path = t.LP + name;
      switch (fault) {
        case kDeleted: DeleteFileA(path.c_str()); break;
        case kHidden: SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN); break;
        case kSystem: SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_SYSTEM); break;
        case kFolder:
          DeleteFileA(path.c_str());
          CreateDirectoryA(path.c_str(), NULL);
          break;
      }
      EXPECT_FALSE(chk(t.LP)) << name << " fault " << fault;
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
  GameTree t;
  SetFileAttributesA((t.LP + "data\\fifa.fat").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(chk(t.LP));  // only hidden and system hide a file
  SetFileAttributesA((t.LP + "data\\fifa.fat").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(LauncherTest, StartupRefusesAWrongPlaceOrMissingFiles) {
  std::string five = tree.LP + "PTWK\\PW100";
  CreateDirectoryA(five.c_str(), NULL);
  for (const std::string& folder : {five, tree.LP + "PTWK"}) {
    Launcher l;
    EXPECT_EQ(kLaunchMissingFiles, launcher_startup(l, folder)) << folder;
  }
  put_text(tree.LP + "locale.ini", "x=1\r\n");
  DeleteFileA((tree.LP + "data\\cmn\\fifa.db").c_str());
  Launcher l;
  EXPECT_EQ(kLaunchMissingFiles, launcher_startup(l, tree.folder));
  // Ended before any other step: nothing moved aside, nothing stored.
  EXPECT_TRUE(file_exists(tree.LP + "locale.ini"));
  EXPECT_EQ("<no key>", get_setting("c2"));
}

TEST_F(LauncherTest, SecondInstanceIsRefused) {
  {
    Launcher first;
    ASSERT_EQ(kLaunchOk, launcher_startup(first, tree.folder));
    Launcher second;
    EXPECT_EQ(kLaunchAlreadyRunning, launcher_startup(second, tree.folder));
  }
  Launcher again;  // the first one has ended
  EXPECT_EQ(kLaunchOk, launcher_startup(again, tree.folder));
}

TEST_F(LauncherTest, StartupBacksUpThreeGameFilesOnce) {
  put_text(tree.LP + "sku.ini", "sku=1\r\n");
  put_text(tree.LP + "situation.ini", "sit=1\r\n");
  put_text(tree.LP + "common.ini", "common=1\r\n");
  {
    Launcher l;
    ASSERT_EQ(kLaunchOk, launcher_startup(l, tree.folder));
  }
  EXPECT_FALSE(file_exists(tree.LP + "bak_locale.ini"));
  EXPECT_FALSE(file_exists(tree.LP + "sku.ini"));
  EXPECT_FALSE(file_exists(tree.LP + "situation.ini"));
  EXPECT_EQ("sku=1\r\n", text_of(read_file(tree.LP + "bak_sku.ini")));
  EXPECT_EQ("sit=1\r\n", text_of(read_file(tree.LP + "bak_situation.ini")));
  EXPECT_EQ("common=1\r\n", text_of(read_file(tree.LP + "common.ini")));
  EXPECT_FALSE(file_exists(tree.LP + "bak_common.ini"));

  // A second start finds nothing to move and keeps the backups. A copy that
  // cannot be made (its place is a folder) leaves the game's file in place.
  CreateDirectoryA((tree.LP + "bak_locale.ini").c_str(), NULL);
  put_text(tree.LP + "locale.ini", "loc=1\r\n");
  {
    Launcher l;
    ASSERT_EQ(kLaunchOk, launcher_startup(l, tree.folder));
  }
  EXPECT_EQ("sku=1\r\n", text_of(read_file(tree.LP + "bak_sku.ini")));
  EXPECT_EQ("loc=1\r\n", text_of(read_file(tree.LP + "locale.ini")));
}

TEST_F(LauncherTest, SaveRebuildsUserIniFromNothing) {
  put_text(tree.user_ini(), "OLD=1\r\n[OPTIONS]\r\nOLDKEY=2\r\n");
  Launcher l;
  ASSERT_EQ(kLaunchOk, launcher_startup(l, tree.folder));
  l.m.c.tx1 = "OPTIONS/CAMERA=3 EXTRA=5 bare";
  set_combo(l.m, 2, 2);  // away: "Zeta FC"
  ASSERT_EQ(kLaunchOk, launcher_save(l));

  std::string ini = tree.user_ini();
  EXPECT_EQ("<absent>", profile_value(ini, "", "OLD"));
  EXPECT_EQ("<absent>", profile_value(ini, "OPTIONS", "OLDKEY"));
  EXPECT_EQ("<absent>", profile_value(ini, "", "bare"));
  EXPECT_EQ("5", profile_value(ini, "", "EXTRA"));
  EXPECT_EQ("8", profile_value(ini, "OPTIONS", "CAMERA"));  // the slot line wins over TX1
  EXPECT_EQ("1", profile_value(ini, "", "HOME_TEAM"));
  EXPECT_EQ("77", profile_value(ini, "", "AWAY_TEAM"));
  EXPECT_EQ("240", profile_value(ini, "", "HALF_SECONDS"));
  EXPECT_EQ("0.15", profile_value(ini, "", "CAMERA_BIG_ZOOM_MODIFIER"));
  EXPECT_EQ("0", profile_value(ini, "GUI", "SKIP_TITLE"));
  EXPECT_EQ("-h", profile_value(ini, "", "SIDE_SELECT"));
  std::string text = text_of(read_file(ini));
  EXPECT_EQ(0u, text.find("EXTRA=5\r\nAUDIO=1\r\nVIDEO=1\r\n")) << text;

  // Modifier edits count at the next SAVE without touching "Enable MODIFIER".
  set_check(l.m, 70, kTicked);
  l.m.c.zmo = "0.9";
  ASSERT_EQ(kLaunchOk, launcher_save(l));
  EXPECT_EQ("0.9", profile_value(ini, "", "CAMERA_ZOOM_MODIFIER"));

  // A required file gone since start-up stops SAVE before the user file.
  DeleteFileA((tree.LP + "data\\fifa.fat").c_str());
  l.m.c.tx1 = "CHANGED=1";
  EXPECT_EQ(kLaunchMissingFiles, launcher_save(l));
  EXPECT_EQ("<absent>", profile_value(ini, "", "CHANGED"));
}

TEST_F(LauncherTest, ClearedSaveSwitchLeavesUserIniAloneAndDropsItOnClose) {
  const char before[] = "KEEP=1\r\n";
  put_text(tree.user_ini(), before);
  set_setting("c2", "0");
  Launcher l;
  ASSERT_EQ(kLaunchOk, launcher_startup(l, tree.folder));
  ASSERT_EQ(kCleared, l.m.c.check[2]);
  ASSERT_EQ(kLaunchOk, launcher_save(l));
  EXPECT_NE(std::string::npos, l.MString.find(" AUDIO=1 "));
  EXPECT_EQ(before, text_of(read_file(tree.user_ini())));
  launcher_close(l);
  EXPECT_FALSE(file_exists(tree.user_ini()));

  // Ticked again: closing keeps the file that SAVE wrote.
  set_check(l.m, 2, kTicked);
  ASSERT_EQ(kLaunchOk, launcher_save(l));
  launcher_close(l);
  EXPECT_TRUE(file_exists(tree.user_ini()));
}

TEST_F(LauncherTest, SettingsSurviveARunAndBadValuesAreIgnored) {
  set_setting("cb1", "7");    // three teams only
  set_setting("c3", "5");     // no check box state
  set_setting("c5", "abc");
  set_setting("cb9", "9");    // "On The Pitch"
  set_setting("c29", "1");    // "Penalty MODE" is never restored
  set_setting("c71", "-0.3");
  set_setting("YC", "WINDOWED=1");
  std::string text_before;
  {
    Launcher l;
    ASSERT_EQ(kLaunchOk, launcher_startup(l, tree.folder));
    EXPECT_EQ(-1, l.m.c.combo[1]);
    EXPECT_EQ("", l.m.OptSlot[51]);
    EXPECT_EQ("AUDIO=0", l.m.OptSlot[3]);
    EXPECT_EQ("WINDOWED=0", l.m.OptSlot[5]);
    EXPECT_EQ("OPTIONS/CAMERA=15", l.m.OptSlot[59]);
    EXPECT_EQ("DEBUG_SHOOTOUT=0", l.m.OptSlot[29]);
    EXPECT_EQ("WINDOWED=1", l.m.c.tx1);
    set_check(l.m, 29, kTicked);
    set_combo(l.m, 5, 1);
    set_resolution(l.m, "1440x900x32");
    ASSERT_EQ(kLaunchOk, launcher_save(l));
    text_before = l.MString;
    launcher_close(l);
  }
  EXPECT_EQ("-1", get_setting("cb1"));
  EXPECT_EQ("0", get_setting("c3"));
  EXPECT_EQ("1", get_setting("c29"));
  EXPECT_EQ("2", get_setting("c18"));
  EXPECT_EQ("1440x900x32", get_setting("cb7"));
  EXPECT_EQ("-0.3", get_setting("c71"));
  EXPECT_EQ("-1", get_setting("cb18"));
  EXPECT_EQ("0", get_setting("c20"));

  Launcher l;
  ASSERT_EQ(kLaunchOk, launcher_startup(l, tree.folder));
  ASSERT_EQ(kLaunchOk, launcher_save(l));
  const std::string& text_after = l.MString;
  // Everything comes back except "Penalty MODE".
  std::string expected = text_before;
  size_t at = expected.find("DEBUG_SHOOTOUT=1");
  ASSERT_NE(std::string::npos, at);
  expected.replace(at, 16, "DEBUG_SHOOTOUT=0");
  EXPECT_EQ(expected, text_after);
}

namespace {

// A text of the system's code page.
std::string ansi(const wchar_t* text) {
  char buf[256];
  BOOL lost = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, buf, sizeof buf, NULL, &lost);
  EXPECT_TRUE(n > 0 && !lost) << "code page " << GetACP() << " lacks a letter";
  return n > 0 ? std::string(buf, n - 1) : std::string();
}

}  // namespace

// Letters beyond ASCII sort among the others and without regard to their
// case, as the system's code page knows them: not after "Zeta".
TEST_F(LauncherTest, PickListsSortLettersOfTheCodePageWithoutCase) {
  const std::string a_umlaut = ansi(L"\u00c4rger"), o_lower = ansi(L"\u00f6ster"),
                    o_upper = ansi(L"\u00d6stra");
  put_text(tree.LP + "PTWK\\teams.ini", "Zeta FC,77\r\n" + o_upper + ",5\r\narsenal,1\r\n" +
                                           a_umlaut + ",9\r\n" + o_lower + ",6\r\nReal,243\r\n");
  put_text(tree.LP + "PTWK\\stads.ini", "Zenith,5\r\n" + o_upper + ",3\r\n");
  Launcher l;
  ASSERT_EQ(kLaunchOk, launcher_startup(l, tree.folder));
  EXPECT_EQ(TextList({a_umlaut, "arsenal", o_lower, o_upper, "Real", "Zeta FC"}), l.cat.team_names);
  EXPECT_EQ(TextList({o_upper, "Zenith"}), l.cat.stad_names);
  // The first name of each list is the default choice.
  EXPECT_EQ("HOME_TEAM=9", l.m.OptSlot[51]);
  EXPECT_EQ("STADIUM=3", l.m.OptSlot[55]);
  set_combo(l.m, 2, 3);
  EXPECT_EQ("AWAY_TEAM=5", l.m.OptSlot[52]);
}

TEST_F(LauncherTest, LogoFallsBackToTheLaunchersPicture) {
  std::string logos = tree.LP + "data\\easo\\fifa\\images\\logos";
  for (const char* dir : {"data\\easo", "data\\easo\\fifa", "data\\easo\\fifa\\images",
                          "data\\easo\\fifa\\images\\logos"})
    CreateDirectoryA((tree.LP + dir).c_str(), NULL);
  Bytes jpeg = fixture("logo.jpg");
  ASSERT_TRUE(jpeg.size() > 2 && jpeg[0] == 0xFF && jpeg[1] == 0xD8) << "no JPEG fixture";
  ASSERT_TRUE(write_file(logos + "\\logo1.jpg", jpeg));
  Launcher l;
  ASSERT_EQ(kLaunchOk, launcher_startup(l, tree.folder));
  EXPECT_EQ(tree.LP + "\\data\\easo\\fifa\\images\\logos\\logo1.jpg", choose_logo(l, 0));
  set_combo(l.m, 2, 1);  // "Real": no logo file
  EXPECT_EQ(tree.folder + "\\de.jpg", choose_logo(l, 1));
}

namespace {

// Ends every stand-in process; false when none ran.
bool end_standins() {
  bool found = false;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 pe;
  pe.dwSize = sizeof pe;
  for (BOOL more = Process32First(snap, &pe); more; more = Process32Next(snap, &pe)) {
    if (lstrcmpiA(pe.szExeFile, kGameExe) != 0) continue;
    found = true;
    HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pe.th32ProcessID);
    if (p) {
      TerminateProcess(p, 0);
      WaitForSingleObject(p, 5000);
      CloseHandle(p);
    }
  }
  CloseHandle(snap);
  return found;
}

// Waits for the stand-in's record, then ends every stand-in process.
std::vector<std::string> take_standin_record(const std::string& LP) {
  std::string record = LP + "standin.txt";
  for (int i = 0; i < 600 && !file_exists(record); ++i) Sleep(50);
  std::vector<std::string> lines;
  std::string text = text_of(read_file(record));
  size_t start = 0, end;
  while ((end = text.find("\r\n", start)) != std::string::npos) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  end_standins();
  DeleteFileA(record.c_str());
  return lines;
}

}  // namespace

TEST_F(LauncherTest, StartPassesTheExactParameterTextToTheGame) {
  const char* standin = getenv("GAME_STANDIN");
  ASSERT_TRUE(standin) << "GAME_STANDIN not set";
  ASSERT_TRUE(CopyFileA(windows_path(standin).c_str(), (tree.LP + kGameExe).c_str(), FALSE));
  Launcher l;
  ASSERT_EQ(kLaunchOk, launcher_startup(l, tree.folder));
  l.m.c.tx1 = "WINDOWED=1  OPTIONS/CAMERA=3";

  for (bool quick : {false, true}) {
    ASSERT_EQ(kLaunchOk, launcher_start(l, quick, NULL));
    std::vector<std::string> got = take_standin_record(tree.LP);
    ASSERT_EQ(3u, got.size()) << "quick " << quick;
    std::string expected = (quick ? " SKIP_FE=1 " : " ") + l.MString + " " + l.m.c.tx1;
    // The parameter text follows the program name and one separating space.
    EXPECT_EQ(" " + expected, got[2]) << "quick " << quick;
    std::string cwd = got[1];
    if (cwd.empty() || cwd.back() != '\\') cwd += '\\';
    EXPECT_EQ(0, lstrcmpiA(tree.LP.c_str(), cwd.c_str())) << got[1];
  }
}

// F12 ends a game that grants no more than all access as Windows XP defines
// it (with the limited rights later systems derive from it): XP refuses a
// wider mask. A game that grants less is left running.
TEST_F(LauncherTest, EndProcessAsksOnlyForWhatWindowsXpGrants) {
  const char* standin = getenv("GAME_STANDIN");
  ASSERT_TRUE(standin) << "GAME_STANDIN not set";
  std::string game = tree.LP + kGameExe;
  ASSERT_TRUE(CopyFileA(windows_path(standin).c_str(), game.c_str(), FALSE));
  struct Case {
    const char* dacl;  // of the game process, for everyone
    bool ends;
  } cases[] = {
      {"D:(A;;0x1F3FFF;;;WD)", true},
      {"D:(A;;0x100001;;;WD)", false},  // terminate and wait only
  };
  for (const Case& c : cases) {
    PSECURITY_DESCRIPTOR sd = NULL;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(c.dacl, SDDL_REVISION_1, &sd,
                                                                     NULL));
    SECURITY_ATTRIBUTES sa = {sizeof sa, sd, FALSE};
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi;
    std::string command = "\"" + game + "\"";
    ASSERT_TRUE(CreateProcessA(game.c_str(), &command[0], &sa, NULL, FALSE, 0, NULL,
                               tree.LP.c_str(), &si, &pi));
    LocalFree(sd);
    bool ended = end_process(pi.dwProcessId);
    EXPECT_EQ(c.ends, ended) << c.dacl;
    DWORD wait = WaitForSingleObject(pi.hProcess, ended ? 10000 : 0), code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    if (c.ends) EXPECT_TRUE(wait == WAIT_OBJECT_0 && code == 0) << c.dacl << " exit code " << code;
    else EXPECT_EQ((DWORD)WAIT_TIMEOUT, wait) << c.dacl;
    TerminateProcess(pi.hProcess, 0);  // whatever is left of it
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  DeleteFileA((tree.LP + "standin.txt").c_str());
}

// Catalogue lines the rules make odd entries of: no comma, blanks only, a
// NUL byte, LF-only endings. The game still gets every option line.
TEST_F(LauncherTest, OddCatalogueLinesKeepTheOptionTextWhole) {
  const char* standin = getenv("GAME_STANDIN");
  ASSERT_TRUE(standin) << "GAME_STANDIN not set";
  ASSERT_TRUE(CopyFileA(windows_path(standin).c_str(), (tree.LP + kGameExe).c_str(), FALSE));
  const char teams[] = "Arsenal,1\0junk\r\nNoComma\r\n \t \r\n\r\nReal,243\r\n";
  ASSERT_TRUE(write_file(tree.LP + "PTWK\\teams.ini", Bytes(teams, teams + sizeof teams - 1)));
  put_text(tree.LP + "PTWK\\stads.ini",
           std::string(100 * 1024, 's') + ",9\r\nWembley,5\nAnfield,3\n");
  Launcher l;
  ASSERT_EQ(kLaunchOk, launcher_startup(l, tree.folder));
  EXPECT_EQ(TextList({" \t ", "Arsenal", "NoComma", "Real"}), l.cat.team_names);
  EXPECT_EQ("", l.m.OptSlot[51]);  // the first name, of blanks, has no comma: no line
  set_combo(l.m, 2, 1);
  EXPECT_EQ("AWAY_TEAM=1", l.m.OptSlot[52]);
  ASSERT_EQ(2u, l.cat.stad_names.size());
  EXPECT_EQ("STADIUM=9", l.m.OptSlot[55]);
  set_combo(l.m, 5, 1);  // "Wembley": its line runs to the end of the file
  EXPECT_EQ("STADIUM=5\nAnfield", l.m.OptSlot[55]);
  set_combo(l.m, 5, 0);
  l.m.c.tx1 = "LAST=1";

  ASSERT_EQ(kLaunchOk, launcher_start(l, false, NULL));
  std::vector<std::string> got = take_standin_record(tree.LP);
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ("  " + l.MString + " LAST=1", got[2]);
  EXPECT_EQ("1", profile_value(tree.user_ini(), "", "AWAY_TEAM"));
  EXPECT_EQ("1", profile_value(tree.user_ini(), "", "LAST"));
}

// Values of the store that the launcher never wrote: other types, texts
// without or with an early NUL, numbers out of range, huge texts, names of
// another case or with control characters. Start-up takes defaults or the
// laid-out state for them; closing replaces them with the controls' texts.
TEST_F(LauncherTest, GarbageInTheStoreIsIgnoredAndReplacedOnClose) {
  const std::string big(100 * 1024, 'x');
  struct Garbage {
    std::string name;
    DWORD type;
    std::string data;
  } garbage[] = {
      {"c3", REG_DWORD, std::string(4, '\0')},  // no text: as if absent
      {"c4", REG_BINARY, std::string("\0\xff\x30", 3)},
      {"cb5", REG_MULTI_SZ, std::string("1\0\0", 3)},
      {"c5", REG_SZ, "1"},                        // no terminating NUL
      {"c6", REG_SZ, ""},                         // no bytes at all
      {"c7", REG_SZ, std::string("1\0" "2", 3)},  // the text ends at its NUL
      {"c8", REG_SZ, "99999999999999999999"},
      {"c10", REG_SZ, "\xff\xfe\x01"},
      {"cb2", REG_SZ, "2147483648"},
      {"cb9", REG_SZ, "-2"},
      {"CB14", REG_SZ, "0"},                      // the store ignores case
      {std::string("c\x13", 2), REG_SZ, "0"},     // not "c3"
      {std::string("c\x12", 2), REG_SZ, "0"},     // not "c2"
      {std::string(300, 'z'), REG_SZ, "1"},
      {"cb7", REG_SZ, "R" + big},
      {"YC", REG_SZ, "LONG=" + big},
  };
  for (const Garbage& g : garbage) set_raw_setting("PTW", g.name, g.type, g.data);

  std::string first_text;
  {
    Launcher l;
    ASSERT_EQ(kLaunchOk, launcher_startup(l, tree.folder));
    struct Expect {
      int slot;
      const char* line;
    } lines[] = {
        {3, "AUDIO=1"},  {4, "VIDEO=1"}, {5, "WINDOWED=1"}, {6, "SPEECH=0"},
        {7, "DISABLE_NIS=1"}, {8, "OPTIONS/OFFSIDE=0"}, {10, "OPTIONS/BOOKINGS=0"},
        {52, ""}, {55, "STADIUM=3"}, {59, ""}, {99, "HALF_SECONDS=3"},
    };
    for (const Expect& e : lines) EXPECT_EQ(e.line, l.m.OptSlot[e.slot]) << "slot " << e.slot;
    EXPECT_EQ(kTicked, l.m.c.check[2]);
    EXPECT_EQ("RESOLUTION=R" + big, l.m.OptSlot[57]);
    EXPECT_EQ("LONG=" + big, l.m.c.tx1);

    ASSERT_EQ(kLaunchOk, launcher_save(l));
    // Texts too long for a profile file are left out of it.
    std::string ini = text_of(read_file(tree.user_ini()));
    EXPECT_EQ(0u, ini.find("AUDIO=1\r\n")) << ini.substr(0, 64);
    EXPECT_EQ(std::string::npos, ini.find("LONG="));
    EXPECT_EQ(std::string::npos, ini.find("RESOLUTION="));
    EXPECT_NE(std::string::npos, ini.find("\r\nHALF_SECONDS=3\r\n"));
    first_text = l.MString;
    launcher_close(l);
  }
  struct Stored {
    const char* key;
    std::string text;
  } stored[] = {
      {"c2", "1"},  {"c3", "1"},  {"c4", "1"},   {"cb5", "0"},  {"c5", "1"},
      {"c6", "0"},  {"c7", "1"},  {"c8", "0"},   {"c10", "0"},  {"cb2", "-1"},
      {"cb9", "-1"}, {"cb14", "0"}, {"cb7", "R" + big}, {"YC", "LONG=" + big},
  };
  for (const Stored& s : stored) EXPECT_EQ(s.text, get_setting(s.key)) << s.key;

  // What was stored comes back as it was.
  Launcher again;
  ASSERT_EQ(kLaunchOk, launcher_startup(again, tree.folder));
  ASSERT_EQ(kLaunchOk, launcher_save(again));
  EXPECT_TRUE(first_text == again.MString);
}

TEST_F(LauncherTest, GarbageInTheToolSectionIsIgnoredAndReplaced) {
  set_raw_setting("TT", "c1", REG_DWORD, std::string("\0\0\0\0", 4));
  set_raw_setting("TT", "c7", REG_SZ, std::string("\x01", 1));  // laid out: cleared
  set_raw_setting("TT", "C3", REG_SZ, "0");  // the store ignores case
  set_raw_setting("TT", "c10", REG_SZ, "1");  // no terminating NUL
  set_raw_setting("TT", "tr", REG_BINARY, std::string("\x05\0", 2));
  ToolState t;
  restore_tool(t, load_settings(kToolSection));
  EXPECT_EQ("RMCONFIG_DATA/PITCH_SHADOW_RENDER=1", t.CfgSlot[1]);
  EXPECT_EQ("RMCONFIG_DATA/CROWD_RENDER=0", t.CfgSlot[7]);
  EXPECT_EQ("RMCONFIG_DATA/PLAYERSHADOW_ENABLED=0", t.CfgSlot[3]);
  EXPECT_EQ("DISABLE_DOF=0", t.CfgSlot[10]);
  EXPECT_EQ("2", t.Tr);
  ASSERT_TRUE(store_settings(kToolSection, tool_settings(t)));
  EXPECT_EQ("1", get_setting("c1", "TT"));
  EXPECT_EQ("0", get_setting("c7", "TT"));
  EXPECT_EQ("0", get_setting("c3", "TT"));
  EXPECT_EQ("2", get_setting("tr", "TT"));
}

namespace {

// Names the launcher writes, which must not turn up in a folder the
// profile functions fall back to.
void expect_no_stray_files(const std::string& dir) {
  for (const char* name : {"user.ini", "bak_locale.ini", "bak_sku.ini", "bak_situation.ini"})
    EXPECT_FALSE(file_exists(dir + "\\" + name)) << dir << "\\" << name;
}

std::string windows_folder() {
  char dir[MAX_PATH];
  GetWindowsDirectoryA(dir, MAX_PATH);
  return dir;
}

std::string current_folder() {
  char dir[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, dir);
  return dir;
}

}  // namespace

// A "user.ini" marked read-only cannot be deleted or rewritten: SAVE and
// START go on without it, closing leaves it, and the game still gets its
// options on the command line. A read-only "locale.ini" is backed up but
// stays.
TEST_F(LauncherTest, ReadOnlyUserIniIsLeftAsItWas) {
  const char* standin = getenv("GAME_STANDIN");
  ASSERT_TRUE(standin) << "GAME_STANDIN not set";
  ASSERT_TRUE(CopyFileA(windows_path(standin).c_str(), (tree.LP + kGameExe).c_str(), FALSE));
  const char before[] = "KEEP=1\r\n";
  put_text(tree.user_ini(), before);
  ASSERT_TRUE(SetFileAttributesA(tree.user_ini().c_str(), FILE_ATTRIBUTE_READONLY));
  put_text(tree.LP + "locale.ini", "loc=1\r\n");
  ASSERT_TRUE(SetFileAttributesA((tree.LP + "locale.ini").c_str(), FILE_ATTRIBUTE_READONLY));

  Launcher l;
  ASSERT_EQ(kLaunchOk, launcher_startup(l, tree.folder));
  EXPECT_EQ("loc=1\r\n", text_of(read_file(tree.LP + "locale.ini")));
  EXPECT_EQ("loc=1\r\n", text_of(read_file(tree.LP + "bak_locale.ini")));
  l.m.c.tx1 = "NEW=1";
  ASSERT_EQ(kLaunchOk, launcher_save(l));
  ASSERT_EQ(kLaunchOk, launcher_start(l, true, NULL));
  std::vector<std::string> got = take_standin_record(tree.LP);
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ("  SKIP_FE=1 " + l.MString + " NEW=1", got[2]);
  EXPECT_EQ(before, text_of(read_file(tree.user_ini())));

  set_check(l.m, 2, kCleared);  // closing would drop the file
  launcher_close(l);
  EXPECT_EQ(before, text_of(read_file(tree.user_ini())));
  EXPECT_NE(0u, GetFileAttributesA(tree.user_ini().c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ("0", get_setting("c2"));  // the store is written all the same
  expect_no_stray_files(windows_folder());
  expect_no_stray_files(current_folder());
}

namespace {

// Every file under dir with its contents, in a stable order.
void list_tree(const std::string& dir, std::string& out) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> names;
  do {
    if (lstrcmpA(found.cFileName, ".") && lstrcmpA(found.cFileName, ".."))
      names.push_back(found.cFileName);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = dir + "\\" + name;
    DWORD attributes = GetFileAttributesA(path.c_str());
    out += path + "\n";
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) list_tree(path, out);
    else out += text_of(read_file(path)) + "\n";
  }
}

}  // namespace

// The game tree on a drive that refuses every write (READONLY_GAME names its
// root; tests/launcher/readonly_drive.sh mounts it). Start-up, SAVE, START
// and closing run through without a message, change nothing on the drive
// and write nothing elsewhere but the settings store.
TEST(ReadOnlyDrive, StartSaveAndCloseChangeNothing) {
  const char* root = getenv("READONLY_GAME");
  if (!root || !*root) GTEST_SKIP() << "READONLY_GAME not set";
  std::string LP = root;
  if (LP.back() != '\\') LP += '\\';
  clear_settings();
  std::string before;
  list_tree(LP.substr(0, LP.size() - 1), before);
  ASSERT_NE(std::string::npos, before.find("locale.ini")) << before.substr(0, 200);
  ASSERT_NE(std::string::npos, before.find("user.ini"));
  ASSERT_EQ(INVALID_HANDLE_VALUE,
            CreateFileA((LP + "probe.txt").c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL))
      << "the drive takes writes";
  {
    Launcher l;
    ASSERT_EQ(kLaunchOk, launcher_startup(l, LP + "PTWK\\PW10"));
    EXPECT_EQ("HOME_TEAM=1", l.m.OptSlot[51]);
    l.m.c.tx1 = "NEW=1";
    EXPECT_EQ(kLaunchOk, launcher_save(l));
    EXPECT_EQ(kLaunchOk, launcher_start(l, false, NULL));
    bool started = false;
    for (int i = 0; i < 200 && !(started = end_standins()); ++i) Sleep(50);
    EXPECT_TRUE(started) << "the game did not start";
    set_check(l.m, 2, kCleared);
    launcher_close(l);
  }
  std::string after;
  list_tree(LP.substr(0, LP.size() - 1), after);
  EXPECT_TRUE(before == after) << "the read-only drive changed";
  EXPECT_EQ("0", get_setting("c2"));
  expect_no_stray_files(windows_folder());
  expect_no_stray_files(current_folder());
  clear_settings();
}
