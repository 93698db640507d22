// The removal rules against the real file system, registry and shell
// folders (under Wine): what goes, what stays, and when.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "../windows/held_file.h"
#include "core/package_format.h"
#include "removal.h"
#include "uninstall_entry.h"
#include "uninstall_test_data.h"

namespace {

const char kSharedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void write_file(const std::string& path, const char* text = "x") {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  DWORD n;
  WriteFile(h, text, (DWORD)strlen(text), &n, NULL);
  CloseHandle(h);
}

std::string temp_dir(const char* name) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string dir = std::string(temp) + name;
  CreateDirectoryA(dir.c_str(), NULL);
  return dir;
}

// Holds the data's bytes for the list that points into them.
struct Loaded {
  Bytes data;
  UninstallList list;
  explicit Loaded(const Bytes& d) : data(d) {
    EXPECT_EQ(kListRead, read_uninstall_list(data.data(), data.size(), list));
  }
  ~Loaded() { free_uninstall_list(list); }
};

Removal removal_of(const Loaded& loaded, const std::string& folder) {
  Removal r;
  memset(&r, 0, sizeof r);
  r.list = &loaded.list;
  lstrcpyA(r.uninstall_folder, folder.c_str());
  return r;
}

bool read_count(const std::string& path, DWORD* count) {
  DWORD size = sizeof *count;
  return RegGetValueA(HKEY_LOCAL_MACHINE, kSharedKey, path.c_str(), RRF_RT_REG_DWORD, NULL, count,
                      &size) == ERROR_SUCCESS;
}

void set_count(const std::string& path, DWORD count) {
  HKEY h;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedKey, 0, NULL, 0, KEY_SET_VALUE, NULL, &h, NULL);
  RegSetValueExA(h, path.c_str(), 0, REG_DWORD, (const BYTE*)&count, sizeof count);
  RegCloseKey(h);
}

TEST(Removal, SharedFileGoesWithItsLastCount) {
  struct Case {
    const char* what;
    int count;  // -1: no value
    bool file_stays;
    int count_after;  // -1: no value
  } cases[] = {
      {"another product counts it", 2, true, 1},
      {"the last count", 1, false, -1},
      {"no count: kept for whoever may use it", -1, true, -1},
  };
  std::string dir = temp_dir("unshared");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = dir + "\\shared.dll";
    write_file(file);
    if (c.count >= 0) set_count(file, (DWORD)c.count);
    Loaded loaded(cat({file_entries({{dir, "shared.dll", kEntryShared}}), end_marker()}));
    Removal r = removal_of(loaded, "C:\\elsewhere");
    remove_files(r);
    EXPECT_EQ(c.file_stays, exists(file));
    DWORD after = 0;
    EXPECT_EQ(c.count_after >= 0, read_count(file, &after));
    if (c.count_after >= 0) EXPECT_EQ((DWORD)c.count_after, after);
    EXPECT_EQ(0u, r.failures);
    DeleteFileA(file.c_str());
  }
}

// The user's own files and the folders holding them stay; emptied
// subfolders of the installation go; read-only files go too.
TEST(Removal, UserFilesAndTheirFoldersStay) {
  std::string dir = temp_dir("unfolder");
  CreateDirectoryA((dir + "\\names").c_str(), NULL);
  CreateDirectoryA((dir + "\\names\\de").c_str(), NULL);
  CreateDirectoryA((dir + "\\charts").c_str(), NULL);
  CreateDirectoryA((dir + "\\saves").c_str(), NULL);
  write_file(dir + "\\readme.txt");
  write_file(dir + "\\names\\de\\a.txt");
  write_file(dir + "\\charts\\sky.txt");
  write_file(dir + "\\charts\\mine.txt");  // the user's
  write_file(dir + "\\saves\\game1.sav");  // the user's, in a listed folder
  SetFileAttributesA((dir + "\\readme.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  Loaded loaded(cat({file_entries({{".", "saves", 0},
                                   {".", "readme.txt", 0},
                                   {".\\names\\de", "a.txt", 0},
                                   {".\\charts", "sky.txt", 0}}),
                     end_marker()}));
  Removal r = removal_of(loaded, dir);
  remove_files(r);
  EXPECT_EQ(0u, r.failures);
  EXPECT_FALSE(r.restart_needed);
  EXPECT_FALSE(exists(dir + "\\readme.txt"));
  EXPECT_FALSE(exists(dir + "\\names"));
  EXPECT_FALSE(exists(dir + "\\charts\\sky.txt"));
  EXPECT_TRUE(exists(dir + "\\charts\\mine.txt"));
  EXPECT_TRUE(exists(dir + "\\saves\\game1.sav"));
  EXPECT_TRUE(exists(dir));
}

std::string pending_renames() {
  char buffer[65536];
  DWORD size = sizeof buffer;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager",
                   "PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, NULL, buffer, &size) !=
      ERROR_SUCCESS)
    return "";
  std::string all(buffer, size);
  for (char& ch : all)
    if (!ch) ch = '|';
  return all;
}

TEST(Removal, FileInUseGoesAtTheNextStart) {
  std::string dir = temp_dir("uninuse");
  CreateDirectoryA((dir + "\\bin").c_str(), NULL);
  std::string file = dir + "\\bin\\engine.dll";
  write_file(file);
  Loaded loaded(cat({file_entries({{".\\bin", "engine.dll", kEntryNotInUse}}), end_marker()}));
  Removal r = removal_of(loaded, dir);
  {
    HeldFile held(file);
    ASSERT_TRUE(held.held());
    remove_files(r);
  }
  EXPECT_TRUE(r.restart_needed);
  EXPECT_EQ(0u, r.failures);
  EXPECT_TRUE(exists(file));
  std::string renames = pending_renames();
  EXPECT_NE(std::string::npos, renames.find(file + "||")) << renames;
  // Its folder goes after it.
  EXPECT_NE(std::string::npos, renames.find(dir + "\\bin||")) << renames;
}

std::string shell_path(int csidl) {
  char path[MAX_PATH];
  SHGetFolderPathA(NULL, csidl, NULL, 0, path);
  return path;
}

// Empty subfolders go up to the shortcut's level, never the shell's own
// folders, never a folder still holding something.
TEST(Removal, ShortcutFoldersUpToTheirLevel) {
  std::string programs = shell_path(CSIDL_PROGRAMS), desktop = shell_path(CSIDL_DESKTOPDIRECTORY);
  std::string maker = programs + "\\PackUnMaker", atlas = maker + "\\Atlas";
  std::string other = programs + "\\PackUnOther", kept = other + "\\Tools";
  for (const std::string& d : {maker, atlas, other, kept}) CreateDirectoryA(d.c_str(), NULL);
  write_file(atlas + "\\Notes.lnk");
  write_file(kept + "\\Tool.lnk");
  write_file(other + "\\Someone else's.lnk");
  write_file(desktop + "\\PackUn Atlas.lnk");
  // Saved by the shell under another folder as well (a redirected menu).
  std::string moved = programs + "\\PackUnMoved", moved_atlas = moved + "\\Atlas";
  CreateDirectoryA(moved.c_str(), NULL);
  CreateDirectoryA(moved_atlas.c_str(), NULL);
  write_file(moved_atlas + "\\Notes.lnk");
  // Level 3 at the desktop would climb above it: refused when read, so the
  // deepest level the data can give is tried on a shell folder here.
  Loaded loaded(cat({file_entries({}), shortcut_entries({{1, atlas, moved_atlas, "Notes.lnk"},
                                       {1, kept, "", "Tool.lnk"},
                                       {0, desktop, "", "PackUn Atlas.lnk"}}),
                     end_marker()}));
  Removal r = removal_of(loaded, "C:\\elsewhere");
  remove_shortcuts(r);
  EXPECT_EQ(0u, r.failures);
  EXPECT_FALSE(exists(atlas));
  EXPECT_FALSE(exists(maker));
  EXPECT_FALSE(exists(kept));
  EXPECT_TRUE(exists(other + "\\Someone else's.lnk"));
  EXPECT_FALSE(exists(desktop + "\\PackUn Atlas.lnk"));
  EXPECT_TRUE(exists(desktop));
  EXPECT_TRUE(exists(programs));
  EXPECT_FALSE(exists(moved));
  DeleteFileA((other + "\\Someone else's.lnk").c_str());
  RemoveDirectoryA(other.c_str());
}

bool key_exists(HKEY root, const char* key) {
  HKEY h;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

void make_key(HKEY root, const char* key, const char* value = nullptr) {
  HKEY h;
  RegCreateKeyExA(root, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL);
  if (value) RegSetValueExA(h, value, 0, REG_SZ, (const BYTE*)"x", 2);
  RegCloseKey(h);
}

TEST(Removal, KeysAndTheirEmptyParents) {
  make_key(HKEY_CURRENT_USER, "Software\\PackUnMaker\\Atlas\\Settings", "Units");
  make_key(HKEY_CURRENT_USER, "Software\\PackUnMaker\\Globe", "Units");
  make_key(HKEY_CURRENT_USER, "Software\\PackUnLone\\Atlas", "Units");
  make_key(HKEY_CURRENT_USER, "Software\\PackUnValued\\Atlas");
  make_key(HKEY_CURRENT_USER, "Software\\PackUnValued", "Licence");
  make_key(HKEY_CURRENT_USER, "PackUnTop\\Atlas");
  make_key(HKEY_CURRENT_USER, "Software\\Classes\\PackUnType\\shell\\open");
  Loaded loaded(cat({file_entries({}), key_list({{0x80000001u, "Software\\PackUnMaker\\Atlas"},
                               {0x80000001u, "Software\\PackUnLone\\Atlas"},
                               {0x80000001u, "Software\\PackUnValued\\Atlas"},
                               {0x80000001u, "PackUnTop\\Atlas"},
                               {0x80000001u, "Software\\Classes\\PackUnType\\shell\\open"},
                               {0x80000001u, "Software\\PackUnNeverThere\\Atlas"}}),
                     end_marker()}));
  Removal r = removal_of(loaded, "C:\\elsewhere");
  remove_keys(r);
  EXPECT_EQ(0u, r.failures);
  EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, "Software\\PackUnMaker\\Atlas"));
  EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, "Software\\PackUnMaker\\Globe"));  // a sibling
  EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, "Software\\PackUnLone"));          // emptied parent
  EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, "Software"));
  EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, "Software\\PackUnValued"));  // holds a value
  EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, "PackUnTop\\Atlas"));
  EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, "PackUnTop"));  // right under the root
  // Windows' own areas keep what is above a listed key.
  EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, "Software\\Classes\\PackUnType\\shell\\open"));
  EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, "Software\\Classes\\PackUnType\\shell"));
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\PackUnMaker");
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\PackUnValued");
  RegDeleteTreeA(HKEY_CURRENT_USER, "PackUnTop");
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Classes\\PackUnType");
}

TEST(Removal, FindsItsOwnUninstallEntry) {
  const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PackUn Atlas";
  const char* decoy = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PackUn Decoy";
  HKEY h;
  RegCreateKeyExA(HKEY_CURRENT_USER, decoy, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL);
  RegSetValueExA(h, "UninstallString", 0, REG_SZ, (const BYTE*)"C:\\Other\\uninstall.exe", 23);
  RegCloseKey(h);
  RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL);
  RegSetValueExA(h, "DisplayName", 0, REG_SZ, (const BYTE*)"Atlas 2.1", 10);
  RegSetValueExA(h, "UninstallString", 0, REG_SZ, (const BYTE*)"C:\\ATLAS\\Uninstall.EXE", 23);
  RegCloseKey(h);

  UninstallEntry entry;
  find_uninstall_entry("c:\\atlas\\uninstall.exe", entry);
  EXPECT_EQ((void*)HKEY_CURRENT_USER, entry.root);
  EXPECT_STREQ(key, entry.key);
  EXPECT_STREQ("Atlas 2.1", entry.display_name);
  remove_uninstall_entry(entry);
  EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, key));
  EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, decoy));

  find_uninstall_entry("C:\\Nowhere\\uninstall.exe", entry);
  EXPECT_EQ(nullptr, entry.root);
  RegDeleteTreeA(HKEY_CURRENT_USER, decoy);
}

}  // namespace
