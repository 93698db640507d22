// Installer copies in the real temporary folder: the relaunch copy that is
// started, and the after-restart copy registered under RunOnce.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/exit_restart.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/string_table.h"
#include "package_fixture.h"

namespace {

// RunOnce key under HKEY_LOCAL_MACHINE. The after-restart test fills and empties QXLaunch values
// here, and removes its own values before it launches the copy.
const char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// Each test gets a fresh folder holding "my setup.exe", built from the PACKSETUP_EXE stub plus a
// package with a layout block, two identical language records and 5000 bytes of data.
// state.source_path points at that file, so the code under test copies from it.
class InstallerCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir();
    init_setup_state(state);
    Bytes stub = read_file(env_path("PACKSETUP_EXE"));
    // The stub must be a real program image; an empty or missing file stops the test here.
    ASSERT_GT(stub.size(), 1000u);
    TestLanguage english;
    english.groups.resize(8);
    english.groups[7] = {"Sample Install Program"};
    TestPackage p;
    p.image = stub;
    p.magic_at = (uint32_t)stub.size();
    p.blocks.push_back({kTagLayout, layout_block()});
    p.blocks.push_back({kTagLanguage, language_record(english)});
    p.blocks.push_back({kTagLanguage, language_record(english)});
    // The data area is exactly 5000 bytes at the end of the installer; the relaunch test subtracts
    // this count to find where its copy must end.
    p.data = Bytes(5000, 0x5A);
    installer_bytes = build_installer(p);
    installer = join_path(dir, "my setup.exe");
    ASSERT_TRUE(write_file(installer, installer_bytes));
    copy_path(state.source_path, installer.c_str());
  }
  void TearDown() override {
    // Only names recorded in `copies` are deleted, so other _instN files already in the temporary
    // folder are never touched.
    for (const std::string& c : copies) DeleteFileA(c.c_str());
    free_package(state);
    remove_tree(dir);
  }
  // GetTempPathA returns the folder with a trailing backslash, so i = 3 gives "<temp>\_inst3.exe".
  std::string temp_name(int i) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "_inst" + std::to_string(i) + ".exe";
  }
  // The copies this test made: names that appeared since `before`.
  std::vector<std::string> new_copies(const std::vector<bool>& before) {
    // Scans numbers 1 to 39 only; names that already existed in `before` are skipped, so only
    // copies made since then are returned.
    std::vector<std::string> found;
    for (int i = 1; i < 40; ++i)
      if (!before[i] && file_exists(temp_name(i))) found.push_back(temp_name(i));
    // Recorded so TearDown removes them even if a later assertion fails.
    copies.insert(copies.end(), found.begin(), found.end());
    return found;
  }
  std::vector<bool> existing() {
    // Index 0 is never checked and stays false.
    std::vector<bool> e(40);
    for (int i = 1; i < 40; ++i) e[i] = file_exists(temp_name(i));
    return e;
  }

  SetupState state;
  std::string dir, installer;
  Bytes installer_bytes;
  std::vector<std::string> copies;
};

TEST_F(InstallerCopyTest, CopyNamesTakeTheNextFreeNumber) {
  std::vector<bool> before = existing();
  char first[kMaxPath], second[kMaxPath];
  FileHandle a = create_copy_file(first);
  FileHandle b = create_copy_file(second);
  ASSERT_TRUE(is_valid(a) && is_valid(b));
  close_file(a);
  close_file(b);
  copies.push_back(first);
  copies.push_back(second);
  // atoi reads the digits after "_inst" and stops at ".exe", so "_inst7.exe" gives 7.
  int n1 = atoi(strstr(first, "_inst") + 5), n2 = atoi(strstr(second, "_inst") + 5);
  // The first copy took a number that was free before the test.
  EXPECT_FALSE(before[n1]);
  EXPECT_GT(n2, n1);  // the first copy still exists, so the second moves on
}

TEST_F(InstallerCopyTest, RelaunchCopyEndsAfterTheDataSizeAndRuns) {
  std::vector<bool> before = existing();
  ASSERT_TRUE(start_relaunch_copy(state, SW_SHOWNORMAL));
  std::vector<std::string> made = new_copies(before);
  ASSERT_EQ(1u, made.size());
  Bytes copy = read_file(made[0]);
  size_t data_size_end = installer_bytes.size() - 5000;  // cut right after the u32 size
  ASSERT_EQ(data_size_end, copy.size());
  // The copy is a byte-for-byte prefix of the installer.
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), installer_bytes.begin()));

  // The copy runs with /S and /DEL: it schedules its own deletion.
  std::string name = made[0].substr(made[0].rfind('\\') + 1);
  // Polls up to 100 times at 100 ms, about ten seconds, for the copy's own file name to appear
  // among the pending renames.
  bool scheduled = false;
  for (int i = 0; i < 100 && !scheduled; ++i) {
    Sleep(100);
    scheduled = pending_renames().find(name) != std::string::npos;
  }
  EXPECT_TRUE(scheduled) << name;
}

TEST_F(InstallerCopyTest, NothingIsLeftWhenThereIsNoPackage) {
  // Replaces the installer with the bare stub, so there is no package to relaunch.
  ASSERT_TRUE(write_file(installer, read_file(env_path("PACKSETUP_EXE"))));
  std::vector<bool> before = existing();
  EXPECT_FALSE(start_relaunch_copy(state, SW_SHOWNORMAL));
  EXPECT_TRUE(new_copies(before).empty());
}

// A copy Windows cannot start (here: a program for another machine) is
// removed, and the installer runs in place rather than ending with nothing.
TEST_F(InstallerCopyTest, ACopyThatCannotStartLeavesNothing) {
  Bytes foreign = installer_bytes;
  // The PE header offset is the little-endian value at 0x3C; the machine field follows the
  // four-byte "PE\0\0" signature, at pe + 4.
  uint32_t pe = foreign[0x3C] | foreign[0x3D] << 8;
  foreign[pe + 4] = 0xBC;  // machine 0x0EBC: EFI byte code
  foreign[pe + 5] = 0x0E;
  ASSERT_TRUE(write_file(installer, foreign));
  std::vector<bool> before = existing();
  EXPECT_FALSE(start_relaunch_copy(state, SW_SHOWNORMAL));
  EXPECT_TRUE(new_copies(before).empty());
}

TEST_F(InstallerCopyTest, AfterRestartCopyTakesTheNextFreeRunOnceName) {
  ASSERT_TRUE(load_package(state));
  select_language(state, 1);
  state.run_programs_at_end = false;
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunOnce, 0, NULL, 0,
                                           KEY_ALL_ACCESS, NULL, &key, NULL));
  // Values 000 and 001 are taken and 002 is removed, so 002 is the first free name.
  for (const char* taken : {"QXLaunch000", "QXLaunch001"})
    RegSetValueExA(key, taken, 0, REG_SZ, (const BYTE*)"x", 2);
  RegDeleteValueA(key, "QXLaunch002");

  std::vector<bool> before = existing();
  ASSERT_TRUE(register_after_restart_copy(state));
  std::vector<std::string> made = new_copies(before);
  ASSERT_EQ(1u, made.size());
  // The copy stops where the data area begins.
  EXPECT_EQ(state.data_area_offset, read_file(made[0]).size());

  char command[600];
  // RegQueryValueExA takes the buffer size in bytes and returns the stored length there.
  DWORD size = sizeof command;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "QXLaunch002", NULL, NULL, (BYTE*)command, &size));
  char short_name[MAX_PATH];
  GetShortPathNameA(made[0].c_str(), short_name, MAX_PATH);
  EXPECT_EQ(std::string(short_name) + " /B2 /DEL /N", command);
  // One past the index that was used, 2.
  EXPECT_EQ(3, state.run_once_counter);
  for (const char* v : {"QXLaunch000", "QXLaunch001", "QXLaunch002"}) RegDeleteValueA(key, v);
  RegCloseKey(key);

  // Started as Windows would after the restart: no window, exit code 0,
  // and its own file handed to the next restart for deletion.
  STARTUPINFOA si = {sizeof si};
  PROCESS_INFORMATION pi;
  // `command` is a writable array, which CreateProcessA needs because it may modify its
  // command-line argument.
  ASSERT_TRUE(CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
  // Waits up to 30 seconds; a hung copy fails the test here.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000));
  // Starts nonzero, so a failed GetExitCodeProcess cannot pass as exit code 0.
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(0u, code);
  EXPECT_NE(std::string::npos,
            pending_renames().find(made[0].substr(made[0].rfind('\\') + 1)));
}

}  // namespace
