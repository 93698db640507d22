// Installers made by packbuild.exe from small manifests, installed with no
// window by the headless run: files on disk, outcomes, schedules for the
// next start, the uninstall data appended to the uninstaller and the
// uninstall entry; and a run stopped by an error loses nothing.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <algorithm>

#include "actions/install_run.h"
#include "core/error_codes.h"
#include "core/file_record.h"
#include "core/install_variables.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/string_table.h"
#include "held_file.h"
#include "test_files.h"

namespace {

// Uninstall entry path read and deleted under both HKCU and HKLM. Its last part matches the
// "product_name" every manifest here gives, so an entry left by one test would satisfy another's
// checks unless SetUp and TearDown delete it.
const char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Run Sample";

// Text of every message box the run shows, filled by answer_no and cleared in SetUp, so a test can
// check that no question was asked.
std::vector<std::string> g_questions;
// Message-box callback set by build_and_load: it records the question and answers 7, so any
// question the headless run asks is refused instead of waiting for a user.
int answer_no(SetupState&, const char* text, unsigned, int) {
  g_questions.push_back(text);
  return 7;  // No
}

// Appends v low byte first, the order the expected uninstall data is built in; e.g. 0x1234 gives
// 0x34 then 0x12.
void put_u16(Bytes& b, uint16_t v) {
  b.push_back((uint8_t)v);
  b.push_back((uint8_t)(v >> 8));
}

// Every name below `dir`, with its subfolder path.
void list_tree(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    // FindFirstFileA also returns the folder itself and its parent; descending into them would
    // never end.
    if (name == "." || name == "..") continue;
    out.push_back(prefix + name);
    // A folder is listed and then descended with "name\" added to the prefix, so b.bin shows as
    // "sub\deep\b.bin" after "sub" and "sub\deep".
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      list_tree(dir + "\\" + name, prefix + name + "\\", out);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  // Each call sorts the shared vector, so the result is in byte order whatever order the finds
  // return, as the literal lists compare; '$' and uppercase sort early, so "Data" comes before
  // "a.txt" and "busy.$$A" before "busy.dll".
  std::sort(out.begin(), out.end());
}

std::string read_value(HKEY root, const char* name) {
  HKEY key;
  // Distinct texts for a missing key and a missing value let one string comparison tell the two
  // apart; a value too long for the buffer also gives "<no value>".
  if (RegOpenKeyExA(root, kEntryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char value[MAX_PATH] = "";
  DWORD size = sizeof value;
  LONG r = RegQueryValueExA(key, name, NULL, NULL, (BYTE*)value, &size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? value : "<no value>";
}

class InstallRunTest : public ::testing::Test {
 protected:
  // Every test starts from a fresh temp folder with an empty src, a reset state, no recorded
  // questions, no pending renames and no uninstall entry, so leftovers cannot make a check pass.
  void SetUp() override {
    dir = make_temp_dir();
    app = dir + "\\App";
    init_setup_state(state);
    g_questions.clear();
    clear_pending_renames();
    RegDeleteKeyA(HKEY_CURRENT_USER, kEntryKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEntryKey);
    CreateDirectoryA((dir + "\\src").c_str(), NULL);
  }
  void TearDown() override {
    // The package file is closed and the package freed before remove_tree removes the folder that
    // holds setup.exe.
    close_file(state.data_file);
    free_package(state);
    clear_pending_renames();
    RegDeleteKeyA(HKEY_CURRENT_USER, kEntryKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEntryKey);
    remove_tree(dir);
  }

  // Sources go to dir\src, the folder the manifests' "src/..." paths name.
  void source(const std::string& name, const std::string& content) {
    ASSERT_TRUE(write_file(dir + "\\src\\" + name, text_bytes(content)));
  }
  // Runs packbuild.exe on the manifest; its exit code.
  int packbuild(const std::string& manifest) {
    // The manifest is always dir\manifest.json and is overwritten on each call, so tests that
    // build in a loop rebuild from the latest text.
    std::string path = dir + "\\manifest.json";
    EXPECT_TRUE(write_file(path, text_bytes(manifest)));
    return build_installer(dir);
  }
  // Builds the installer from a language's fields and loads it as the
  // installer does.
  void build_and_load(const std::string& language_fields) {
    // language_fields is spliced in after a trailing comma, so it must be one or more JSON fields
    // with no leading comma; the product name, pages and group7 strings are the same for every
    // build.
    std::string manifest = R"({"layout": {}, "languages": [{"product_name": "Run Sample",
        "pages": [0, 3, 4, 5, 6], "strings": {"group7": [null, null, null, null, null, null, ""]},)" +
                           language_fields + "}]}";
    ASSERT_EQ(0, packbuild(manifest));
    // The installer is loaded from dir\setup.exe; the damaged-stream case rewrites that same file.
    copy_path(state.source_path, (dir + "\\setup.exe").c_str());
    ASSERT_TRUE(load_package(state));
    // The install folder is given with a trailing backslash.
    copy_path(state.install_dir, (app + "\\").c_str());
    // These are set after load_package, so the run sees these values whatever loading left in
    // them.
    state.is_nt = true;
    state.windows_version_bit = 0x80000;
    state.callbacks.message_box = answer_no;
  }
  // Records follow the order of the manifest's "files" list, which the outcome table below relies
  // on.
  uint8_t* record(uint32_t i) { return file_record_at(state.current_file_list, i); }
  std::string content(const std::string& path) {
    Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
  }

  SetupState state;
  std::string dir, app;
};

TEST_F(InstallRunTest, BuiltInstallerInstallsAndWritesUninstallData) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string shared = "pkr" + std::to_string(GetCurrentProcessId()) + ".dat";
  std::string big;
  // 20000 letters following i*7 mod 26, so the pattern repeats every 26 characters.
  for (int i = 0; i < 20000; ++i) big += (char)('a' + i * 7 % 26);
  source("a.txt", "alpha");
  source("b.bin", big);
  source("config.ini", "[new]");
  source("busy.dll", "new busy");
  source("old.exe", "an older program");
  source("shared.dat", "shared");
  source("kept.txt", "kept");
  source("dated.txt", "dated");
  // The uninstaller's source; its bytes begin the expected uninst.exe below.
  std::string standin = env_path("UNINSTALLER_STANDIN_EXE");
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  ASSERT_TRUE(write_file(app + "\\config.ini", text_bytes("[old]")));
  // A read-only file already in place: outcome Replaced and the attribute check after the run show
  // it is overwritten and stays read-only.
  SetFileAttributesA((app + "\\config.ini").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(write_file(app + "\\busy.dll", text_bytes("old busy")));
  ASSERT_TRUE(CopyFileA(env_path("VERSIONED_EXE").c_str(), (app + "\\checked.exe").c_str(), FALSE));
  std::string standin_json, versioned_json;
  // Backslashes are doubled so the path can sit inside a JSON string.
  for (char c : standin) standin_json += c == '\\' ? std::string("\\\\") : std::string(1, c);
  build_and_load(R"("flags": ["write_uninstall_entry"],
      "uninstall_keys": [{"root": "HKCU", "key": "Software\\Run Sample"}],
      "files": [
        {"path": "uninst.exe", "uninstaller": true, "source": ")" + standin_json + R"("},
        {"path": "a.txt", "source": "src/a.txt", "storage": "zlib"},
        {"path": "sub\\deep\\b.bin", "source": "src/b.bin", "storage": "bzip2"},
        {"path": "config.ini", "source": "src/config.ini"},
        {"path": "busy.dll", "source": "src/busy.dll", "storage": "bzip2"},
        {"path": "checked.exe", "source": "src/old.exe", "flags": ["version_check"],
         "version": "1.0.0.0", "translation": 67371017},
        {"path": ")" + shared + R"(", "source": "src/shared.dat", "type": "windows",
         "flags": ["shared"]},
        {"path": "Data\\Logs", "flags": ["folder"]},
        {"path": "kept.txt", "source": "src/kept.txt", "flags": ["not_removable"],
         "extra_flags": ["read_only"]},
        {"path": "dated.txt", "source": "src/dated.txt", "flags": ["times"]}]
      )");
  // busy.dll is held open without sharing, so it cannot be overwritten now: the new copy lands in
  // busy.$$A and a rename is scheduled, giving AtRestart and restart_requested 1.
  HeldFile held(app + "\\busy.dll");
  ASSERT_TRUE(held.held());

  EXPECT_EQ(0, run_installation_headless(state));
  EXPECT_FALSE(state.installing);
  EXPECT_EQ(1, state.restart_requested);
  EXPECT_TRUE(g_questions.empty());  // (7, 29) is empty: a newer file is kept without asking
  // The uninstaller's record is back to 0 once handled.
  const int outcomes[] = {kOutcomeNone,      kOutcomeInstalled, kOutcomeInstalled,
                          kOutcomeReplaced,  kOutcomeAtRestart, kOutcomeLeft,
                          kOutcomeInstalled, kOutcomeNone,      kOutcomeInstalled,
                          kOutcomeInstalled};
  // Index 0 is uninst.exe and index 7 the Data\Logs folder, both with no outcome; index 5 is
  // checked.exe, left in place.
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(outcomes[i], record_state(record(i))) << i;
  // The end page comes next: Next from the entry before it.
  EXPECT_EQ(3, state.sequence_index);
  EXPECT_EQ(kPageResultNext, state.page_result);

  // The held process must end before busy.dll can be read, since it was opened without sharing.
  held.release();
  EXPECT_EQ("alpha", content(app + "\\a.txt"));
  EXPECT_EQ(big, content(app + "\\sub\\deep\\b.bin"));
  EXPECT_EQ("[new]", content(app + "\\config.ini"));
  EXPECT_TRUE(GetFileAttributesA((app + "\\config.ini").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(GetFileAttributesA((app + "\\kept.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesA((app + "\\config.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesA((app + "\\kept.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ("old busy", content(app + "\\busy.dll"));  // until the restart
  EXPECT_EQ("new busy", content(app + "\\busy.$$A"));
  EXPECT_NE(std::string::npos,
            pending_renames().find("\\??\\" + app + "\\busy.$$A|!\\??\\" + app + "\\busy.dll|"));
  EXPECT_EQ(read_file(env_path("VERSIONED_EXE")), read_file(app + "\\checked.exe"));
  // Type "windows" puts the shared file in the Windows folder, outside dir, so it is deleted here
  // rather than by TearDown.
  EXPECT_EQ("shared", content(std::string(windows) + "\\" + shared));
  DeleteFileA((std::string(windows) + "\\" + shared).c_str());
  WIN32_FILE_ATTRIBUTE_DATA source_info, installed_info;
  ASSERT_TRUE(GetFileAttributesExA((dir + "\\src\\dated.txt").c_str(), GetFileExInfoStandard,
                                   &source_info));
  ASSERT_TRUE(GetFileAttributesExA((app + "\\dated.txt").c_str(), GetFileExInfoStandard,
                                   &installed_info));
  // FILETIME as one 64-bit count of 100 ns ticks; 10000000 ticks make a second, so e.g.
  // 133000000012345678 becomes 133000000010000000.
  auto ticks = [](const FILETIME& t) { return (uint64_t)t.dwHighDateTime << 32 | t.dwLowDateTime; };
  EXPECT_EQ(ticks(source_info.ftLastWriteTime) / 10000000 * 10000000,
            ticks(installed_info.ftLastWriteTime));  // the source's time, in whole seconds
  std::vector<std::string> tree;
  list_tree(app, "", tree);
  // kept.txt is installed although the uninstall data below leaves it out; the folder entry
  // creates both Data and Data\Logs.
  EXPECT_EQ((std::vector<std::string>{"Data", "Data\\Logs", "a.txt", "busy.$$A", "busy.dll",
                                      "checked.exe", "config.ini", "dated.txt", "kept.txt", "sub",
                                      "sub\\deep", "sub\\deep\\b.bin", "uninst.exe"}),
            tree);

  // The stand-in, then the file entries over its last 8 bytes, the key
  // list and the end marker.
  Bytes body;
  // The count of entries that follow: eight. kept.txt, marked not_removable, is left out along
  // with the uninstaller.
  put_u32(body, 8);  // the uninstaller never lists itself
  // Each entry: folder length (u16), folder, name length (u16), name, one flags byte. Folders
  // inside the install folder start with ".".
  auto entry = [&](const std::string& folder, const std::string& name, uint8_t flags) {
    put_u16(body, (uint16_t)folder.size());
    body.insert(body.end(), folder.begin(), folder.end());
    put_u16(body, (uint16_t)name.size());
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(flags);
  };
  entry(".", "a.txt", 0);
  entry(".\\sub\\deep", "b.bin", 0);
  entry(".", "config.ini", 0);
  entry(".", "busy.dll", 0);
  entry(".", "checked.exe", 0);
  // The shared file keeps its absolute Windows folder and flag 1.
  entry(windows, shared, 1);  // shared
  entry(".\\Data", "Logs", 0);
  entry(".", "dated.txt", 0);
  Bytes want = read_file(standin);
  ASSERT_GT(want.size(), 1000u);
  // Each section is four tag bytes, its length as a u32, then its bytes; this one holds the file
  // list.
  for (uint8_t b : {0x35, 0x12, 0, 0}) want.push_back(b);
  put_u32(want, (uint32_t)body.size());
  want.insert(want.end(), body.begin(), body.end());
  std::string key = "Software\\Run Sample";
  Bytes keys;
  put_u32(keys, 1);
  // 0x80000001 is the value of HKEY_CURRENT_USER, the manifest's "HKCU" root.
  put_u32(keys, 0x80000001u);
  put_u16(keys, (uint16_t)key.size());
  keys.insert(keys.end(), key.begin(), key.end());
  for (uint8_t b : {0x37, 0x12, 0, 0}) want.push_back(b);
  put_u32(want, (uint32_t)keys.size());
  want.insert(want.end(), keys.begin(), keys.end());
  // Eight end bytes; the per-user test finds data by the 0x7F at size - 8.
  for (uint8_t b : {0x7F, 0x7F, 2, 0, 0, 0, 0, 0}) want.push_back(b);
  // Byte-for-byte comparison: the installed uninstaller is its source unchanged, then exactly
  // these sections.
  EXPECT_EQ(want, read_file(app + "\\uninst.exe"));

  EXPECT_EQ("Run Sample", read_value(HKEY_CURRENT_USER, "DisplayName"));
  EXPECT_EQ(app + "\\uninst.exe", read_value(HKEY_CURRENT_USER, "UninstallString"));
  // Without uninstall_per_machine the entry is written per user only.
  EXPECT_EQ("<no key>", read_value(HKEY_LOCAL_MACHINE, "DisplayName"));
}

// A record's run-time field (+36) as a package may carry it: any value,
// never an address. Deferred copies (shared files) still take their place
// at the finish, and nothing else is renamed, deleted or freed.
TEST_F(InstallRunTest, RunTimeFieldFromThePackageIsNeverAnAddress) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string shared = "pkf" + std::to_string(GetCurrentProcessId()) + ".dat";
  source("a.txt", "alpha");
  source("shared.dat", "shared");
  build_and_load(R"("files": [
        {"path": "a.txt", "source": "src/a.txt", "storage": "zlib"},
        {"path": ")" + shared + R"(", "source": "src/shared.dat", "type": "windows",
         "flags": ["shared"]},
        {"path": "b.txt", "source": "src/a.txt"}])");
  // Three different values, one per record, including one with all bits set.
  const uint32_t kValues[] = {0x00401000u, 0xFFFFFFFFu, 0x12345678u};
  for (uint32_t i = 0; i < 3; ++i) set_record_u32(record(i), kRecRunData, kValues[i]);

  EXPECT_EQ(0, run_installation_headless(state));
  EXPECT_EQ("alpha", content(app + "\\a.txt"));
  EXPECT_EQ("alpha", content(app + "\\b.txt"));
  std::string shared_path = std::string(windows) + "\\" + shared;
  EXPECT_EQ("shared", content(shared_path));
  // Record 1 is the shared file: it was copied at the finish and still counts as installed.
  EXPECT_EQ(kOutcomeInstalled, record_state(record(1)));
  DeleteFileA(shared_path.c_str());
  std::vector<std::string> tree;
  list_tree(app, "", tree);
  // Only the two files reach the install folder; the shared one went to the Windows folder.
  EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt"}), tree);
}

// Where the uninstall entry goes, and that a version check reads the
// program's own version resource.
TEST_F(InstallRunTest, UninstallEntryPerUserOrPerMachine) {
  std::string versioned;
  // Doubled backslashes, as for the other JSON paths.
  for (char c : env_path("VERSIONED_EXE")) versioned += c == '\\' ? std::string("\\\\") : std::string(1, c);
  struct Case {
    const char* flags;
    const char* uninstaller;
    const char* user;
    const char* machine;
  } cases[] = {
      {R"(["write_uninstall_entry"])", "true", "Run Sample", "<no key>"},
      {R"(["write_uninstall_entry", "uninstall_per_machine"])", "true", "<no key>", "Run Sample"},
      {R"(["write_uninstall_entry"])", "false", "<no key>", "<no key>"},
      {R"([])", "true", "<no key>", "<no key>"},
  };
  // Each case reloads from scratch and removes the install folder, so no case reads another's
  // uninst.exe.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + c.uninstaller);
    close_file(state.data_file);
    free_package(state);
    init_setup_state(state);
    remove_tree(app);
    source("u.exe", "uninstaller");
    build_and_load(std::string(R"("flags": )") + c.flags + R"(, "files": [
        {"path": "uninst.exe", "source": "src/u.exe", "uninstaller": )" + c.uninstaller + R"(},
        {"path": "prog.exe", "source": ")" + versioned + R"(", "flags": ["version_check", "language_check"]}])");
    // The version data follows the fixed part of the record and is read from the program at build
    // time.
    const uint8_t* version = record(1) + kRecFixedSize;
    EXPECT_EQ(0x20000u, get_u32(version));       // 2.0
    EXPECT_EQ(0u, get_u32(version + 4));         // .0.0
    EXPECT_EQ(0x04B00409u, get_u32(version + 16));  // US English, Unicode
    EXPECT_EQ(0, run_installation_headless(state));
    EXPECT_EQ(c.user, read_value(HKEY_CURRENT_USER, "DisplayName"));
    EXPECT_EQ(c.machine, read_value(HKEY_LOCAL_MACHINE, "DisplayName"));
    Bytes installed = read_file(app + "\\uninst.exe");
    // Appended data ends in the eight end bytes whose first is 0x7F; the 11-byte source
    // "uninstaller" has no 0x7F at that place.
    bool has_data = installed.size() >= 8 && installed[installed.size() - 8] == 0x7F;
    EXPECT_EQ(!strcmp(c.uninstaller, "true"), has_data);
    // Deleted after each case so the next case's "<no key>" checks start clear.
    RegDeleteKeyA(HKEY_CURRENT_USER, kEntryKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEntryKey);
  }
}

// A font the installation puts in place is listed in the uninstall data;
// one that was there before (also from an earlier installation) is marked
// not removable by the target check and left out, so that no uninstaller
// removes a font other programs may use.
TEST_F(InstallRunTest, OnlyAFontThatWasNotThereIsListed) {
  const std::string font = "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSansMono.ttf";
  // The source font must exist at this path; its backslashes are doubled for JSON below.
  ASSERT_TRUE(file_exists(font));
  std::string font_json;
  for (char c : font) font_json += c == '\\' ? std::string("\\\\") : std::string(1, c);
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string installed = std::string(windows) + "\\Fonts\\DejaVuSansMono.ttf";
  // Removes the font resource, the file in the Fonts folder and its HKLM registration, so the
  // first run finds no font in place.
  auto remove_installed_font = [&] {
    RemoveFontResourceA(installed.c_str());
    DeleteFileA(installed.c_str());
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
                      0, KEY_SET_VALUE, &h) == ERROR_SUCCESS) {
      RegDeleteValueA(h, "DejaVu Sans Mono (TrueType)");
      RegCloseKey(h);
    }
  };
  remove_installed_font();  // another test may have installed it
  ASSERT_FALSE(file_exists(installed));
  source("u.exe", "uninstaller");
  // Run 0 puts the font in place; run 1 finds it there, so its record gets kFileNotRemovable and
  // its name stays out of the uninstall data.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run ? "second installation" : "first installation");
    close_file(state.data_file);
    free_package(state);
    init_setup_state(state);
    build_and_load(R"("files": [
        {"path": "uninst.exe", "source": "src/u.exe", "uninstaller": true},
        {"path": "DejaVuSansMono.ttf", "source": ")" + font_json + R"(", "type": "fonts"}])");
    ASSERT_EQ(0, run_installation_headless(state));
    EXPECT_EQ(run == 1, (record_u32(record(1), kRecFlags) & kFileNotRemovable) != 0);
    Bytes data = read_file(app + "\\uninst.exe");
    std::string text(data.begin(), data.end());
    EXPECT_EQ(run == 0, text.find("DejaVuSansMono.ttf") != std::string::npos);
  }
  // The font is removed again, since it lives outside dir.
  remove_installed_font();
}

// Runs that stop: every existing destination stays as it was, no
// temporary copy remains, and no uninstall data or entry is written.
TEST_F(InstallRunTest, StoppedRunLosesNothing) {
  source("u.exe", "uninstaller");
  source("a.txt", "new a");
  source("busy.dll", "new busy");
  source("z.txt", std::string(3000, 'z'));
  struct Case {
    const char* what;
    const char* extra;        // fields of the language
    bool corrupt_last;        // flip a byte inside the last stream
    int error;
    std::string argument;
  } cases[] = {
      {"destination in use", "", false, kErrFileInUse, app + "\\busy.dll"},
      {"damaged stream", "", true, kErrInvalidData, "z.txt"},
      {"required file missing", "", false, kErrRequiredFileMissing, ""},
      // Found by the check before the run, not half-way through it.
      {"a destination too long for a path", "", false, kErrInvalidDirectory, ""},
  };
  // Numbers the install folders App1, App2 and so on, one per case.
  int run = 0;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    close_file(state.data_file);
    free_package(state);
    init_setup_state(state);
    app = dir + "\\App" + std::to_string(++run);  // a folder of its own per run
    // The expected argument names the held file, whose path changes with app, so it is set again
    // after app changes.
    if (c.error == kErrFileInUse) c.argument = app + "\\busy.dll";
    ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
    ASSERT_TRUE(write_file(app + "\\a.txt", text_bytes("old a")));
    SetFileAttributesA((app + "\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(write_file(app + "\\busy.dll", text_bytes("old busy")));
    ASSERT_TRUE(write_file(app + "\\z.txt", text_bytes("old z")));
    std::string manifest = std::string(R"("flags": ["write_uninstall_entry"], "files": [
        {"path": "uninst.exe", "source": "src/u.exe", "uninstaller": true},
        {"path": "a.txt", "source": "src/a.txt"},
        {"path": "busy.dll", "source": "src/busy.dll", "flags": ["not_in_use"]},
        {"path": "z.txt", "source": "src/z.txt"})");
    if (c.error == kErrInvalidDirectory)
      manifest += R"(, {"path": ")" + std::string(240, 'n') + R"(.txt", "source": "src/a.txt"})";
    manifest += "]";
    std::string layout_fields;
    if (c.error == kErrRequiredFileMissing) {
      // build_and_load always writes an empty layout, so this case builds and loads the same way
      // by hand with a required_file. main.exe is not in the install folder, so the run stops with
      // an empty argument.
      std::string m = R"({"layout": {"required_file": "#InstallDir#\\main.exe"}, "languages": [{"product_name": "Run Sample",)" + manifest + "}]}";
      ASSERT_EQ(0, packbuild(m));
      copy_path(state.source_path, (dir + "\\setup.exe").c_str());
      ASSERT_TRUE(load_package(state));
      copy_path(state.install_dir, (app + "\\").c_str());
      state.is_nt = true;
      state.windows_version_bit = 0x80000;
      state.callbacks.message_box = answer_no;
    } else {
      build_and_load(manifest);
    }
    if (c.corrupt_last) {
      Bytes file = read_file(dir + "\\setup.exe");
      // Flips the twelfth byte from the end, which the case comment places inside the last stream,
      // z.txt's. data_file is closed first so setup.exe can be rewritten.
      file[file.size() - 12] ^= 0xFF;
      close_file(state.data_file);
      ASSERT_TRUE(write_file(dir + "\\setup.exe", file));
    }
    // Held for reading with read sharing. Only the in-use case keeps the hold; the other cases
    // release it before the run.
    HeldFile held(app + "\\busy.dll", true);
    if (c.error == kErrFileInUse) ASSERT_TRUE(held.held());
    else held.release();
    EXPECT_EQ(c.error, run_installation_headless(state));
    EXPECT_EQ(c.argument, state.message_argument);
    EXPECT_FALSE(state.installing);
    held.release();
    SetFileAttributesA((app + "\\a.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    // Only the damaged stream stops after a.txt, busy.dll and uninst.exe were written; the other
    // cases stop before any destination changes.
    EXPECT_EQ(c.corrupt_last ? "new a" : "old a", content(app + "\\a.txt"));
    EXPECT_EQ(c.corrupt_last ? "new busy" : "old busy", content(app + "\\busy.dll"));
    EXPECT_EQ("old z", content(app + "\\z.txt"));
    std::vector<std::string> tree;
    list_tree(app, "", tree);
    std::vector<std::string> want = {"a.txt", "busy.dll", "z.txt"};
    if (c.corrupt_last) want.push_back("uninst.exe");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, tree);
    // The uninstaller is left as its 11-byte source, with no uninstall data appended.
    if (c.corrupt_last) EXPECT_EQ("uninstaller", content(app + "\\uninst.exe").substr(0, 11));
    EXPECT_EQ("<no key>", read_value(HKEY_CURRENT_USER, "DisplayName"));
  }
}

}  // namespace
