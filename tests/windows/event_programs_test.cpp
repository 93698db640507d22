// Programs and documents at the install events, run for real under Wine:
// a recorder program stands in for the package's programs and for the
// application of a registered document type, a real .msi goes through the
// prefix's msiexec, the stand-in uninstaller shows how earlier versions are
// removed, and the copy registered for after a restart runs what waited.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include "actions/event_programs.h"
#include "actions/install_run.h"
#include "app/exit_restart.h"
#include "core/file_record.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/string_table.h"
#include "package_fixture.h"
#include "test_files.h"

namespace {

const uint32_t kAllWindows = 0x000FE000;
const char kNdp[] = "Software\\Microsoft\\NET Framework Setup\\NDP";

// A record of the install folder that runs at `event`; string 8 holds the
// parameters.
TestFileRecord event_record(const std::string& name, uint32_t event, uint32_t options,
                            const std::string& parameters = "") {
  TestFileRecord r;
  r.flags = kAllWindows | event << kRunEventShift | options;
  r.strings = {name, "", "", "", "", "", "", "", parameters};
  return r;
}

// What the recorder wrote for the target `path`; empty when it did not run
// within `seconds`.
std::string opened(const std::string& path, int seconds = 0) {
  std::string log = path + ".opened";
  for (int i = 0; i < seconds * 10 && !file_exists(log); ++i) Sleep(100);
  if (seconds) Sleep(100);  // let it finish writing
  Bytes b = read_file(log);
  DeleteFileA(log.c_str());
  return std::string(b.begin(), b.end());
}

std::vector<std::string> g_questions;
int g_answer;
int answer(SetupState&, const char* text, unsigned style, int) {
  g_questions.push_back(text);
  EXPECT_EQ((unsigned)kStyleQuestion, style);
  return g_answer;
}
std::vector<std::string> g_documents;
void record_document(SetupState&, const char* path, const char* type) {
  g_documents.push_back(std::string(path) + "|" + type);
}

bool set_value(HKEY root, const std::string& key, const char* name, DWORD type, const void* data,
               DWORD size) {
  HKEY h;
  if (RegCreateKeyExA(root, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL)) return false;
  bool ok = RegSetValueExA(h, name, 0, type, (const BYTE*)data, size) == ERROR_SUCCESS;
  RegCloseKey(h);
  return ok;
}

class EventProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir();
    app = dir + "\\App Dir";
    ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
    init_setup_state(state);
    state.windows_version_bit = 0x80000;
    state.run_programs_at_end = true;
    copy_path(state.install_dir, (app + "\\").c_str());
    copy_path(state.source_path, (dir + "\\setup.exe").c_str());
    TestLanguage language;
    std::vector<std::string> group7(35);
    group7[33] = "Run %s now?";
    group7[34] = "Open %s now?";
    language.groups = {{}, {}, {}, {}, {}, {}, {}, group7};
    language_bytes = language_record(language);
    state.current_language_record = language_bytes.data();
    state.current_language_size = (uint32_t)language_bytes.size();
    g_questions.clear();
    g_documents.clear();
    g_answer = kIdYes;
    state.callbacks.message_box = answer;
  }
  void TearDown() override {
    SetCurrentDirectoryA("C:\\");
    remove_tree(dir);
  }

  void use(const std::vector<TestFileRecord>& records) {
    list = file_list(records);
    state.current_file_list = list.data() + 4;
    state.current_file_count = (uint32_t)records.size();
  }
  // The recorder installed as `name` in the installation folder.
  std::string install_recorder(const std::string& name) {
    std::string path = app + "\\" + name;
    EXPECT_TRUE(CopyFileA(env_path("OPEN_RECORDER_EXE").c_str(), path.c_str(), FALSE));
    return path;
  }

  std::string dir, app;
  SetupState state;
  Bytes language_bytes, list;
};

TEST_F(EventProgramsTest, EachEventRunsWhatIsDueAndNothingElse) {
  install_recorder("tool.exe");
  ASSERT_TRUE(write_file(app + "\\guide.txt", text_bytes("guide")));
  TestFileRecord other_windows = event_record("tool.exe", 1, kRunWait, "\"#InstallDir#\\xp\"");
  other_windows.flags &= ~0x80000u;
  use({event_record("tool.exe", 1, kRunWait, "\"#InstallDir#\\a\""),
       event_record("tool.exe", 1, kRunWait | kRunAfterRestart, "\"#InstallDir#\\b\""),
       event_record("tool.exe", 2, kRunWait, "\"#InstallDir#\\e\""),
       event_record("tool.exe", 3, kRunWait, "\"#InstallDir#\\c\""),
       event_record("tool.exe", 4, kRunWait, "\"#InstallDir#\\d\""),
       event_record("guide.txt", 4, kRunDocument),
       event_record("missing.txt", 4, kRunDocument),
       event_record("tool.exe", 5, kRunWait, "\"#InstallDir#\\never\""), other_windows});
  state.callbacks.open_document = record_document;
  struct Case {
    int event, kind;
    bool normal_run;
    int restart;
    const char* ran;  // markers of the programs run, "doc" for the document
  } cases[] = {
      {1, kKindAll, true, 0, "a b"},
      {1, kKindAll, true, 1, "a"},          // b waits for the restart
      {1, kKindAll, false, 0, "b"},         // after the restart: only b
      {2, kKindAll, true, 0, "e"},
      {2, kKindAll, false, 0, ""},
      {3, kKindAll, true, 1, ""},
      {3, kKindAll, true, 0, "c"},
      {3, kKindAll, false, 0, "c"},
      {4, kKindPrograms, true, 0, "d"},
      {4, kKindPrograms, true, 1, ""},
      {4, kKindDocuments, true, 1, "doc"},  // the end page's button: never postponed
      {4, kKindAll, false, 0, "d doc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << c.event << " kind " << c.kind << " normal "
                                    << c.normal_run << " restart " << c.restart);
    state.restart_requested = c.restart;
    g_documents.clear();
    run_event_programs(state, c.event, c.kind, c.normal_run);
    std::string ran;
    for (const char* marker : {"a", "b", "e", "c", "d", "xp", "never"}) {
      std::string log = opened(app + "\\" + marker);  // waited for: already there
      if (log.empty()) continue;
      ran += std::string(ran.empty() ? "" : " ") + marker;
      EXPECT_EQ("\"" + app + "\\tool.exe\" \"" + app + "\\" + marker + "\"", log);
    }
    for (const std::string& doc : g_documents) {
      ran += std::string(ran.empty() ? "" : " ") + "doc";
      char short_path[MAX_PATH];
      ASSERT_TRUE(GetShortPathNameA((app + "\\guide.txt").c_str(), short_path, MAX_PATH));
      EXPECT_EQ(std::string(short_path) + "|.txt", doc);
    }
    EXPECT_EQ(c.ran, ran);
  }
  EXPECT_TRUE(g_questions.empty());
  // Nothing at all in uninstall mode.
  state.uninstall_mode = true;
  state.restart_requested = 0;
  run_event_programs(state, 1, kKindAll, true);
  EXPECT_EQ("", opened(app + "\\a"));
  // A program that waits: the installation folder is the current folder.
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_EQ(0, lstrcmpiA(app.c_str(), current));
}

// While a program is waited for, the installer's windows take no input but
// messages keep flowing; the pump ends the program, which would never end,
// once it holds its file.
int g_pumps;
bool g_windows_disabled;
HANDLE g_holder_ready;
void pump_and_end_holder(SetupState& state) {
  ++g_pumps;
  if (WaitForSingleObject(g_holder_ready, 0) != WAIT_OBJECT_0) return;
  g_windows_disabled =
      !IsWindowEnabled((HWND)state.main_window) && !IsWindowEnabled((HWND)state.wizard_frame);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL ok = Process32First(snapshot, &entry); ok; ok = Process32Next(snapshot, &entry)) {
    if (lstrcmpiA(entry.szExeFile, "holder.exe") != 0) continue;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    TerminateProcess(process, 0);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
}

TEST_F(EventProgramsTest, WaitingDisablesTheWindowsAndPumps) {
  std::string holder = app + "\\holder.exe";
  char locker[MAX_PATH];
  GetModuleFileNameA(NULL, locker, MAX_PATH);
  strcpy(strrchr(locker, '\\') + 1, "file_locker.exe");  // beside the test program
  ASSERT_TRUE(CopyFileA(locker, holder.c_str(), FALSE));
  ASSERT_TRUE(write_file(app + "\\held.dat", text_bytes("held")));
  g_holder_ready = CreateEventA(NULL, TRUE, FALSE, "QxEventsHolderReady");
  // Top-level windows stay until the process ends: without a window
  // manager Wine takes seconds to destroy each.
  static HWND main = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, NULL,
                                     NULL, NULL, NULL);
  static HWND frame = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, main,
                                      NULL, NULL, NULL);
  state.main_window = main;
  state.wizard_frame = frame;
  state.callbacks.pump_messages = pump_and_end_holder;
  g_pumps = 0;
  g_windows_disabled = false;
  EXPECT_TRUE(run_program(state, holder.c_str(), "held.dat QxEventsHolderReady", true));
  EXPECT_GT(g_pumps, 0);
  EXPECT_TRUE(g_windows_disabled);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_holder_ready, 0));  // it ran in its own folder
  CloseHandle(g_holder_ready);
  EXPECT_FALSE(run_program(state, (app + "\\none.exe").c_str(), "", true));
}

TEST_F(EventProgramsTest, WaitThenDeleteLeavesNoFile) {
  std::string once = install_recorder("once.exe");
  use({event_record("once.exe", 1, kRunWait | kRunDelete, "done")});
  run_event_programs(state, 1, kKindAll, true);
  EXPECT_NE("", opened(app + "\\done"));
  EXPECT_FALSE(file_exists(once));
  // A program that is not waited for is not deleted either.
  install_recorder("once.exe");
  use({event_record("once.exe", 1, kRunDelete, "later")});
  run_event_programs(state, 1, kKindAll, true);
  EXPECT_NE("", opened(app + "\\later", 20));
  EXPECT_TRUE(file_exists(once));
}

TEST_F(EventProgramsTest, AskFirstNamesTheFileAndHonoursTheAnswer) {
  install_recorder("tool.exe");
  ASSERT_TRUE(write_file(app + "\\notes.txt", text_bytes("notes")));
  use({event_record("tool.exe", 1, kRunWait | kRunAskFirst, "asked"),
       event_record("notes.txt", 1, kRunDocument | kRunAskFirst)});
  state.callbacks.open_document = record_document;
  struct Case {
    int answer;
    bool quiet;
    bool ran;
  } cases[] = {{kIdYes, false, true}, {kIdNo, false, false}, {kIdCancel, false, false},
               {kIdYes, true, false}};  // nobody to ask in an unattended run
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "answer " << c.answer << " quiet " << c.quiet);
    g_answer = c.answer;
    g_questions.clear();
    g_documents.clear();
    state.quiet = c.quiet;
    run_event_programs(state, 1, kKindAll, true);
    EXPECT_EQ(c.ran, !opened(app + "\\asked").empty());
    EXPECT_EQ(c.ran ? 1u : 0u, g_documents.size());
    std::vector<std::string> want;
    if (!c.quiet) want = {"Run tool.exe now?", "Open notes.txt now?"};
    EXPECT_EQ(want, g_questions);
  }
}

TEST_F(EventProgramsTest, DotNetTableAndPrerequisites) {
  struct Version {
    int n;
    const char* key;
    const char* value;
  } versions[] = {
      {1, "Software\\Microsoft\\.NETFramework\\policy\\v1.0", "Install"},
      {2, "Software\\Microsoft\\NET Framework Setup\\NDP\\v1.1.4322", "Install"},
      {3, "Software\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727", "Install"},
      {4, "Software\\Microsoft\\NET Framework Setup\\NDP\\v3.0\\Setup", "InstallSuccess"},
      {5, "Software\\Microsoft\\NET Framework Setup\\NDP\\v3.5", "Install"},
  };
  for (int n = 0; n <= 7; ++n) ASSERT_FALSE(is_dotnet_present(n)) << "the prefix has .NET " << n;
  DWORD one = 1;
  for (const Version& v : versions) {
    SCOPED_TRACE(v.n);
    ASSERT_TRUE(set_value(HKEY_LOCAL_MACHINE, v.key, "Other", REG_DWORD, &one, 4));
    EXPECT_FALSE(is_dotnet_present(v.n));  // the key alone is not enough
    // More than 4 bytes cannot be read into 4: not a version's mark.
    ASSERT_TRUE(set_value(HKEY_LOCAL_MACHINE, v.key, v.value, REG_SZ, "yes, it is", 11));
    EXPECT_FALSE(is_dotnet_present(v.n));
    ASSERT_TRUE(set_value(HKEY_LOCAL_MACHINE, v.key, v.value, REG_DWORD, &one, 4));
    for (int n = 0; n <= 7; ++n) EXPECT_EQ(n == v.n, is_dotnet_present(n)) << n;
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, v.key);
  }

  // A 2.0 prerequisite installer, run, waited for and deleted.
  TestFileRecord prerequisite =
      event_record("dotnetfx.exe", 1, kRunWait | kRunDelete, "\"#InstallDir#\\installed\"");
  prerequisite.extra_flags = 3 << kExtraDotNetShift;
  use({prerequisite});
  std::string program = install_recorder("dotnetfx.exe");
  run_event_programs(state, 1, kKindAll, true);
  EXPECT_NE("", opened(app + "\\installed"));
  EXPECT_FALSE(file_exists(program));
  // With 2.0 present it is not run, but still deleted.
  std::string v2 = std::string(kNdp) + "\\v2.0.50727";
  ASSERT_TRUE(set_value(HKEY_LOCAL_MACHINE, v2, "Install", REG_DWORD, &one, 4));
  install_recorder("dotnetfx.exe");
  run_event_programs(state, 1, kKindAll, true);
  EXPECT_EQ("", opened(app + "\\installed"));
  EXPECT_FALSE(file_exists(program));
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, v2.c_str());
}

TEST_F(EventProgramsTest, WhatNeedsTheCopyAfterARestart) {
  DWORD one = 1;
  std::string v35 = std::string(kNdp) + "\\v3.5";
  struct Case {
    uint32_t event, options, dotnet;
    bool present, needed;
  } cases[] = {
      {0, 0, 0, false, false},
      {1, 0, 0, false, false},
      {2, kRunWait, 0, false, false},
      {1, kRunAfterRestart, 0, false, true},
      {2, kRunAfterRestart, 0, false, true},
      {1, kRunAfterRestart, 5, false, true},  // 3.5 still to install
      {1, kRunAfterRestart, 5, true, false},  // 3.5 present: it will not run
      {3, 0, 0, false, true},
      {4, kRunDocument, 0, false, true},
      {7, 0, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << c.event << " options " << c.options
                                    << " .NET " << c.dotnet << " present " << c.present);
    TestFileRecord r = event_record("setup.exe", c.event, c.options);
    r.extra_flags = c.dotnet << kExtraDotNetShift;
    use({event_record("plain.exe", 0, 0), r});
    if (c.present) ASSERT_TRUE(set_value(HKEY_LOCAL_MACHINE, v35, "Install", REG_DWORD, &one, 4));
    EXPECT_EQ(c.needed, needs_run_after_restart(state));
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, v35.c_str());
  }
}

TEST_F(EventProgramsTest, MsiPackageGoesThroughMsiexec) {
  const char kProbeKey[] = "Software\\QxEventProbe";
  // The package is a 32-bit one: 64-bit Windows gives it the 32-bit program
  // folder and registry view.
#ifdef _WIN64
  const char kProgramFiles[] = "ProgramFiles(x86)";
  const REGSAM kView = KEY_WOW64_32KEY;
#else
  const char kProgramFiles[] = "ProgramFiles";
  const REGSAM kView = 0;
#endif
  char program_files[MAX_PATH];
  ASSERT_TRUE(GetEnvironmentVariableA(kProgramFiles, program_files, MAX_PATH));
  std::string installed = std::string(program_files) + "\\QxEventProbe\\probe.txt";
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kProbeKey, kView, 0);
  ASSERT_FALSE(file_exists(installed));
  std::string msi = app + "\\Probe Setup.MSI";
  ASSERT_TRUE(write_file(msi, fixture("probe.msi")));
  use({event_record("Probe Setup.MSI", 1, kRunWait, "PROBEVALUE=\"#InstallDir#\\given\" /qn")});
  run_event_programs(state, 1, kKindAll, true);
  EXPECT_TRUE(file_exists(installed));
  HKEY h;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProbeKey, 0, KEY_READ | kView, &h));
  char value[MAX_PATH] = "";
  DWORD size = sizeof value;
  RegQueryValueExA(h, "Value", NULL, NULL, (BYTE*)value, &size);
  RegCloseKey(h);
  EXPECT_EQ(app + "\\given", value);  // the parameters reached the package
  std::string remove = "msiexec /x \"" + msi + "\" /qn";
  STARTUPINFOA si = {sizeof si};
  PROCESS_INFORMATION pi;
  ASSERT_TRUE(CreateProcessA(NULL, &remove[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
  WaitForSingleObject(pi.hProcess, 60000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_FALSE(file_exists(installed));
}

// A document type registered to the recorder, opened through the shell.
TEST_F(EventProgramsTest, DocumentOpensWithItsRegisteredProgram) {
  std::string command = "\"" + env_path("OPEN_RECORDER_EXE") + "\" \"%1\"";
  ASSERT_EQ(0, RegSetValueA(HKEY_CLASSES_ROOT, ".qxev", REG_SZ, "QxevTestDoc", 11));
  ASSERT_EQ(0, RegSetValueA(HKEY_CLASSES_ROOT, "QxevTestDoc\\shell\\open\\command", REG_SZ,
                            command.c_str(), (DWORD)command.size()));
  std::string doc = app + "\\guide.qxev";
  ASSERT_TRUE(write_file(doc, text_bytes("guide")));
  use({event_record("guide.qxev", 2, kRunDocument)});
  run_event_programs(state, 2, kKindAll, true);
  // The recorder got the short path (no blank to quote) and wrote its log
  // beside it.
  char short_path[MAX_PATH];
  ASSERT_TRUE(GetShortPathNameA(doc.c_str(), short_path, MAX_PATH));
  std::string log = opened(short_path, 20);
  EXPECT_NE(std::string::npos, log.find(short_path)) << log;
  RegDeleteTreeA(HKEY_CLASSES_ROOT, ".qxev");
  RegDeleteTreeA(HKEY_CLASSES_ROOT, "QxevTestDoc");
}

// The display control panel is handed the screen saver by the system's own
// rundll32: one of that name in the current folder, which the bare name
// would find first, stays unused. (Wine has no display control panel: a
// stand-in in the system folder takes the call.)
TEST_F(EventProgramsTest, ScreenSaverGoesToTheDisplayControlPanel) {
  char system[MAX_PATH];
  ASSERT_TRUE(GetSystemDirectoryA(system, MAX_PATH));
  std::string panel = std::string(system) + "\\desk.cpl";
  Bytes stand_in = read_file(env_path("DISPLAY_PANEL_CPL"));
  ASSERT_FALSE(stand_in.empty());
  // One left by a test that was stopped is ours too.
  ASSERT_TRUE(!file_exists(panel) || read_file(panel) == stand_in)
      << "the system has a display control panel of its own";
  struct Gone {
    std::string path;
    ~Gone() { DeleteFileA(path.c_str()); }
  } placed{panel};
  ASSERT_TRUE(write_file(panel, stand_in));
  ASSERT_TRUE(CopyFileA(env_path("PLANTED_PROGRAM_EXE").c_str(), (dir + "\\rundll32.exe").c_str(),
                        FALSE));
  const char kCalled[] = "C:\\system-tool.txt", kPlanted[] = "C:\\planted.txt";
  DeleteFileA(kCalled);
  DeleteFileA(kPlanted);
  SetCurrentDirectoryA(dir.c_str());
  copy_path(state.install_dir, (dir + "\\").c_str());
  use({event_record("stars.scr", 0, 0)});
  install_screen_saver(state, state.current_file_list);
  for (int i = 0; i < 200 && !file_exists(kCalled); ++i) Sleep(100);
  Sleep(500);  // a planted program started instead has run by now too
  Bytes called = read_file(kCalled), planted = read_file(kPlanted);
  EXPECT_EQ("InstallScreenSaver " + dir + "\\stars.scr\r\n", std::string(called.begin(), called.end()));
  EXPECT_EQ("", std::string(planted.begin(), planted.end()));
  DeleteFileA(kCalled);
  DeleteFileA(kPlanted);
}

class PreviousVersionTest : public EventProgramsTest {
 protected:
  const char* kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Old Sample";
  void SetUp() override {
    EventProgramsTest::SetUp();
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
  }
  void TearDown() override {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    EventProgramsTest::TearDown();
  }
};

TEST_F(PreviousVersionTest, UninstallerRunsWithItsSwitchesAndGoes) {
  TestLanguage named, unnamed;
  named.product = "Old Sample";
  unnamed.product = "";
  Bytes languages[2] = {language_record(named), language_record(unnamed)};
  TestFileRecord uninstaller;
  uninstaller.state = kStateUninstaller;
  uninstaller.strings = {"uninst.exe"};
  TestFileRecord plain;
  plain.strings = {"a.txt"};
  Bytes with_uninstaller = file_list({uninstaller, plain}), without = file_list({plain, uninstaller}),
        empty = file_list({});
  std::string old_dir = dir + "\\Old Version", standin = old_dir + "\\uninst.exe";
  ASSERT_TRUE(CreateDirectoryA(old_dir.c_str(), NULL));
  struct Case {
    const char* what;
    HKEY root;  // where the earlier version is registered; null: nowhere
    int language;
    bool other, list_has_uninstaller, file_there, ran;
  } cases[] = {
      {"other version, per machine", HKEY_LOCAL_MACHINE, 0, true, true, true, true},
      {"this version, per user", HKEY_CURRENT_USER, 0, false, true, true, true},
      {"not registered", NULL, 0, false, true, true, false},
      {"uninstaller file gone", HKEY_CURRENT_USER, 0, false, true, false, false},
      {"no uninstaller record first", HKEY_CURRENT_USER, 0, false, false, true, false},
      {"no display name", HKEY_CURRENT_USER, 1, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    init_setup_state(state);
    state.language_count = 2;
    for (int i = 0; i < 2; ++i) {
      state.languages[i] = languages[i].data();
      state.language_sizes[i] = (uint32_t)languages[i].size();
      Bytes& list = c.list_has_uninstaller ? with_uninstaller : without;
      state.file_lists[i] = list.data();
      state.file_list_sizes[i] = (uint32_t)list.size();
    }
    if (c.file_there) ASSERT_TRUE(CopyFileA(env_path("UNINSTALLER_STANDIN_EXE").c_str(),
                                            standin.c_str(), FALSE));
    if (c.root) ASSERT_TRUE(set_value(c.root, kKey, "UninstallString", REG_SZ, standin.c_str(),
                                      (DWORD)standin.size() + 1));
    // It ends with 259: the wait must not take that for a running process.
    EXPECT_EQ(c.ran, remove_previous_version(state, c.language, c.other));
    Bytes args = read_file(standin + ".args");
    EXPECT_EQ(c.ran ? (c.other ? "/X" : "/X /S") : "", std::string(args.begin(), args.end()));
    EXPECT_EQ(c.file_there && !c.ran, file_exists(standin));  // deleted after it ran
    DeleteFileA(standin.c_str());
    DeleteFileA((standin + ".args").c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
  }
  // An empty file list, and a language that does not exist.
  state.file_lists[0] = empty.data();
  state.file_list_sizes[0] = (uint32_t)empty.size();
  EXPECT_FALSE(remove_previous_version(state, 0, false));
  EXPECT_FALSE(remove_previous_version(state, 2, true));
}

// The whole way of a program that waits for the restart: not run by the
// installation, registered with the copy under RunOnce, run by that copy.
TEST_F(EventProgramsTest, CopyAfterRestartRunsWhatWaited) {
  const char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  std::string recorder;
  for (char c : env_path("OPEN_RECORDER_EXE")) recorder += c == '\\' ? std::string("\\\\") : std::string(1, c);
  std::string folder;
  for (char c : app) folder += c == '\\' ? std::string("\\\\") : std::string(1, c);
  std::string manifest = R"({"layout": {}, "languages": [{"product_name": "Restart Sample",
      "default_folder": ")" + folder + R"(\\", "pages": [0, 5, 6], "files": [
      {"path": "now.exe", "source": ")" + recorder + R"(", "event": "after_files",
       "run_options": ["wait"], "parameters": "\"#InstallDir#\\now\""},
      {"path": "later.exe", "source": ")" + recorder + R"(", "event": "after_files",
       "run_options": ["wait", "after_restart"], "parameters": "\"#InstallDir#\\later\""},
      {"path": "end.exe", "source": ")" + recorder + R"(", "event": "after_wizard",
       "run_options": ["wait"], "parameters": "\"#InstallDir#\\end\""}]}]})";
  ASSERT_TRUE(write_file(dir + "\\manifest.json", text_bytes(manifest)));
  ASSERT_EQ(0, build_installer(dir));

  init_setup_state(state);
  state.windows_version_bit = 0x80000;
  state.is_nt = true;
  state.run_programs_at_end = true;
  copy_path(state.source_path, (dir + "\\setup.exe").c_str());
  ASSERT_TRUE(load_package(state));
  copy_path(state.install_dir, (app + "\\").c_str());
  state.restart_requested = 1;  // as after a file in use
  EXPECT_EQ(0, run_installation_headless(state));
  EXPECT_NE("", opened(app + "\\now"));
  EXPECT_EQ("", opened(app + "\\later"));
  ASSERT_TRUE(needs_run_after_restart(state));
  clear_pending_renames();
  ASSERT_TRUE(register_after_restart_copy(state));
  free_package(state);

  // Windows would start it at the next logon.
  HKEY h;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunOnce, 0, KEY_ALL_ACCESS, &h));
  char name[16], line[2 * MAX_PATH] = "";
  wsprintfA(name, "QXLaunch%03d", state.run_once_counter - 1);
  DWORD size = sizeof line;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(h, name, NULL, NULL, (BYTE*)line, &size));
  RegDeleteValueA(h, name);
  RegCloseKey(h);
  ASSERT_NE(nullptr, strstr(line, " /B1 /DEL")) << line;
  // A version number past the package's names nothing to run.
  std::string beyond = std::string(line, strstr(line, " /B1") - line) + " /B9";
  EXPECT_EQ(0, run_process(beyond));
  EXPECT_EQ("", opened(app + "\\later"));
  EXPECT_EQ("", opened(app + "\\end"));
  EXPECT_NE(-2000, run_process(line));
  EXPECT_NE("", opened(app + "\\later"));
  EXPECT_NE("", opened(app + "\\end"));
  EXPECT_EQ("", opened(app + "\\now"));  // ran before the restart, not again
  *strstr(line, " /B1") = 0;
  DeleteFileA(line);  // the copy, in its short form
  clear_pending_renames();
}

}  // namespace
