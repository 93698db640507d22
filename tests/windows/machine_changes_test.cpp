// The finishing step's changes to a real (Wine) machine: shell links read
// back through the shell, INI and registry lists, key trees, shared counts,
// a self-registering component and a font.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>
#include <shlobj.h>

#include "actions/action_lists.h"
#include "actions/registration.h"
#include "actions/shortcuts.h"
#include "core/file_record.h"
#include "core/fonts.h"
#include "core/package_format.h"
#include "core/registry_tree.h"
#include "package_fixture.h"

namespace {

std::string folder_of(int csidl) {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(NULL, csidl, NULL, 0, path);
  return path;
}

struct LinkInfo {
  bool loaded = false;
  std::string path, arguments, icon, working;
  int icon_index = -1;
  uint32_t show = 0;
};

LinkInfo read_link(const std::string& file) {
  LinkInfo info;
  IShellLinkA* link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              (void**)&link)))
    return info;
  IPersistFile* persist;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&persist))) {
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
    if (SUCCEEDED(persist->Load(wide, STGM_READ))) {
      char text[MAX_PATH];
      info.loaded = true;
      link->GetPath(text, MAX_PATH, NULL, SLGP_RAWPATH);
      info.path = text;
      link->GetArguments(text, MAX_PATH);
      info.arguments = text;
      link->GetWorkingDirectory(text, MAX_PATH);
      info.working = text;
      link->GetIconLocation(text, MAX_PATH, &info.icon_index);
      info.icon = text;
    }
    persist->Release();
  }
  link->Release();
  // The shell link format keeps the show command at 0x3C; read it there,
  // since Wine's GetShowCmd after Load does not report it.
  Bytes b = read_file(file);
  if (b.size() >= 0x40) info.show = get_u32(b.data() + 0x3C);
  return info;
}

uint32_t read_u32_at(const Bytes& b, size_t at) { return get_u32(b.data() + at); }

// Reads one u16-length text of a shortcut entry.
std::string take_text(const Bytes& b, size_t& at) {
  uint16_t n = get_u16(b.data() + at);
  std::string s(b.begin() + at + 2, b.begin() + at + 2 + n);
  at += 2 + n;
  return s;
}

class MachineChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(NULL);
    dir = make_temp_dir();
    init_setup_state(state);
    state.is_nt = true;
    state.windows_version_bit = 0x80000;
    state.current_language = 0;
    copy_path(state.install_dir, (dir + "\\").c_str());
    copy_path(state.source_path, (dir + "\\src\\setup.exe").c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\PackTest\\SelfReg");
    delete_key_tree(HKEY_CURRENT_USER, "Software\\PackTest");
  }
  void TearDown() override {
    for (const std::string& f : made) DeleteFileA(f.c_str());
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) RemoveDirectoryA(it->c_str());
    delete_key_tree(HKEY_CURRENT_USER, "Software\\PackTest");
    remove_tree(dir);
    CoUninitialize();
  }

  SetupState state;
  std::string dir;
  std::vector<std::string> made, folders;
};

TEST_F(MachineChangesTest, ShortcutFolderSpecs) {
  std::string target = dir + "\\game.exe";
  std::string icon = dir + "\\game.ico";
  write_file(target, text_bytes("MZ"));
  struct Case {
    const char* spec;
    bool all_users, nt;
    int csidl;
    const char* sub;
    uint8_t level;
    int show;
    uint32_t want_show;
  } cases[] = {
      {"PackTest\\Sub", false, true, CSIDL_PROGRAMS, "\\PackTest\\Sub", 1, 0, SW_SHOWNORMAL},
      {"packtest\\Common", true, true, CSIDL_COMMON_PROGRAMS, "\\packtest\\Common", 1, 1,
       SW_SHOWMINNOACTIVE},
      {"#start menu#", false, true, CSIDL_STARTMENU, "", 0, 2, SW_SHOWMAXIMIZED},
      {"#Start Menu#\\PackTest", true, true, CSIDL_COMMON_STARTMENU, "\\PackTest", 0, 3,
       SW_SHOWNORMAL},
      {"#Startup#", false, true, CSIDL_STARTUP, "", 0, 0, SW_SHOWNORMAL},
      {"#STARTUP#", true, true, CSIDL_COMMON_STARTUP, "", 0, 0, SW_SHOWNORMAL},
      {"#QuickLaunch#", false, true, CSIDL_APPDATA,
       "\\Microsoft\\Internet Explorer\\Quick Launch", 0, 0, SW_SHOWNORMAL},
      {"#QuickLaunch#", true, true, CSIDL_COMMON_APPDATA,
       "\\Microsoft\\Internet Explorer\\Quick Launch", 0, 0, SW_SHOWNORMAL},
      {"#Desktop#", false, true, CSIDL_DESKTOPDIRECTORY, "", 0, 0, SW_SHOWNORMAL},
      {"#Desktop#\\Pack\\Test", true, true, CSIDL_COMMON_DESKTOPDIRECTORY, "\\Pack\\Test", 1, 0,
       SW_SHOWNORMAL},
      {"#Desktop#", true, false, CSIDL_DESKTOPDIRECTORY, "", 0, 0, SW_SHOWNORMAL},  // 95/98/Me
      {"", false, true, CSIDL_PROGRAMS, "", 0, 0, SW_SHOWNORMAL},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    state.is_nt = c.nt;
    std::string name = "Pack Test " + std::to_string(i++) + ".lnk";
    std::string log = dir + "\\log.bin";
    FileHandle h = create_for_writing(log.c_str());
    ASSERT_TRUE(create_shortcut(state, target.c_str(), c.spec, name.c_str(), "/x \"a b\"",
                                c.show ? icon.c_str() : "", c.show, c.show, c.all_users, h));
    close_file(h);
    std::string folder = folder_of(c.csidl) + c.sub;
    std::string file = folder + "\\" + name;
    made.push_back(file);
    if (*c.sub && c.sub[1] != 'M') {
      folders.push_back(folder_of(c.csidl) + "\\" + std::string(c.sub + 1, strcspn(c.sub + 1, "\\")));
      folders.push_back(folder);
    }
    LinkInfo info = read_link(file);
    ASSERT_TRUE(info.loaded) << file;
    EXPECT_EQ(target, info.path);
    EXPECT_EQ("/x \"a b\"", info.arguments);
    EXPECT_EQ(dir, info.working);
    EXPECT_EQ(c.want_show, info.show);
    if (c.show) {
      EXPECT_EQ(icon, info.icon);
      EXPECT_EQ(c.show, info.icon_index);
    }
    Bytes entry = read_file(log);
    size_t at = 1;
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(c.level, entry[0]);
    EXPECT_EQ(folder, take_text(entry, at));
    EXPECT_EQ("", take_text(entry, at));  // saved where asked
    EXPECT_EQ(name, take_text(entry, at));
    EXPECT_EQ(entry.size(), at);
  }
}

TEST_F(MachineChangesTest, ShortcutsOfTheFileListAndTheirBlock) {
  TestFileRecord game, extra, hidden;
  game.strings = {"game.exe", "PackTest\\Two Levels;#Desktop#;", "Game.lnk", "-w #InstallDir#",
                  "game.ico", "Game Desktop.lnk", "-d", "desk.ico"};
  game.extra_flags = 2 | (1 << 2);  // menu maximised, desktop minimised
  extra.strings = {"readme.txt", "#Start Menu#", "Readme.lnk"};
  extra.flags |= kFileNotRemovable;  // made, not logged
  hidden.flags = 0x40000;            // another Windows version
  hidden.strings = {"old.exe", "", "Old.lnk"};
  Bytes list = file_list({game, extra, hidden});
  list[4 + 6] = 5;  // icon index of the first record's start-menu shortcut
  state.current_file_list = list.data() + 4;
  state.current_file_count = 3;

  std::string log = dir + "\\uninstall.bin";
  write_file(log, text_bytes("prefix"));
  FileHandle h = open_for_update(log.c_str());
  seek_file(h, 6);
  create_shortcuts(state, h);
  EXPECT_EQ(file_size(h), file_position(h));
  close_file(h);

  std::string programs = folder_of(CSIDL_PROGRAMS), desktop = folder_of(CSIDL_DESKTOPDIRECTORY);
  std::string menu_folder = programs + "\\PackTest\\Two Levels";
  made = {menu_folder + "\\Game.lnk", desktop + "\\Game.lnk", desktop + "\\Game Desktop.lnk",
          folder_of(CSIDL_STARTMENU) + "\\Readme.lnk"};
  folders = {programs + "\\PackTest", menu_folder};
  for (const std::string& f : made) EXPECT_TRUE(file_exists(f)) << f;
  EXPECT_FALSE(file_exists(programs + "\\Old.lnk"));

  LinkInfo menu = read_link(made[0]);
  EXPECT_EQ(dir + "\\game.exe", menu.path);
  EXPECT_EQ("-w " + dir, menu.arguments);
  EXPECT_EQ(dir + "\\game.ico", menu.icon);
  EXPECT_EQ(5, menu.icon_index);
  EXPECT_EQ((uint32_t)SW_SHOWMAXIMIZED, menu.show);
  LinkInfo desk = read_link(made[2]);
  EXPECT_EQ("-d", desk.arguments);
  EXPECT_EQ(dir + "\\desk.ico", desk.icon);
  EXPECT_EQ(0, desk.icon_index);
  EXPECT_EQ((uint32_t)SW_SHOWMINNOACTIVE, desk.show);

  Bytes b = read_file(log);
  ASSERT_GE(b.size(), 18u);
  EXPECT_EQ(kTagShortcutEntries, get_u16(b.data() + 6));
  EXPECT_EQ(0, get_u16(b.data() + 8));
  EXPECT_EQ(b.size() - 14, read_u32_at(b, 10));
  EXPECT_EQ(3u, read_u32_at(b, 14));
  size_t at = 18;
  struct Want {
    uint8_t level;
    std::string folder, name;
  } wants[] = {{1, menu_folder, "Game.lnk"}, {0, desktop, "Game.lnk"},
               {0, desktop, "Game Desktop.lnk"}};
  for (const Want& w : wants) {
    EXPECT_EQ(w.level, b[at++]);
    EXPECT_EQ(w.folder, take_text(b, at));
    EXPECT_EQ("", take_text(b, at));
    EXPECT_EQ(w.name, take_text(b, at));
  }
  EXPECT_EQ(b.size(), at);
}

std::string profile(const std::string& file, const char* section, const char* key) {
  char out[64];
  GetPrivateProfileStringA(section, key, "<none>", out, sizeof(out), file.c_str());
  return out;
}

// A registry value as type and bytes; type 0 when missing.
std::pair<DWORD, Bytes> value_of(HKEY root, const char* key, const char* name) {
  HKEY h;
  std::pair<DWORD, Bytes> v(0, Bytes());
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return v;
  BYTE data[256];
  DWORD size = sizeof(data), type;
  if (RegQueryValueExA(h, name, NULL, &type, data, &size) == ERROR_SUCCESS)
    v = {type, Bytes(data, data + size)};
  RegCloseKey(h);
  return v;
}

void set_text(HKEY root, const char* key, const char* name, const char* text) {
  HKEY h;
  RegCreateKeyExA(root, key, 0, NULL, 0, KEY_WRITE, NULL, &h, NULL);
  RegSetValueExA(h, name, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1);
  RegCloseKey(h);
}

void put_text(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

TEST_F(MachineChangesTest, IniEntries) {
  std::string ini = dir + "\\game.ini";
  write_file(ini, text_bytes("[Main]\r\nKept=old\r\nEmpty=\r\n"));
  Bytes list = {4, 0};
  struct Entry {
    uint8_t flags;
    const char *key, *value;
  } entries[] = {{kIniOnlyIfAbsent, "Kept", "new"},
                 {kIniOnlyIfAbsent, "Empty", "filled"},
                 {kIniOnlyIfAbsent, "Added", "#InstallDir#"},
                 {0, "Replaced", "x"}};
  for (const Entry& e : entries) {
    list.push_back(e.flags);
    put_text(list, "#InstallDir#\\game.ini");
    put_text(list, "Main");
    put_text(list, e.key);
    put_text(list, e.value);
  }
  unscramble_list(list.data(), (uint32_t)list.size(), kIniListKey);
  state.ini_entries[0] = list.data();
  state.ini_entries_size[0] = (uint32_t)list.size();
  apply_ini_entries(state);
  EXPECT_EQ("old", profile(ini, "Main", "Kept"));
  EXPECT_EQ("filled", profile(ini, "Main", "Empty"));
  EXPECT_EQ(dir, profile(ini, "Main", "Added"));
  EXPECT_EQ("x", profile(ini, "Main", "Replaced"));
}

TEST_F(MachineChangesTest, RegistryEntriesAndKeyTrees) {
  const char* base = "Software\\PackTest\\Reg";
  set_text(HKEY_CURRENT_USER, base, "Kept", "old");
  set_text(HKEY_CURRENT_USER, base, "Empty", "");
  set_text(HKEY_CURRENT_USER, base, "Gone", "x");
  set_text(HKEY_CURRENT_USER, "Software\\PackTest\\Tree\\A\\B\\C", "v", "1");
  set_text(HKEY_CURRENT_USER, "Software\\PackTest\\Tree\\D", "", "1");
  set_text(HKEY_CURRENT_USER, "Software\\PackTest\\Other", "v", "1");
  struct Entry {
    uint32_t root;
    uint8_t flags;
    const char *key, *name, *data;
  } entries[] = {
      {1, kRegOnlyIfAbsent, base, "Kept", "new"},
      {1, kRegOnlyIfAbsent, base, "Empty", "filled"},
      {1, 0, base, "Text", "#InstallDir#"},
      {9, kRegNumber, base, "Number", " -2"},     // unknown root: HKEY_CURRENT_USER
      {1, kRegNumber | kRegOnlyIfAbsent, base, "Number", "5"},
      {1, kRegNumber | kRegOnlyIfAbsent, base, "Zero", "0"},
      {1, kRegNumber | kRegOnlyIfAbsent, base, "Zero", "7"},  // 0 counts as absent
      {1, 0, base, "Binary", ":HEX:01,02,ff"},
      {1, 0, base, "Packed", ":hex:0102"},
      {1, 0, base, "Odd", ":hex:abc"},  // the last digit alone is a byte
      {1, 0, base, "Hexless", ":he"},
      {1, kRegDelete, base, "Gone", ""},
      {1, kRegDelete, "Software\\PackTest\\Tree", "", ""},
      {1, kRegDelete, "Software\\PackTest\\Missing", "", ""},
  };
  Bytes list;
  list.push_back((uint8_t)(sizeof(entries) / sizeof(entries[0])));
  list.push_back(0);
  for (const Entry& e : entries) {
    put_u32(list, e.root);
    list.push_back(e.flags);
    put_text(list, e.key);
    put_text(list, e.name);
    put_text(list, e.data);
  }
  unscramble_list(list.data(), (uint32_t)list.size(), kRegistryListKey);
  state.registry_entries[0] = list.data();
  state.registry_entries_size[0] = (uint32_t)list.size();
  apply_registry_entries(state);

  auto text = [](const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return std::make_pair((DWORD)REG_SZ, b);
  };
  auto number = [](uint32_t n) {
    Bytes b(4);
    memcpy(b.data(), &n, 4);
    return std::make_pair((DWORD)REG_DWORD, b);
  };
  HKEY cu = HKEY_CURRENT_USER;
  EXPECT_EQ(text("old"), value_of(cu, base, "Kept"));
  EXPECT_EQ(text("filled"), value_of(cu, base, "Empty"));
  EXPECT_EQ(text(dir), value_of(cu, base, "Text"));
  EXPECT_EQ(number(0xFFFFFFFE), value_of(cu, base, "Number"));
  EXPECT_EQ(number(7), value_of(cu, base, "Zero"));
  EXPECT_EQ(std::make_pair((DWORD)REG_BINARY, Bytes{1, 2, 0xFF}), value_of(cu, base, "Binary"));
  EXPECT_EQ(std::make_pair((DWORD)REG_BINARY, Bytes{1, 2}), value_of(cu, base, "Packed"));
  EXPECT_EQ(std::make_pair((DWORD)REG_BINARY, Bytes{0xAB, 0x0C}), value_of(cu, base, "Odd"));
  EXPECT_EQ(text(":he"), value_of(cu, base, "Hexless"));
  EXPECT_EQ(0u, value_of(cu, base, "Gone").first);
  HKEY h;
  EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(cu, "Software\\PackTest\\Tree", 0, KEY_READ, &h));
  EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(cu, "Software\\PackTest\\Other", 0, KEY_READ, &h));
  RegCloseKey(h);
  EXPECT_EQ(1010, delete_key_tree(cu, ""));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, delete_key_tree(cu, "Software\\PackTest\\Missing"));
}

TEST_F(MachineChangesTest, SharedCounts) {
  const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
  HKEY h;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL));
  std::string path = dir + "\\shared.dll", binary = dir + "\\binary.dll";
  uint32_t two = 2;
  RegSetValueExA(h, binary.c_str(), 0, REG_BINARY, (const BYTE*)&two, 4);
  RegCloseKey(h);
  increment_shared_count(path.c_str());
  EXPECT_EQ(std::make_pair((DWORD)REG_DWORD, Bytes{1, 0, 0, 0}),
            value_of(HKEY_LOCAL_MACHINE, key, path.c_str()));
  increment_shared_count(path.c_str());
  EXPECT_EQ(std::make_pair((DWORD)REG_DWORD, Bytes{2, 0, 0, 0}),
            value_of(HKEY_LOCAL_MACHINE, key, path.c_str()));
  increment_shared_count(binary.c_str());  // keeps its own type
  EXPECT_EQ(std::make_pair((DWORD)REG_BINARY, Bytes{3, 0, 0, 0}),
            value_of(HKEY_LOCAL_MACHINE, key, binary.c_str()));
  RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &h);
  RegDeleteValueA(h, path.c_str());
  RegDeleteValueA(h, binary.c_str());
  RegCloseKey(h);
}

TEST_F(MachineChangesTest, SelfRegisteringComponent) {
  std::string dll = dir + "\\component.dll", faulty = dir + "\\faulty.dll";
  Bytes image = read_file(env_path("SELF_REGISTERING_DLL"));
  ASSERT_FALSE(image.empty());
  write_file(dll, image);
  write_file(faulty, image);
  const char* key = "Software\\PackTest\\SelfReg";
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  for (bool vista : {false, true}) {
    SCOPED_TRACE(vista ? "regsvr32" : "in process");
    state.is_vista_or_later = vista;
    call_registration(state, dll.c_str(), true);
    Bytes want = text_bytes(dll);
    want.push_back(0);
    EXPECT_EQ(want, value_of(HKEY_CURRENT_USER, key, "Registered").second);
    call_registration(state, dll.c_str(), false);
    EXPECT_EQ(0u, value_of(HKEY_CURRENT_USER, key, "Registered").first);
  }
  // regsvr32 is waited for with the windows kept live: messages are pumped
  // while a slow component registers.
  std::string slow = dir + "\\slow.dll";
  write_file(slow, image);
  state.is_vista_or_later = true;
  static int pumps;
  pumps = 0;
  state.callbacks.pump_messages = [](SetupState&) { ++pumps; };
  call_registration(state, slow.c_str(), true);
  EXPECT_GT(pumps, 0);
  call_registration(state, slow.c_str(), false);
  state.callbacks.pump_messages = nullptr;

  // A fault inside the entry point ends the call, not the installer.
  state.is_vista_or_later = false;
  call_registration(state, faulty.c_str(), true);
  EXPECT_NE(0u, value_of(HKEY_CURRENT_USER, key, "Registered").first);
  char now[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, now);
  EXPECT_STREQ(previous, now);

  // Replaced at the next start: registered by RunOnce, the old file
  // unregistered now.
  const char* run_once = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  set_text(HKEY_LOCAL_MACHINE, run_once, "QXLaunch000", "taken");
  TestFileRecord f;
  f.flags |= kFileSelfRegistering;
  f.strings = {"component.dll"};
  Bytes record = file_record(f);
  ASSERT_TRUE(record_follow_ups(state, record.data(), dll.c_str(), kOutcomeAtRestart, nullptr));
  std::string command = "regsvr32 /s \"" + dll + "\"";
  Bytes want(command.begin(), command.end());
  want.push_back(0);
  EXPECT_EQ(want, value_of(HKEY_LOCAL_MACHINE, run_once, "QXLaunch001").second);
  EXPECT_EQ(0u, value_of(HKEY_CURRENT_USER, key, "Registered").first);
  EXPECT_EQ(2, state.run_once_counter);
  HKEY h;
  RegOpenKeyExA(HKEY_LOCAL_MACHINE, run_once, 0, KEY_ALL_ACCESS, &h);
  RegDeleteValueA(h, "QXLaunch000");
  RegDeleteValueA(h, "QXLaunch001");

  // Every name taken: nothing is scheduled, so the component stays
  // registered from the old file (the registration counts as done).
  char name[16];
  for (int i = 0; i < 100; ++i) {
    wsprintfA(name, "QXLaunch%03d", i);
    set_text(HKEY_LOCAL_MACHINE, run_once, name, "taken");
  }
  state.run_once_counter = 0;
  call_registration(state, dll.c_str(), true);
  ASSERT_NE(0u, value_of(HKEY_CURRENT_USER, key, "Registered").first);
  EXPECT_TRUE(record_follow_ups(state, record.data(), dll.c_str(), kOutcomeAtRestart, nullptr));
  EXPECT_NE(0u, value_of(HKEY_CURRENT_USER, key, "Registered").first);
  call_registration(state, dll.c_str(), false);
  for (int i = 0; i < 100; ++i) {
    wsprintfA(name, "QXLaunch%03d", i);
    RegDeleteValueA(h, name);
  }
  RegCloseKey(h);
}

TEST_F(MachineChangesTest, FontAddedAndRemoved) {
  const char* key = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
  const char* name = "DejaVu Sans (TrueType)";
  auto before = value_of(HKEY_LOCAL_MACHINE, key, name);
  HKEY h;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL);
  RegCloseKey(h);
  std::string font = dir + "\\pwtest.ttf";
  ASSERT_TRUE(write_file(font, read_file("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf")));
  change_font(font.c_str(), true, state.is_nt);
  EXPECT_EQ(text_bytes(std::string("pwtest.ttf") + '\0'),
            value_of(HKEY_LOCAL_MACHINE, key, name).second);
  change_font(font.c_str(), false, state.is_nt);
  EXPECT_EQ(0u, value_of(HKEY_LOCAL_MACHINE, key, name).first);
  if (before.first) {
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &h);
    RegSetValueExA(h, name, 0, before.first, before.second.data(), (DWORD)before.second.size());
    RegCloseKey(h);
  }
}

// A font whose name table cannot be read is still handed to the font
// table, but no registry value is made up for it.
TEST_F(MachineChangesTest, FontWithABrokenNameTable) {
  const char* key = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
  auto values = [&]() {
    HKEY h;
    DWORD count = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) == ERROR_SUCCESS) {
      RegQueryInfoKeyA(h, NULL, NULL, NULL, NULL, NULL, NULL, &count, NULL, NULL, NULL, NULL);
      RegCloseKey(h);
    }
    return count;
  };
  Bytes real = read_file("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf");
  ASSERT_GT(real.size(), 4096u);
  std::string font = dir + "\\broken.ttf";
  ASSERT_TRUE(write_file(font, Bytes(real.begin(), real.begin() + 4096)));  // tables cut off
  DWORD before = values();
  change_font(font.c_str(), true, state.is_nt);
  change_font(font.c_str(), false, state.is_nt);
  EXPECT_EQ(before, values());
}

// Type libraries and registry scripts: registered now from the installed
// file, or, for a file replaced at the next start, from the waiting copy
// (scripts) and through RunOnce (type libraries).
TEST_F(MachineChangesTest, TypeLibraryAndRegistryScript) {
  const char* typelib_key = "TypeLib\\{6B2D1E4A-3C5F-4E7A-9B1D-2A8F0C4E5D71}";
  delete_key_tree(HKEY_CLASSES_ROOT, typelib_key);
  std::string tlb = dir + "\\sky.tlb";
  Bytes library = read_file(env_path("TYPE_LIBRARY"));
  ASSERT_FALSE(library.empty());
  ASSERT_TRUE(write_file(tlb, library));
  TestFileRecord f;
  f.flags |= kFileSelfRegistering;
  f.extra_flags = 0x4000;
  f.strings = {"sky.tlb"};
  Bytes record = file_record(f);
  ASSERT_TRUE(record_follow_ups(state, record.data(), tlb.c_str(), kOutcomeInstalled, nullptr));
  std::string version = std::string(typelib_key) + "\\2.1";
  EXPECT_EQ(text_bytes(std::string("Lumen Atlas sky objects") + '\0'),
            value_of(HKEY_CLASSES_ROOT, version.c_str(), "").second);
  Bytes where = value_of(HKEY_CLASSES_ROOT, (version + "\\0\\win32").c_str(), "").second;
  std::string registered(where.begin(), where.end());
  if (registered.compare(0, 4, "\\\\?\\") == 0) registered.erase(0, 4);  // Wine's long form
  EXPECT_EQ(tlb + '\0', registered);
  delete_key_tree(HKEY_CLASSES_ROOT, typelib_key);

  const char* run_once = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  state.run_once_counter = 0;
  ASSERT_TRUE(register_file(state, record.data(), tlb.c_str(), kOutcomeAtRestart, nullptr));
  EXPECT_EQ(text_bytes("regtlib -q \"" + tlb + "\"" + '\0'),
            value_of(HKEY_LOCAL_MACHINE, run_once, "QXLaunch000").second);
  HKEY h;
  RegOpenKeyExA(HKEY_LOCAL_MACHINE, run_once, 0, KEY_ALL_ACCESS, &h);
  RegDeleteValueA(h, "QXLaunch000");
  RegCloseKey(h);
  HKEY cr;
  EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CLASSES_ROOT, typelib_key, 0, KEY_READ, &cr));

  f.extra_flags = 0x2000;
  f.strings = {"sky.reg"};
  record = file_record(f);
  auto script = [](const char* merged) {
    return text_bytes(std::string("Windows Registry Editor Version 5.00\r\n\r\n"
                                  "[HKEY_CURRENT_USER\\Software\\PackTest\\Script]\r\n"
                                  "\"Merged\"=\"") +
                      merged + "\"\r\n\"Count\"=dword:00000007\r\n");
  };
  std::string reg = dir + "\\sky.reg", waiting = dir + "\\sky.$$A";
  write_file(reg, script("installed"));
  write_file(waiting, script("waiting copy"));
  struct Case {
    int outcome;
    const char* temporary;
    const char* want;
  } cases[] = {{kOutcomeInstalled, nullptr, "installed"},
               {kOutcomeAtRestart, waiting.c_str(), "waiting copy"},
               {kOutcomeAtRestart, "", "installed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    delete_key_tree(HKEY_CURRENT_USER, "Software\\PackTest\\Script");
    ASSERT_TRUE(register_file(state, record.data(), reg.c_str(), c.outcome, c.temporary));
    EXPECT_EQ(text_bytes(std::string(c.want) + '\0'),
              value_of(HKEY_CURRENT_USER, "Software\\PackTest\\Script", "Merged").second);
    EXPECT_EQ(std::make_pair((DWORD)REG_DWORD, Bytes{7, 0, 0, 0}),
              value_of(HKEY_CURRENT_USER, "Software\\PackTest\\Script", "Count"));
  }
}

}  // namespace
