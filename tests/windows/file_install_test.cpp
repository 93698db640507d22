// Installing file records on real files under Wine: outcomes, temporary
// copies, checks and questions, files in use and read-only files, schedules
// for the next start (registry and WININIT.INI), and that a stopped run
// leaves every destination as it was and no temporary copy behind.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <algorithm>

#include "actions/file_install.h"
#include "actions/install_run.h"
#include "actions/uninstall_data.h"
#include "core/error_codes.h"
#include "core/file_record.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/streams.h"
#include "core/string_table.h"
#include "held_file.h"
#include "package_fixture.h"

namespace {

// Includes 0x80000, the windows_version_bit that load() sets, so records built from it match the
// running system. A record with only 0x10000 in these bits writes nothing (see
// RecordsThatWriteNoFile).
const uint32_t kAllVersions = 0x000FE000;

// The questions the run asks, and the answer each one gets.
std::vector<std::string> g_questions;
// Default answer; SetUp resets it and clears g_questions, so no test sees another test's
// questions.
int g_answer = kIdYes;
// Message-box callback: records the formatted text it was asked and returns g_answer.
int answer(SetupState&, const char* text, unsigned, int) {
  g_questions.push_back(text);
  return g_answer;
}

// Names in `dir`, without "." and "..", sorted so comparisons do not depend on enumeration order.
// A missing folder gives an empty list.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (strcmp(found.cFileName, ".") && strcmp(found.cFileName, "..")) names.push_back(found.cFileName);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

class FileInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir();
    app = dir + "\\App";
    init_setup_state(state);
    g_questions.clear();
    g_answer = kIdYes;
    // Pending renames are cleared before and after each test, so a test sees only the schedules it
    // made itself.
    clear_pending_renames();
  }
  void TearDown() override {
    // Must run before free_package, because forget_all walks state.current_file_list.
    forget_all();
    close_file(state.data_file);
    free_package(state);
    clear_pending_renames();
    remove_tree(dir);
  }

  // A record whose content is stored in the data area.
  TestFileRecord stored(const std::string& path, const std::string& content,
                        Storage storage = kZlib) {
    // The content is appended to `data` with the given storage method, zlib by default; store_file
    // also fills the record's data offset and checksum, which tests then alter.
    TestFileRecord f;
    f.flags = kAllVersions;
    f.strings = {path};
    store_file(data, f, text_bytes(content), storage);
    return f;
  }
  // Writes the installer with `records` and makes it ready to run.
  void load(const std::vector<TestFileRecord>& records, uint16_t language_flags = 0) {
    // Group 7 gets 33 strings: index 0 is the title, plus three message formats. A test changes
    // `language`, `prefix`, `uninstall_keys` or `layout` before calling load.
    TestLanguage l = language;
    l.flags = language_flags;
    l.groups.resize(9);
    l.groups[7] = std::vector<std::string>(33, "");
    l.groups[7][0] = "Sample Install Program";
    l.groups[7][kMsgNewerVersion] = "Newer: %s";
    l.groups[7][kMsgOtherLanguage] = "Language: %s";
    l.groups[7][kMsgChecksumMismatch] = "Damaged: %s";
    // Each entry in `messages` overwrites the newer-version text, so the last one wins; an empty
    // text means the older-version question is never asked.
    for (const std::string& s : messages) l.groups[7][kMsgNewerVersion] = s;
    TestPackage p;
    p.blocks.push_back({kTagLayout, layout});
    p.blocks.push_back({kTagLanguage, language_record(l)});
    p.blocks.push_back({kTagFileList, file_list(records)});
    // Optional blocks are added only when the test filled them.
    if (!prefix.empty()) p.blocks.push_back({kTagFilePrefix, prefix});
    if (!uninstall_keys.empty()) p.blocks.push_back({kTagUninstallKeys, uninstall_keys});
    p.data = data;
    std::string setup = dir + "\\setup.exe";
    ASSERT_TRUE(write_file(setup, build_installer(p)));
    // The installer becomes state.source_path; external records are looked up next to it.
    copy_path(state.source_path, setup.c_str());
    ASSERT_TRUE(load_package(state));
    // The install folder keeps its trailing backslash in state; FinishRecordsTheInstallationFolder
    // expects the recorded value without it.
    copy_path(state.install_dir, (app + "\\").c_str());
    state.is_nt = true;
    // Records are installed only when their flags contain this bit (kAllVersions does); tests that
    // need the 95/98/Me path clear is_nt after load.
    state.windows_version_bit = 0x80000;
    state.callbacks.message_box = answer;
    // The data area stays open until TearDown closes state.data_file.
    ASSERT_TRUE(open_data_area(state));
  }
  uint8_t* record(uint32_t i) { return file_record_at(state.current_file_list, i); }
  bool install(uint32_t i) { return install_file_record(state, record(i), 0, 100); }
  int outcome(uint32_t i) { return record_state(record(i)); }
  // Releases every record's deferred temporary copy. The null check covers tests whose load never
  // ran or failed.
  void forget_all() {
    for (uint32_t i = 0; state.current_file_list && i < state.current_file_count; ++i)
      forget_deferred_copy(state, record(i));
  }
  std::string content(const std::string& path) {
    Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
  }

  SetupState state;
  std::string dir, app;
  Bytes data, prefix, uninstall_keys, layout = layout_block();
  TestLanguage language;
  std::vector<std::string> messages;
};

TEST_F(FileInstallTest, NewAndReplacedFiles) {
  TestFileRecord times = stored("dated.txt", "dated");
  times.flags |= kFileTimes;
  // All three times are set, but only the last-write time is checked, at the end of the test.
  times.times[0] = times.times[1] = times.times[2] = 129120000000000000ull;  // 2010-03-05
  TestFileRecord read_only = stored("locked.txt", "read-only");
  read_only.extra_flags = kExtraReadOnly;
  load({stored("a.txt", "alpha"), stored("sub\\deep\\b.txt", "bravo", kBzip2), stored("empty", ""),
        times, read_only, stored("a.txt", "alpha two")});
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(install(i));
    EXPECT_EQ(kOutcomeInstalled, outcome(i));
  }
  ASSERT_TRUE(install(5));  // the same destination again
  EXPECT_EQ(kOutcomeReplaced, outcome(5));
  EXPECT_EQ("alpha two", content(app + "\\a.txt"));
  EXPECT_EQ("bravo", content(app + "\\sub\\deep\\b.txt"));
  EXPECT_EQ("", content(app + "\\empty"));
  EXPECT_TRUE(file_exists(app + "\\empty"));
  EXPECT_EQ((std::vector<std::string>{"a.txt", "dated.txt", "empty", "locked.txt", "sub"}),
            files_in(app));  // no temporary copy left
  WIN32_FILE_ATTRIBUTE_DATA info;
  ASSERT_TRUE(GetFileAttributesExA((app + "\\dated.txt").c_str(), GetFileExInfoStandard, &info));
  // FILETIME is two 32-bit halves; high << 32 | low rebuilds the 64-bit value stored in the
  // record.
  EXPECT_EQ(times.times[2], (uint64_t)info.ftLastWriteTime.dwHighDateTime << 32 |
                                info.ftLastWriteTime.dwLowDateTime);
  EXPECT_TRUE(GetFileAttributesA((app + "\\locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(0, state.error_code);
  EXPECT_EQ(kRestartNone, state.restart_requested);
}

// "cafe.txt" with an e acute, in the ANSI code page; plain where it has none.
std::string name_beyond_ascii() {
  char name[16];
  BOOL defaulted = FALSE;
  // `defaulted` is set when the ANSI code page has no e acute; with n == 0 or a defaulted
  // character, the plain name is used.
  int n = WideCharToMultiByte(CP_ACP, 0, L"caf\u00e9.txt", -1, name, sizeof name, NULL, &defaulted);
  return n && !defaulted ? name : "cafe.txt";
}

// The copy is renamed through its open handle, which takes the name in the
// system's own form: the file must still land where, and under the name,
// the name-based calls put it, and an existing name in another case must be
// replaced, not doubled.
TEST_F(FileInstallTest, DestinationNamesAsWindowsReadsThem) {
  const std::string ansi = name_beyond_ascii();
  struct Case {
    std::string path, installed;
    int outcome;
  } cases[] = {
      {"readme.txt", "README.TXT", kOutcomeReplaced},
      {"notes.", "notes", kOutcomeInstalled},  // trailing dot dropped
      {"sub\\.\\c.txt", "sub\\c.txt", kOutcomeInstalled},
      {ansi, ansi, kOutcomeInstalled},
      {"data", "data", kOutcomeInstalled},  // "data.$$A" is a folder: "data.$$B"
  };
  // An existing README.TXT in upper case: the lower-case record must replace it and keep its case,
  // not add a second file.
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  ASSERT_TRUE(write_file(app + "\\README.TXT", text_bytes("old")));
  // A folder already holds "data.$$A", so the temporary copy for "data" must move on to the next
  // name and leave the folder empty.
  ASSERT_TRUE(CreateDirectoryA((app + "\\data.$$A").c_str(), NULL));
  std::vector<TestFileRecord> records;
  for (const Case& c : cases) records.push_back(stored(c.path, "new " + c.path));
  load(records);
  for (uint32_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(cases[i].path);
    ASSERT_TRUE(install(i));
    EXPECT_EQ(cases[i].outcome, outcome(i));
    EXPECT_EQ("new " + cases[i].path, content(app + "\\" + cases[i].installed));
  }
  // Sorted in the same order files_in uses.
  std::vector<std::string> expected = {"README.TXT", ansi, "data", "data.$$A", "notes", "sub"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, files_in(app));
  EXPECT_EQ(std::vector<std::string>{"c.txt"}, files_in(app + "\\sub"));
  EXPECT_EQ(std::vector<std::string>{}, files_in(app + "\\data.$$A"));
}

TEST_F(FileInstallTest, RecordsThatWriteNoFile) {
  TestFileRecord keep = stored("keep.txt", "new");
  // Only-if-absent with an existing file leaves it (kOutcomeLeft). The same record's kFileNoReturn
  // and kFileScreenSaver are checked through state.cancel_locked and state.screen_saver_record.
  keep.flags |= kFileOnlyIfAbsent | kFileNoReturn | kFileScreenSaver;
  TestFileRecord other_windows = stored("nt4only.txt", "x");
  // Only 0x10000 in the version bits, without the 0x80000 set in load: no file and no outcome.
  other_windows.flags = 0x10000;
  TestFileRecord source_relative = stored("setup.exe", "x");
  source_relative.flags |= kFileSourceRelative;
  TestFileRecord folder = stored("Empty\\Folder", "");
  // A folder record creates the directory but sets no outcome.
  folder.flags |= kFileFolder;
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  ASSERT_TRUE(write_file(app + "\\keep.txt", text_bytes("old")));
  load({keep, other_windows, source_relative, folder});
  // All four calls succeed even though only the folder record creates anything.
  for (uint32_t i = 0; i < 4; ++i) ASSERT_TRUE(install(i));
  EXPECT_EQ(kOutcomeLeft, outcome(0));
  EXPECT_EQ("old", content(app + "\\keep.txt"));
  EXPECT_TRUE(state.cancel_locked);
  EXPECT_EQ(record(0), state.screen_saver_record);
  EXPECT_EQ(kOutcomeNone, outcome(1));
  EXPECT_FALSE(file_exists(app + "\\nt4only.txt"));
  EXPECT_EQ(kOutcomeNone, outcome(2));
  EXPECT_EQ(kOutcomeNone, outcome(3));
  EXPECT_TRUE(GetFileAttributesA((app + "\\Empty\\Folder").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ((std::vector<std::string>{"Empty", "keep.txt"}), files_in(app));
}

TEST_F(FileInstallTest, MismatchIsAskedAndDeclineStopsWithNothingLost) {
  TestFileRecord bad = stored("data.bin", "fresh content");
  // Flipping the low bit makes the stored checksum disagree with the content.
  bad.checksum ^= 1;
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  ASSERT_TRUE(write_file(app + "\\data.bin", text_bytes("old content")));
  // Three identical records, one each for declining, accepting and accepting under /R.
  load({bad, bad, bad});
  std::string d = app + "\\data.bin";
  g_answer = kIdNo;
  EXPECT_FALSE(install(0));
  EXPECT_EQ(kErrChecksumDeclined, state.error_code);
  // The message argument is the full destination path, and the question text is built from it.
  EXPECT_EQ(d, state.message_argument);
  EXPECT_EQ(std::vector<std::string>{"Damaged: " + d}, g_questions);
  EXPECT_EQ("old content", content(d));
  // Declining leaves the old content and no temporary copy.
  EXPECT_EQ(std::vector<std::string>{"data.bin"}, files_in(app));
  g_answer = kIdYes;
  EXPECT_TRUE(install(1));
  EXPECT_EQ("fresh content", content(d));
  state.option_r = true;  // /R: accepted without a question
  g_questions.clear();
  EXPECT_TRUE(install(2));
  EXPECT_TRUE(g_questions.empty());
}

TEST_F(FileInstallTest, UnreadableDataStopsWithNothingLost) {
  TestFileRecord corrupt = stored("corrupt.txt", std::string(5000, 'c'));
  // Flipping a byte inside the compressed stream makes decoding fail partway.
  data[corrupt.data_offset + 20] ^= 0x55;
  TestFileRecord beyond = stored("beyond.txt", "x");
  // An offset of 1 MiB lies beyond this installer. The error names the next file, "setup.D01",
  // next to the installer, with system_error ERROR_FILE_NOT_FOUND.
  beyond.data_offset = 1u << 20;  // past the installer file: on a missing disk
  // A path leading out of the install folder is refused as invalid data.
  TestFileRecord unsafe = stored("..\\outside.txt", "x");
  TestFileRecord external = stored("missing.txt", "");
  // An external record whose source file does not exist fails the copy.
  external.flags |= kFileExternal;
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  for (const char* name : {"corrupt.txt", "beyond.txt"})
    ASSERT_TRUE(write_file(app + "\\" + name, text_bytes("kept")));
  load({corrupt, beyond, unsafe, external});
  struct Case {
    int error;
    std::string argument;
  } cases[] = {
      {kErrInvalidData, "corrupt.txt"},
      {kErrCorrupt, dir + "\\setup.D01"},
      {kErrInvalidData, "..\\outside.txt"},
      {kErrCopyFailed, "missing.txt"},
  };
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Cleared for each case so every error code is the one that case produced.
    state.error_code = 0;
    EXPECT_FALSE(install(i));
    EXPECT_EQ(cases[i].error, state.error_code);
    EXPECT_EQ(cases[i].argument, state.message_argument);
  }
  EXPECT_EQ((uint32_t)ERROR_FILE_NOT_FOUND, state.system_error);
  // Only the two files that existed before remain, each with its old content, and no temporary
  // copy.
  EXPECT_EQ((std::vector<std::string>{"beyond.txt", "corrupt.txt"}), files_in(app));
  EXPECT_EQ("kept", content(app + "\\corrupt.txt"));
  EXPECT_FALSE(file_exists(dir + "\\outside.txt"));
}

TEST_F(FileInstallTest, ExternalFilesComeFromTheSourceFolder) {
  ASSERT_TRUE(write_file(dir + "\\manual.pdf", text_bytes("manual")));
  // The read-only source must not pass its attribute on to the installed copy; the attribute is
  // reset at the end, before TearDown removes the folder.
  SetFileAttributesA((dir + "\\manual.pdf").c_str(), FILE_ATTRIBUTE_READONLY);
  TestFileRecord external;
  external.flags = kAllVersions | kFileExternal;
  external.strings = {"manual.pdf"};
  // The stored size (999) does not match the six-byte file, yet the install succeeds.
  external.size = 999;  // never checked
  load({external});
  ASSERT_TRUE(install(0));
  EXPECT_EQ(kOutcomeInstalled, outcome(0));
  EXPECT_EQ("manual", content(app + "\\manual.pdf"));
  EXPECT_FALSE(GetFileAttributesA((app + "\\manual.pdf").c_str()) & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesA((dir + "\\manual.pdf").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileInstallTest, DeferredRecordsKeepTheirTemporaryCopy) {
  TestFileRecord plain = stored("server.dll", "component");
  plain.flags |= kFileSelfRegistering;
  TestFileRecord bare = stored("noext", "no extension");
  bare.flags |= kFileSelfRegistering;
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  // Another file already has the first temporary name, so the copy must take the next one and
  // leave this file untouched.
  ASSERT_TRUE(write_file(app + "\\server.$$A", text_bytes("someone else's")));
  load({plain, bare});
  for (uint32_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(install(i));
    // A deferred record keeps its content in the temporary copy; the destination itself is not
    // created.
    EXPECT_EQ(kOutcomeDeferred, outcome(i));
  }
  // The extension is replaced: "server.dll" gives "server.$$A", which is taken, so the copy is
  // "server.$$B". A name without an extension gets ".$$A" appended.
  EXPECT_EQ(app + "\\server.$$B", deferred_copy(state, record(0)));  // the next free name
  EXPECT_EQ(app + "\\noext.$$A", deferred_copy(state, record(1)));   // appended
  EXPECT_EQ("component", content(app + "\\server.$$B"));
  EXPECT_EQ("someone else's", content(app + "\\server.$$A"));
  EXPECT_FALSE(file_exists(app + "\\server.dll"));
}

TEST_F(FileInstallTest, ReadOnlyDestinationIsReplacedAndStaysReadOnly) {
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  std::string d = app + "\\config.ini";
  ASSERT_TRUE(write_file(d, text_bytes("old")));
  // A read-only destination must be replaced and keep its read-only attribute.
  SetFileAttributesA(d.c_str(), FILE_ATTRIBUTE_READONLY);
  load({stored("config.ini", "new"), stored("config.ini", "newer")});
  ASSERT_TRUE(install(0));
  EXPECT_EQ(kOutcomeReplaced, outcome(0));
  EXPECT_EQ("new", content(d));
  EXPECT_TRUE(GetFileAttributesA(d.c_str()) & FILE_ATTRIBUTE_READONLY);
  state.is_nt = false;  // the 95/98/Me way: renamed aside, then replaced
  ASSERT_TRUE(install(1));
  EXPECT_EQ(kOutcomeReplaced, outcome(1));
  EXPECT_EQ("newer", content(d));
  EXPECT_TRUE(GetFileAttributesA(d.c_str()) & FILE_ATTRIBUTE_READONLY);
  // The copy renamed aside during the second install is gone.
  EXPECT_EQ(std::vector<std::string>{"config.ini"}, files_in(app));
}

TEST_F(FileInstallTest, DestinationInUse) {
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  std::string busy = app + "\\busy.exe", same = app + "\\same.exe";
  ASSERT_TRUE(write_file(busy, text_bytes("running")));
  ASSERT_TRUE(write_file(same, text_bytes("identical")));
  load({stored("busy.exe", "update"), stored("same.exe", "identical")});
  // Both destinations are held open while their records install.
  HeldFile held_busy(busy), held_same(same, true);
  ASSERT_TRUE(held_busy.held());
  ASSERT_TRUE(held_same.held());
  // Different content: the copy waits for the next start.
  ASSERT_TRUE(install(0));
  EXPECT_EQ(kOutcomeAtRestart, outcome(0));
  EXPECT_EQ(kRestartNeeded, state.restart_requested);
  // The new content waits in the temporary copy until the restart.
  EXPECT_EQ("update", content(app + "\\busy.$$A"));
  std::string pending = pending_renames();
  EXPECT_NE(std::string::npos, pending.find("\\??\\" + app + "\\busy.$$A|!\\??\\" + busy + "|"))
      << pending;
  // The same content in use: nothing to do, no restart.
  state.restart_requested = 0;
  ASSERT_TRUE(install(1));
  // Identical content is reported as replaced with no restart, even though the file is in use.
  EXPECT_EQ(kOutcomeReplaced, outcome(1));
  EXPECT_EQ(kRestartNone, state.restart_requested);
  held_busy.release();
  held_same.release();
  EXPECT_EQ("running", content(busy));  // nothing changes before the restart
  // Only busy.exe gets a temporary copy; same.exe gets none.
  EXPECT_EQ((std::vector<std::string>{"busy.$$A", "busy.exe", "same.exe"}), files_in(app));
}

TEST_F(FileInstallTest, LockedFontIdenticalOrReplacedAtRestart) {
  char fonts[MAX_PATH];
  GetWindowsDirectoryA(fonts, MAX_PATH);
  std::string folder = std::string(fonts) + "\\Fonts\\";
  // The process id in the font names keeps them apart from real fonts and from other runs.
  std::string tag = std::to_string(GetCurrentProcessId());
  std::string same = folder + "same" + tag + ".ttf", other = folder + "other" + tag + ".ttf";
  ASSERT_TRUE(write_file(same, text_bytes("glyphs")));
  ASSERT_TRUE(write_file(other, text_bytes("old glyphs")));
  TestFileRecord a = stored("same" + tag + ".ttf", "glyphs");
  TestFileRecord b = stored("other" + tag + ".ttf", "new glyphs");
  // Both records target the system Fonts folder, outside the test folder.
  a.type = b.type = kDestFonts;
  load({a, b});
  {
    // The handles are released when this block ends, before the checks on disk.
    HeldFile held_same(same, true), held_other(other, true);
    ASSERT_TRUE(held_same.held() && held_other.held());
    ASSERT_TRUE(install(0));
    // A locked font with the same content is left as it is, with no restart; a different one waits
    // for the restart.
    EXPECT_EQ(kOutcomeLeft, outcome(0));
    EXPECT_EQ(kRestartNone, state.restart_requested);
    ASSERT_TRUE(install(1));
    EXPECT_EQ(kOutcomeAtRestart, outcome(1));
    EXPECT_EQ(kRestartNeeded, state.restart_requested);
  }
  std::string temporary = folder + "other" + tag + ".$$A";
  EXPECT_NE(std::string::npos, pending_renames().find(temporary));
  EXPECT_EQ("old glyphs", content(other));
  // The Fonts folder is outside `dir`, so its three files are removed here.
  for (const std::string& f : {same, other, temporary}) DeleteFileA(f.c_str());
}

TEST_F(FileInstallTest, WininitScheduleOn95) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string wininit = std::string(windows) + "\\WININIT.INI";
  // Starts without a WININIT.INI, so the file holds only what this test schedules.
  DeleteFileA(wininit.c_str());
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  std::string busy = app + "\\busy.exe";
  ASSERT_TRUE(write_file(busy, text_bytes("running")));
  load({stored("busy.exe", "update")});
  // Selects the 95/98/Me path, which writes WININIT.INI instead of registry renames.
  state.is_nt = false;
  {
    HeldFile held(busy);
    ASSERT_TRUE(held.held());
    ASSERT_TRUE(install(0));
  }
  EXPECT_EQ(kOutcomeAtRestart, outcome(0));
  EXPECT_EQ("running", content(busy));
  char short_busy[MAX_PATH], short_copy[MAX_PATH], value[MAX_PATH];
  GetShortPathNameA(busy.c_str(), short_busy, MAX_PATH);
  GetShortPathNameA((app + "\\busy.$$A").c_str(), short_copy, MAX_PATH);
  // The [Rename] section maps the destination's short path to the copy's short path.
  GetPrivateProfileStringA("Rename", short_busy, "", value, MAX_PATH, wininit.c_str());
  EXPECT_STREQ(short_copy, value);
  // Deletions: one "NUL=" line each, which the profile calls cannot write.
  ASSERT_TRUE(write_file(app + "\\old1.tmp", text_bytes("1")));
  ASSERT_TRUE(write_file(app + "\\old2.tmp", text_bytes("2")));
  // A null source schedules deletion of the named file.
  EXPECT_TRUE(replace_at_reboot(state, nullptr, (app + "\\old1.tmp").c_str()));
  EXPECT_TRUE(replace_at_reboot(state, nullptr, (app + "\\old2.tmp").c_str()));
  std::string text = content(wininit);
  char short_old[MAX_PATH];
  for (const char* name : {"old1.tmp", "old2.tmp"}) {
    GetShortPathNameA((app + "\\" + name).c_str(), short_old, MAX_PATH);
    EXPECT_NE(std::string::npos, text.find(std::string("NUL=") + short_old)) << text;
  }
  EXPECT_EQ(std::string::npos, text.find("xyz="));
  DeleteFileA(wininit.c_str());
}

TEST_F(FileInstallTest, VersionAndLanguageChecks) {
  std::string versioned = env_path("VERSIONED_EXE");
  std::string plain = dir + "\\setup.exe";
  TestFileRecord f;
  f.flags = kAllVersions | kFileVersionCheck | kFileLanguageCheck;
  f.strings = {"x.exe"};
  // `translation` packs the code page in the high 16 bits and the language in the low 16, so
  // 0x04E40407 differs from the installed file's 0x04B00409.
  f.translation = 0x04B00409;  // the resource's: US English, Unicode
  struct Case {
    const char* what;
    uint32_t high;
    uint32_t translation;
    std::string newer_text;
    int answer;
    bool accepted;
    size_t questions;
  } cases[] = {
      {"ours is newer", 0x30000, 0x04B00409, "Newer: %s", kIdNo, true, 0},
      {"same version", 0x20000, 0x04B00409, "Newer: %s", kIdNo, true, 0},
      {"older, declined", 0x10000, 0x04B00409, "Newer: %s", kIdNo, false, 1},
      {"older, accepted", 0x10000, 0x04B00409, "Newer: %s", kIdYes, true, 1},
      {"older, no question text", 0x10000, 0x04B00409, "", kIdYes, false, 0},
      {"other language, declined", 0x30000, 0x04E40407, "Newer: %s", kIdNo, false, 1},
      {"older and other language", 0x10000, 0x04E40407, "Newer: %s", kIdYes, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.version_high = c.high;
    f.translation = c.translation;
    messages = {c.newer_text};
    // The package is rebuilt for each case because the newer-version text changes; the old package
    // and data file are released first.
    free_package(state);
    close_file(state.data_file);
    load({f});
    g_questions.clear();
    g_answer = c.answer;
    EXPECT_EQ(c.accepted, check_installed_version(state, record(0), versioned.c_str()));
    ASSERT_EQ(c.questions, g_questions.size());
    // When the version is older, that question comes first; otherwise the only question is about
    // the language.
    if (c.questions) EXPECT_EQ((c.high < 0x20000 ? "Newer: " : "Language: ") + versioned, g_questions[0]);
  }
  g_questions.clear();
  // A file without a version resource is accepted and nothing is asked.
  EXPECT_TRUE(check_installed_version(state, record(0), plain.c_str()));  // no resource
  EXPECT_TRUE(g_questions.empty());
}

TEST_F(FileInstallTest, UninstallerRecord) {
  // The prefix is written before the record's content: "MZ-uninstaller-" + "body".
  prefix = text_bytes("MZ-uninstaller-");
  TestFileRecord u = stored("uninst.exe", "body");
  u.state = kStateUninstaller;
  // Uninstaller records are not checked against their checksum.
  u.checksum = 0;  // never checked
  load({u, u}, kLangAppendUninstaller);
  ASSERT_TRUE(install(0));
  std::string path = app + "\\uninst.exe";
  EXPECT_EQ("MZ-uninstaller-body", content(path));
  // With nothing to append to, uninstaller_path stays empty and only the folder, with its trailing
  // backslash, is recorded.
  EXPECT_EQ("", std::string(state.uninstaller_path));  // nothing to append to
  EXPECT_EQ(app + "\\", state.uninstall_folder);
  // An uninstaller that already ends with uninstall data is kept as it is.
  Bytes with_data = text_bytes("old uninstaller");
  // The same eight-byte trailer that UninstallDataListsWhatTheRunInstalled expects at the end of a
  // finished uninstaller.
  for (uint8_t b : {0x7F, 0x7F, 0x02, 0x00, 0, 0, 0, 0}) with_data.push_back(b);
  ASSERT_TRUE(write_file(path, with_data));
  ASSERT_TRUE(install(1));
  // The existing uninstaller is kept byte for byte, no outcome is set, and its path is recorded
  // for the uninstall data.
  EXPECT_EQ(kOutcomeNone, outcome(1));
  EXPECT_EQ(with_data, read_file(path));
  EXPECT_EQ(path, state.uninstaller_path);
}

// The run over a whole list: start, one record per step, finish.
TEST_F(FileInstallTest, RunCompletesDeferredRecordsAtTheFinish) {
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  std::string busy = app + "\\busy.dll", checked = app + "\\checked.exe";
  ASSERT_TRUE(write_file(busy, text_bytes("old busy")));
  // The installed checked.exe is the versioned program, so the record's 1.0 is older.
  ASSERT_TRUE(CopyFileA(env_path("VERSIONED_EXE").c_str(), checked.c_str(), FALSE));
  TestFileRecord reg = stored("reg.dll", "registered"), held = stored("busy.dll", "new busy");
  reg.flags |= kFileSelfRegistering;
  held.flags |= kFileSelfRegistering;
  TestFileRecord other = stored("other.txt", "x");
  // Besides 0x10000, which is not this system's bit, it sets kFileNotInUse, kFileSelfRegistering
  // and 0x07000000; start_installation clears all of these (checked below).
  other.flags = 0x10000 | kFileNotInUse | kFileSelfRegistering | 0x07000000;  // NT 4 only
  TestFileRecord older = stored("checked.exe", "older program");
  older.flags |= kFileVersionCheck;
  older.version_high = 0x10000;  // 1.0 against the installed 2.0
  load({stored("plain.txt", "plain"), reg, held, other, older});
  // The progress callback reuses g_questions to record each percentage.
  state.callbacks.show_progress = [](SetupState&, int percent) { g_questions.push_back(std::to_string(percent)); };
  g_answer = kIdNo;  // keep the newer program
  // The version question is asked when the run starts, before any step runs.
  ASSERT_TRUE(start_installation(state));
  EXPECT_EQ(std::vector<std::string>{"Newer: " + checked}, g_questions);
  EXPECT_EQ(0x10000u, record_u32(record(3), kRecFlags));  // nothing left to test, register or run
  g_questions.clear();
  HeldFile lock(busy);
  ASSERT_TRUE(lock.held());
  // One step per record until install_step returns false.
  while (install_step(state)) {
  }
  // Five records give 20, 40, 60, 80 and 100 percent.
  EXPECT_EQ((std::vector<std::string>{"20", "40", "60", "80", "100"}), g_questions);
  EXPECT_EQ(kOutcomeDeferred, outcome(1));
  // The declined version check leaves the newer program; it is byte-identical to VERSIONED_EXE at
  // the end.
  EXPECT_EQ(kOutcomeLeft, outcome(4));
  EXPECT_EQ(0, state.error_code);
  // The finish completes deferred records: reg.dll is moved into place, and busy.dll, still held,
  // is scheduled for the restart.
  finish_installation(state);
  EXPECT_FALSE(state.installing);
  EXPECT_EQ(kOutcomeInstalled, outcome(0));
  EXPECT_EQ(kOutcomeInstalled, outcome(1));
  EXPECT_EQ(kOutcomeAtRestart, outcome(2));
  EXPECT_EQ(kRestartNeeded, state.restart_requested);
  EXPECT_EQ("registered", content(app + "\\reg.dll"));
  EXPECT_EQ("new busy", content(app + "\\busy.$$A"));  // waits for the restart
  EXPECT_NE(std::string::npos, pending_renames().find(app + "\\busy.$$A"));
  lock.release();
  EXPECT_EQ("old busy", content(busy));
  EXPECT_EQ(read_file(env_path("VERSIONED_EXE")), read_file(checked));
}

TEST_F(FileInstallTest, StoppedOrAbortedRunLeavesNoTemporaryCopy) {
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  ASSERT_TRUE(write_file(app + "\\reg.dll", text_bytes("old component")));
  TestFileRecord reg = stored("reg.dll", "component");
  reg.flags |= kFileSelfRegistering;
  TestFileRecord bad = stored("bad.txt", "damaged");
  bad.checksum ^= 1;
  load({reg, bad});
  // Declines the checksum question for bad.txt.
  g_answer = kIdNo;
  ASSERT_TRUE(start_installation(state));
  // After the first step, reg.dll's deferred temporary copy exists next to the old file.
  EXPECT_TRUE(install_step(state));
  EXPECT_EQ((std::vector<std::string>{"reg.$$A", "reg.dll"}), files_in(app));
  EXPECT_FALSE(install_step(state));
  EXPECT_EQ(kErrChecksumDeclined, state.error_code);
  // After the failed step, the finish removes the temporary copy and keeps the old reg.dll.
  finish_installation(state);
  EXPECT_EQ(std::vector<std::string>{"reg.dll"}, files_in(app));
  EXPECT_EQ("old component", content(app + "\\reg.dll"));
  // Cancelled after the deferred record: the same.
  state.error_code = 0;
  ASSERT_TRUE(start_installation(state));
  EXPECT_TRUE(install_step(state));
  // Aborting after the first step also removes its temporary copy.
  abort_installation(state);
  EXPECT_FALSE(state.installing);
  EXPECT_EQ(std::vector<std::string>{"reg.dll"}, files_in(app));
}

TEST_F(FileInstallTest, RunNeedsTheRequiredFile) {
  std::string required = "#InstallDir#\\main.exe";
  // Writes the layout's current size, little-endian, at kLayoutRequiredFile, then appends the
  // NUL-terminated path there; a layout of 0x40 bytes gives 40 00 00 00.
  uint32_t at = (uint32_t)layout.size();
  for (int i = 0; i < 4; ++i) layout[kLayoutRequiredFile + i] = (uint8_t)(at >> (8 * i));
  layout.insert(layout.end(), required.begin(), required.end());
  layout.push_back(0);
  load({stored("a.txt", "a")});
  // The required file is still missing: the run does not start and `installing` stays false.
  EXPECT_FALSE(start_installation(state));
  EXPECT_EQ(kErrRequiredFileMissing, state.error_code);
  EXPECT_FALSE(state.installing);
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  ASSERT_TRUE(write_file(app + "\\main.exe", text_bytes("program")));
  EXPECT_TRUE(start_installation(state));
  finish_installation(state);
}

TEST_F(FileInstallTest, UninstallDataListsWhatTheRunInstalled) {
  const char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sample";
  RegDeleteKeyA(HKEY_CURRENT_USER, kEntryKey);
  prefix = text_bytes("MZ");
  // The placeholder's last eight bytes are reworked: 35 12 00 00 stays, and the list size, the
  // list, the keys and the trailer follow.
  std::string placeholder = "body" + std::string("\x35\x12\0\0\0\0\0\0", 8);
  TestFileRecord u = stored("uninst.exe", placeholder);
  u.state = kStateUninstaller;
  // Installed in the Windows folder under a per-process name; it is deleted at the end of the
  // test.
  TestFileRecord shared = stored("pkt" + std::to_string(GetCurrentProcessId()) + ".txt", "s");
  shared.type = kDestWindows;
  shared.flags |= kFileShared | kFileNotInUse;
  TestFileRecord kept = stored("keep.txt", "k");
  // A non-removable file is left out of the uninstall list.
  kept.flags |= kFileNotRemovable;
  TestFileRecord logs = stored("Data\\Logs", "");
  logs.flags |= kFileFolder;
  // Marked shared in the installation folder, where no count is kept: no
  // shared mark in its entry either.
  TestFileRecord local = stored("local.dll", "l");
  local.flags |= kFileShared;
  uninstall_keys = text_bytes("KEYS");
  load({u, stored("a.txt", "a"), stored("sub\\b.txt", "b"), shared, kept, logs, local},
       kLangWriteUninstallEntry);
  ASSERT_TRUE(start_installation(state));
  while (install_step(state)) {
  }
  finish_installation(state);
  ASSERT_EQ(0, state.error_code);
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);

  Bytes want = text_bytes("MZbody");
  Bytes body;
  // Five entries: a.txt, sub\b.txt, the shared file, Data\Logs and local.dll. keep.txt and the
  // uninstaller are not listed.
  put_u32(body, 5);  // the uninstaller never lists itself
  // Each entry is a 16-bit folder length, the folder, a 16-bit name length, the name and one flag
  // byte. Folders inside the install folder are relative to ".".
  auto entry = [&](const std::string& folder, const std::string& name, uint8_t flags) {
    body.push_back((uint8_t)folder.size());
    body.push_back(0);
    body.insert(body.end(), folder.begin(), folder.end());
    body.push_back((uint8_t)name.size());
    body.push_back(0);
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(flags);
  };
  entry(".", "a.txt", 0);
  entry(".\\sub", "b.txt", 0);
  // Outside the install folder, the folder is absolute and the entry carries the shared and
  // not-in-use marks.
  entry(windows, shared.strings[0], kEntryShared | kEntryNotInUse);
  entry(".\\Data", "Logs", 0);
  entry(".", "local.dll", 0);
  for (uint8_t b : {0x35, 0x12, 0, 0}) want.push_back(b);
  put_u32(want, (uint32_t)body.size());
  want.insert(want.end(), body.begin(), body.end());
  for (uint8_t b : text_bytes("KEYS")) want.push_back(b);
  for (uint8_t b : {0x7F, 0x7F, 2, 0, 0, 0, 0, 0}) want.push_back(b);
  EXPECT_EQ(want, read_file(app + "\\uninst.exe"));

  char value[MAX_PATH];
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kEntryKey, 0, KEY_READ, &key));
  DWORD bytes = sizeof value;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "DisplayName", NULL, NULL, (BYTE*)value, &bytes));
  EXPECT_STREQ("Sample", value);
  bytes = sizeof value;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "UninstallString", NULL, NULL, (BYTE*)value, &bytes));
  // UninstallString is the installed uninstaller's full path.
  EXPECT_EQ(app + "\\uninst.exe", value);
  RegCloseKey(key);
  RegDeleteKeyA(HKEY_CURRENT_USER, kEntryKey);
  DeleteFileA((std::string(windows) + "\\" + shared.strings[0]).c_str());
}

// An uninstaller in use is replaced at the next start by its temporary
// copy: the uninstall data goes into that copy, never into the old file
// that is about to be replaced.
TEST_F(FileInstallTest, UninstallerInUseGetsItsDataInTheCopyThatReplacesIt) {
  prefix = text_bytes("MZ");
  std::string placeholder = "body" + std::string("\x35\x12\0\0\0\0\0\0", 8);
  TestFileRecord u = stored("uninst.exe", placeholder);
  u.state = kStateUninstaller;
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  std::string path = app + "\\uninst.exe";
  Bytes old = text_bytes("an older uninstaller, running");
  ASSERT_TRUE(write_file(path, old));
  // The uninstaller is held open during the whole run, so it is replaced only at the restart.
  load({u, stored("a.txt", "a")});
  {
    HeldFile held(path);
    ASSERT_TRUE(held.held());
    ASSERT_TRUE(start_installation(state));
    while (install_step(state)) {
    }
    finish_installation(state);
  }
  EXPECT_EQ(0, state.error_code);
  EXPECT_EQ(kRestartNeeded, state.restart_requested);
  // The old uninstaller is unchanged.
  EXPECT_EQ(old, read_file(path));  // until the restart
  Bytes copy = read_file(app + "\\uninst.$$A");
  ASSERT_GT(copy.size(), 8u + placeholder.size());
  // The temporary copy starts with the prefix and body and ends with the uninstall trailer, so the
  // data went into the copy.
  EXPECT_EQ(text_bytes("MZbody"), Bytes(copy.begin(), copy.begin() + 6));
  EXPECT_EQ((Bytes{0x7F, 0x7F, 2, 0, 0, 0, 0, 0}), Bytes(copy.end() - 8, copy.end()));
}

TEST_F(FileInstallTest, FinishRecordsTheInstallationFolder) {
  const char kKey[] = "Software\\PacksetupTests\\Installed";
  RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
  // Tried under HKEY_LOCAL_MACHINE first; here the value is found there.
  language.folder_root = kRootMachineThenUser;
  language.folder_key = kKey;
  language.folder_value = "Path\\UserPath";
  // The INI path uses #InstallDir#, so the file lands in the install folder.
  language.ini_file = "#InstallDir#\\where.ini";
  language.ini_section = "Setup";
  language.ini_key = "Folder";
  load({stored("a.txt", "a")}, kLangRecordFolderInRegistry | kLangRecordFolderInIni);
  ASSERT_TRUE(start_installation(state));
  while (install_step(state)) {
  }
  finish_installation(state);
  char value[MAX_PATH] = "";
  DWORD size = sizeof value;
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key));
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Path", NULL, NULL, (BYTE*)value, &size));
  RegCloseKey(key);
  EXPECT_EQ(app, value);  // without its trailing backslash
  GetPrivateProfileStringA("Setup", "Folder", "", value, MAX_PATH, (app + "\\where.ini").c_str());
  EXPECT_EQ(app, value);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
  // Nothing of this in uninstall mode, nor after a stop.
  DeleteFileA((app + "\\where.ini").c_str());
  // Neither the uninstall mode nor a run stopped by an error after its start records the folder.
  for (bool uninstall : {true, false}) {
    state.uninstall_mode = uninstall;
    state.error_code = 0;
    ASSERT_TRUE(start_installation(state));
    // Simulates a stop: the error is set after the start and before the finish.
    if (!uninstall) state.error_code = kErrChecksumDeclined;
    finish_installation(state);
    EXPECT_FALSE(file_exists(app + "\\where.ini"));
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key));
  }
}

}  // namespace
