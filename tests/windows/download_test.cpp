// Separate data files fetched through the real HTTP client of Windows from a
// local server (tests/harness/http_server.py, which runs this program and
// names its folder and address in DOWNLOAD_ROOT and DOWNLOAD_SERVER), and
// from "file://" sources. Installers are made by packbuild.exe, which puts
// the data files beside them, and installed by the headless run.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "download.h"
#include "error_codes.h"
#include "file_record.h"
#include "install_run.h"
#include "package_format.h"
#include "package_reader.h"
#include "test_files.h"

namespace {

std::vector<int> g_progress;
int g_pumps;
int g_cancel_at_pump;  // the pump that answers Cancel; 0: never
void record_progress(SetupState&, int percent) { g_progress.push_back(percent); }
void count_pump(SetupState& state) {
  if (++g_pumps == g_cancel_at_pump) state.page_result = 2;
}
int answer_no(SetupState&, const char*, unsigned) { return 7; }

std::string json_text(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

// Bytes that do not compress: data files of several transfer blocks.
Bytes noise(size_t n, uint32_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    b[i] = (uint8_t)(seed >> 16);
  }
  return b;
}

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DOWNLOAD_SERVER")) GTEST_SKIP() << "run through tests/harness/http_server.py";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    name = std::string(info->name()) + std::to_string(GetCurrentProcessId());
    // The installer and its data files lie in the served folder.
    published = env_path("DOWNLOAD_ROOT") + "\\" + name;
    ASSERT_TRUE(CreateDirectoryA(published.c_str(), NULL));
    dir = make_temp_dir();
    app = dir + "\\App";
    init_setup_state(state);
    g_progress.clear();
    g_pumps = g_cancel_at_pump = 0;
    big = noise(20000, 7);
    medium = noise(5000, 11);
    ASSERT_TRUE(write_file(dir + "\\big.bin", big));
    ASSERT_TRUE(write_file(dir + "\\medium.bin", medium));
    ASSERT_TRUE(write_file(dir + "\\small.txt", text_bytes("small and local")));
  }
  void TearDown() override {
    unload_download_library(state);
    remove_download_folder(state);
    close_file(state.data_file);
    free_package(state);
    if (!dir.empty()) remove_tree(dir);
    if (!published.empty()) remove_tree(published);
  }

  std::string server_prefix(const char* mode) {
    return std::string("http://") + getenv("DOWNLOAD_SERVER") + "/" + mode + "/" + name + "/";
  }
  // Builds the installer with packbuild.exe into the served folder and loads
  // it. Two data files (zlib and bzip2) and one file of the data area.
  void build_and_load(const std::string& prefix, bool download = true) {
    std::string flags = download ? R"(, "flags": ["download"])" : "";
    std::string manifest = R"({"layout": {"data_file_prefix": ")" + json_text(prefix) +
                           R"("}, "languages": [{"product_name": "Download Sample",
        "pages": [0, 3, 4, 5, 6], "strings": {"group7": [null, null, null, null, null, null, ""]},
        "files": [
          {"path": "big.bin", "source": "big.bin", "storage": "zlib")" + flags + R"(},
          {"path": "small.txt", "source": "small.txt"},
          {"path": "sub\\medium.bin", "source": "medium.bin", "storage": "bzip2")" + flags +
                           R"(}]}]})";
    std::string path = dir + "\\manifest.json";
    ASSERT_TRUE(write_file(path, text_bytes(manifest)));
    std::string setup = published + "\\setup.exe";
    ASSERT_EQ(0, build_installer(dir, published));
    copy_path(state.source_path, setup.c_str());
    ASSERT_TRUE(load_package(state));
    copy_path(state.install_dir, (app + "\\").c_str());
    state.is_nt = true;
    state.windows_version_bit = 0x80000;
    state.callbacks.message_box = answer_no;
    state.callbacks.show_progress = record_progress;
    state.callbacks.pump_messages = count_pump;
  }
  uint8_t* record(uint32_t i) { return file_record_at(state.current_file_list, i); }
  std::string data_file_name(uint32_t i) {
    return std::to_string(record_u32(record(i), kRecDataOffset)) + ".bin";
  }
  std::string folder() { return state.downloads.folder; }

  SetupState state;
  std::string name, published, dir, app;
  Bytes big, medium;
};

TEST_F(DownloadTest, FetchesEveryDataFileFirstThenInstallsAndRemovesTheFolder) {
  build_and_load(server_prefix("ok"));
  // packbuild put the data files beside the installer, not into its data area.
  EXPECT_TRUE(file_exists(published + "\\" + data_file_name(0)));
  EXPECT_TRUE(file_exists(published + "\\" + data_file_name(2)));
  EXPECT_NE(data_file_name(0), data_file_name(2));

  ASSERT_EQ(0, run_installation_headless(state)) << state.message_argument;
  EXPECT_EQ(big, read_file(app + "\\big.bin"));
  EXPECT_EQ(medium, read_file(app + "\\sub\\medium.bin"));
  EXPECT_EQ(text_bytes("small and local"), read_file(app + "\\small.txt"));
  // Unloaded by the finishing step.
  EXPECT_EQ(nullptr, state.downloads.module);
  EXPECT_EQ(nullptr, state.downloads.session);

  // The download phase: percentages that only grow up to 100, in several
  // steps for the big file, then the files from 0.
  auto reset = std::find(g_progress.begin(), g_progress.end(), 0);
  ASSERT_NE(g_progress.end(), reset);
  std::vector<int> phase(g_progress.begin(), reset);
  EXPECT_GE(phase.size(), 4u);
  EXPECT_TRUE(std::is_sorted(phase.begin(), phase.end()));
  EXPECT_EQ(100, phase.back());
  EXPECT_GE(g_pumps, 5);  // 20,000 + 5,000 bytes in blocks of at most 4,096

  std::string fetched = folder();
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  ASSERT_EQ(0u, fetched.rfind(std::string(temp) + "qxztmp", 0)) << fetched;
  EXPECT_TRUE(file_exists(fetched + "\\" + data_file_name(0)));
  EXPECT_TRUE(file_exists(fetched + "\\" + data_file_name(2)));
  remove_download_folder(state);
  EXPECT_STREQ("", state.downloads.folder);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(fetched.c_str()));
}

// Whatever goes wrong, the run stops with error 16 naming the source, and
// the files already on disk stay as they were; a Cancel during a transfer
// is the user's cancel (15), not a source that failed.
TEST_F(DownloadTest, AFailedTransferStopsTheRunAndKeepsTheDestination) {
  struct Case {
    const char* what;
    std::string prefix;
    int cancel_at_pump;
  };
  std::string root = env_path("DOWNLOAD_ROOT");
  const Case cases[] = {
      {"404", server_prefix("missing"), 0},
      {"connection dropped half-way", server_prefix("drop"), 0},
      {"nobody listening", "http://127.0.0.1:9/", 0},
      {"cancelled during the transfer", server_prefix("ok"), 2},
      {"local file missing", "file:///C:/no/such/folder/", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
    ASSERT_TRUE(write_file(app + "\\big.bin", text_bytes("the old big file")));
    build_and_load(c.prefix);
    g_cancel_at_pump = c.cancel_at_pump;

    if (c.cancel_at_pump) {
      EXPECT_EQ(kErrCancelled, run_installation_headless(state));
      EXPECT_STREQ("", state.message_argument);
    } else {
      EXPECT_EQ(kErrCannotOpen, run_installation_headless(state));
      EXPECT_EQ(c.prefix + data_file_name(0), state.message_argument);
    }
    EXPECT_EQ(text_bytes("the old big file"), read_file(app + "\\big.bin"));
    EXPECT_FALSE(file_exists(app + "\\small.txt"));
    EXPECT_FALSE(file_exists(app + "\\big.$$A"));
    EXPECT_EQ(nullptr, state.downloads.session);
  }
}

// A "file://" source names a local path, with "/" for "\", after which the
// drive letter comes; the HTTP client is not needed for it.
TEST_F(DownloadTest, FileSchemeCopiesTheLocalPath) {
  std::string local = "File://" + published + "\\";
  std::replace(local.begin(), local.end(), '\\', '/');
  build_and_load(local);
  ASSERT_EQ(0, run_installation_headless(state)) << state.message_argument;
  EXPECT_EQ(big, read_file(app + "\\big.bin"));
  EXPECT_EQ(medium, read_file(app + "\\sub\\medium.bin"));
  EXPECT_EQ(nullptr, state.downloads.module);
}

TEST_F(DownloadTest, ACopyOfTheRightSizeIsNotFetchedAgain) {
  build_and_load(server_prefix("ok"));
  // Queued once, however often asked.
  queue_data_file(state, record(0));
  queue_data_file(state, record(0));
  EXPECT_EQ(1u, state.downloads.count);

  FileHandle h = fetch_data_file(state, record(0), 10, 20);
  ASSERT_TRUE(is_valid(h));
  close_file(h);
  EXPECT_EQ(20, g_progress.back());
  // Gone from the server: the local copy serves.
  std::string source = published + "\\" + data_file_name(0);
  ASSERT_TRUE(MoveFileA(source.c_str(), (source + ".away").c_str()));
  h = fetch_data_file(state, record(0), 0, 0);
  EXPECT_TRUE(is_valid(h));
  close_file(h);
  // A local copy cut short is fetched again, and then fails.
  std::string copy = folder() + "\\" + data_file_name(0);
  ASSERT_TRUE(write_file(copy, Bytes(100, 1)));
  EXPECT_FALSE(is_valid(fetch_data_file(state, record(0), 0, 0)));
  EXPECT_EQ(kErrCannotOpen, state.error_code);
  ASSERT_TRUE(MoveFileA((source + ".away").c_str(), source.c_str()));
  h = fetch_data_file(state, record(0), 0, 0);
  ASSERT_TRUE(is_valid(h));
  EXPECT_EQ(record_u32(record(0), kRecStoredSize), file_size(h));
  close_file(h);
}

TEST_F(DownloadTest, APackageWithoutDataFilesFetchesNothing) {
  build_and_load(server_prefix("ok"), false);
  ASSERT_EQ(0, run_installation_headless(state));
  EXPECT_EQ(big, read_file(app + "\\big.bin"));
  EXPECT_STREQ("", state.downloads.folder);
  EXPECT_EQ(nullptr, state.downloads.module);
}

}  // namespace
