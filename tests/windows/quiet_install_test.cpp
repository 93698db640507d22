// The unattended installation (/Q, /T) as a real process: an installer made
// by packbuild.exe installs with no window and answers every question itself
// with the answer that loses nothing.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <algorithm>

#include "core/package_format.h"
#include "held_file.h"
#include "test_files.h"

namespace {

std::string json_path(const std::string& path) {
  std::string out;
  for (char c : path) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

DWORD g_child;
bool g_window_seen;
BOOL CALLBACK look_for_window(HWND w, LPARAM) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == g_child && IsWindowVisible(w)) g_window_seen = true;
  return TRUE;
}

class QuietInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir();
    clear_pending_renames();
    CreateDirectoryA((dir + "\\src").c_str(), NULL);
    big.clear();
    for (int i = 0; i < 300000; ++i) big += (char)(i % 7 == 0 ? (i * 2654435761u) >> 24 : 'a' + i % 26);
    source("a.txt", "alpha");
    source("b.bin", big);
    source("busy.dll", "new busy");
    source("old.exe", "an older program");
  }
  void TearDown() override {
    clear_pending_renames();
    remove_tree(dir);
  }

  void source(const std::string& name, const std::string& content) {
    ASSERT_TRUE(write_file(dir + "\\src\\" + name, text_bytes(content)));
  }
  // Builds dir\setup.exe: every block plain, so that a test can alter the
  // file list in place. Newer versions are asked about (7, 29).
  void build() {
    std::string manifest = R"({"storage": "plain", "layout": {}, "languages": [{
        "product_name": "Quiet Sample", "default_folder": ")" + json_path(dir + "\\Default") + R"(",
        "strings": {"group7": [null, null, null, null, null, null, null, null, null, null,
          null, null, null, null, null, null, null, null, null, null, null, null, null, null,
          null, null, null, null, null, "Newer: %s. Replace it?"]},
        "files": [
          {"path": "a.txt", "source": "src/a.txt", "storage": "zlib"},
          {"path": "sub dir\\b.bin", "source": "src/b.bin", "storage": "bzip2"},
          {"path": "busy.dll", "source": "src/busy.dll", "storage": "zlib"},
          {"path": "checked.exe", "source": "src/old.exe", "storage": "zlib",
           "flags": ["version_check"], "version": "1.0.0.0", "translation": 67371017}]}]})";
    std::string path = dir + "\\manifest.json";
    ASSERT_TRUE(write_file(path, text_bytes(manifest)));
    ASSERT_EQ(0, build_installer(dir));
  }
  // Runs a command; its exit code (-1000 when it did not end in time).
  // Meanwhile watches for a visible window of the process.
  int run_process(std::string command) {
    PROCESS_INFORMATION pi;
    if (!start_process(command, pi)) return -2000;
    g_child = pi.dwProcessId;
    g_window_seen = false;
    DWORD code = (DWORD)-1000;
    for (int i = 0; i < 6000; ++i) {
      if (WaitForSingleObject(pi.hProcess, 5) == WAIT_OBJECT_0) {
        GetExitCodeProcess(pi.hProcess, &code);
        break;
      }
      EnumWindows(look_for_window, 0);
    }
    if (code == (DWORD)-1000) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return (int)code;
  }
  int install(const std::string& args) {
    return run_process("\"" + dir + "\\setup.exe\" " + args);
  }
  std::string content(const std::string& path) {
    Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
  }

  std::string dir, big;
};

TEST_F(QuietInstallTest, InstallsIntoANewFolderWithBlanks) {
  build();
  std::string app = dir + "\\My Apps\\Quiet Game";  // missing: created without asking anyone
  EXPECT_EQ(0, install("/Q /T \"" + app + "\""));
  EXPECT_FALSE(g_window_seen);
  EXPECT_EQ("alpha", content(app + "\\a.txt"));
  EXPECT_EQ(big, content(app + "\\sub dir\\b.bin"));
  EXPECT_EQ("new busy", content(app + "\\busy.dll"));
  EXPECT_EQ("an older program", content(app + "\\checked.exe"));
  EXPECT_FALSE(file_exists(dir + "\\Default"));

  // Without /T the version's own folder; an unquoted path ends at a blank.
  EXPECT_EQ(0, install("/q"));
  EXPECT_EQ(big, content(dir + "\\Default\\sub dir\\b.bin"));
  EXPECT_EQ(0, install("-Q -T" + dir + "\\Plain"));
  EXPECT_EQ("alpha", content(dir + "\\Plain\\a.txt"));
  EXPECT_FALSE(g_window_seen);
}

TEST_F(QuietInstallTest, KeepsANewerFileAndNeverRestarts) {
  build();
  std::string app = dir + "\\App";
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  ASSERT_TRUE(CopyFileA(env_path("VERSIONED_EXE").c_str(), (app + "\\checked.exe").c_str(), FALSE));
  ASSERT_TRUE(write_file(app + "\\busy.dll", text_bytes("old busy")));
  HeldFile held(app + "\\busy.dll");
  ASSERT_TRUE(held.held());

  // A restart is needed for busy.dll: reported, not performed (Wine performs
  // the pending renames when it restarts). The shell sees -2 as 254.
  EXPECT_EQ(-2, install("/Q /T \"" + app + "\""));
  EXPECT_FALSE(g_window_seen);
  held.release();
  EXPECT_EQ("old busy", content(app + "\\busy.dll"));
  std::string pending = pending_renames();
  EXPECT_NE(std::string::npos, pending.find("busy.$$A")) << pending;
  EXPECT_EQ("alpha", content(app + "\\a.txt"));
  // The newer version (2.0.0.0) stays: the question got No.
  EXPECT_EQ(read_file(env_path("VERSIONED_EXE")), read_file(app + "\\checked.exe"));
}

TEST_F(QuietInstallTest, RefusesDamagedDataUnlessR) {
  build();
  // Spoil the recorded checksum of a.txt in the (plain) file list: its
  // strings start 46 bytes into its record, the checksum 20 bytes in.
  Bytes setup = read_file(dir + "\\setup.exe");
  const char name[] = "a.txt";
  size_t at = 0;
  for (size_t i = 46; i + sizeof name <= setup.size(); ++i) {
    if (memcmp(&setup[i], name, sizeof name) == 0 && setup[i - 1] != '\\') at = i;
  }
  ASSERT_NE(0u, at);
  setup[at - 46 + 20] ^= 1;
  // Such a package can only come from a builder without digests, which
  // would refuse it as a whole: the digest block's tag made unknown and
  // the end block unmarked.
  Bytes magic(kMagicHead, kMagicHead + 2);
  for (uint8_t b : kMagicTailInverted) magic.push_back((uint8_t)~b);
  size_t head = std::search(setup.begin() + kMagicEarliest, setup.end(), magic.begin(),
                            magic.end()) - setup.begin() + kMagicSize;
  for (; get_u16(&setup[head]) != kTagEnd; head += kBlockHeadSize + get_u32(&setup[head + 4]))
    if (get_u16(&setup[head]) == kTagDigests) setup[head] = 0x42;
  setup[head + 2] &= (uint8_t)~kBlockDigested;
  ASSERT_TRUE(write_file(dir + "\\setup.exe", setup));

  std::string app = dir + "\\App";
  EXPECT_EQ(21, install("/Q /T \"" + app + "\""));  // "CRC error - cannot install"
  EXPECT_FALSE(g_window_seen);
  EXPECT_FALSE(file_exists(app + "\\a.txt"));
  EXPECT_EQ(0, install("/Q /R /T \"" + app + "\""));
  EXPECT_EQ("alpha", content(app + "\\a.txt"));
}

}  // namespace
