// The installer as a real process: run modes and exit codes, the second
// start, and the copy that deletes itself.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/startup.h"
#include "core/package_format.h"
#include "core/streams.h"
#include "package_fixture.h"

namespace {

TestLanguage english() {
  TestLanguage l;
  l.groups.resize(9);
  l.groups[7] = {"Sample Install Program"};  // no (7, 31): no message box
  l.pages = {};  // no pages: the wizard ends at once
  return l;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir();
    stub = read_file(env_path("PACKSETUP_EXE"));
    ASSERT_GT(stub.size(), 1000u);
  }
  void TearDown() override { remove_tree(dir); }

  std::string installer(const std::string& name, TestPackage p) {
    p.image = stub;
    p.magic_at = (uint32_t)stub.size();
    std::string path = join_path(dir, name);
    EXPECT_TRUE(write_file(path, build_installer(p)));
    return path;
  }
  TestPackage valid() {
    TestPackage p;
    p.blocks.push_back({kTagLayout, layout_block(0, (uint32_t)(uintptr_t)HKEY_CURRENT_USER,
                                                 "Software\\PacksetupTests\\Installed")});
    p.blocks.push_back({kTagLanguage, language_record(english())});
    TestLanguage second = english();
    second.version = "Second";
    p.blocks.push_back({kTagLanguage, language_record(second)});
    p.data = text_bytes("payload");
    return p;
  }
  // Runs and returns the exit code; -1000 when it did not end in time.
  int run(const std::string& exe, const std::string& args) {
    std::string command = "\"" + exe + "\" " + args;
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
      return -2000;
    DWORD code = (DWORD)-1000;
    if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return (int)code;
  }

  std::string dir;
  Bytes stub;
};

TEST_F(StartupTest, ExitCodesOfTheRunModes) {
  std::string good = installer("good setup.exe", valid());
  TestPackage missing_data = valid();
  missing_data.data_size_override = 5000;
  std::string incomplete = installer("incomplete.exe", missing_data);
  TestPackage copy = valid();
  copy.data.clear();
  std::string restart_copy = installer("restart.exe", copy);
  std::string bare = join_path(dir, "bare.exe");
  ASSERT_TRUE(write_file(bare, stub));

  struct Case {
    const char* what;
    std::string exe, args;
    int code;
  } cases[] = {
      {"valid package", good, "", 0},
      {"no package", bare, "", -1},
      {"data area missing", incomplete, "", -1},
      {"package named with /S, path with blanks", bare, "/S \"" + good + "\"", 0},
      {"/S with no path", good, "/S", -1},
      {"after restart, copy cut at the data", restart_copy, "/B2", 0},
      {"after restart, version beyond the package", restart_copy, "/B9", 0},
      {"after restart, copy still holding data", good, "/B1", -1},
      {"/B without digits is the installer", good, "/B", 0},
      {"existence check loads first", incomplete, "/A", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.code, run(c.exe, c.args));
  }
}

TEST_F(StartupTest, ExistenceCheckSeesTheInstalledKey) {
  TestPackage p = valid();
  Bytes layout = p.blocks[0].content;
  SetupState state;
  init_setup_state(state);
  state.layout = layout.data();
  state.layout_size = (uint32_t)layout.size();
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\PacksetupTests\\Installed");
  EXPECT_FALSE(installed_key_exists(state));
  HKEY h;
  RegCreateKeyA(HKEY_CURRENT_USER, "Software\\PacksetupTests\\Installed", &h);
  RegCloseKey(h);
  EXPECT_TRUE(installed_key_exists(state));
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\PacksetupTests\\Installed");
  Bytes no_root = layout_block();
  state.layout = no_root.data();
  state.layout_size = (uint32_t)no_root.size();
  EXPECT_FALSE(installed_key_exists(state));
}

// A window of the installer's class that answers the instance query like a
// running installer of `path` would.
uint32_t g_answer;
LRESULT CALLBACK fake_instance_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == 0x8001 && wp == 1 && lp == 2) return (LRESULT)g_answer;
  return DefWindowProcA(w, m, wp, lp);
}

TEST_F(StartupTest, SecondStartOfTheSameFileEndsAtOnce) {
  // Without a package the installer would end with -1; a running instance
  // of the same file makes it end with 0 before touching the package.
  std::string bare = join_path(dir, "bare.exe");
  std::string other = join_path(dir, "other.exe");
  ASSERT_TRUE(write_file(bare, stub));
  ASSERT_TRUE(write_file(other, stub));
  WNDCLASSA wc = {};
  wc.lpfnWndProc = fake_instance_proc;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.lpszClassName = "SetupRunClass";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND w = CreateWindowA("SetupRunClass", "first", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL,
                         NULL, wc.hInstance, NULL);
  ASSERT_TRUE(w != NULL);
  g_answer = rolling_checksum(0, bare.c_str(), (uint32_t)bare.size());

  // The query is answered on this thread, so the child runs while we pump.
  auto run_pumping = [&](const std::string& exe) {
    std::string command = "\"" + exe + "\"";
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
      return -2000;
    DWORD code = (DWORD)-1000;
    for (int i = 0; i < 3000; ++i) {
      if (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 10, QS_ALLINPUT) == WAIT_OBJECT_0) {
        GetExitCodeProcess(pi.hProcess, &code);
        break;
      }
      MSG msg;
      while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return (int)code;
  };
  EXPECT_EQ(0, run_pumping(bare));
  EXPECT_EQ(-1, run_pumping(other));  // another file runs normally
  DestroyWindow(w);
  UnregisterClassA("SetupRunClass", wc.hInstance);
}

TEST_F(StartupTest, CopyModeSchedulesItsOwnDeletion) {
  std::string good = installer("copy.exe", valid());
  EXPECT_EQ(0, run(good, "/DEL /H"));
  std::string pending = pending_renames();
  EXPECT_NE(std::string::npos, pending.find("copy.exe")) << pending;
}

}  // namespace
