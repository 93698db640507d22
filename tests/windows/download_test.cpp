// Separate data files fetched through the real HTTP client of Windows from a
// local server (tests/harness/http_server.py, which runs this program and
// names its folder and address in DOWNLOAD_ROOT and DOWNLOAD_SERVER), and
// from "file://" sources. Installers are made by packbuild.exe, which puts
// the data files beside them and their digests into the package, and
// installed by the headless run.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <set>

#include "actions/download.h"
#include "actions/install_run.h"
#include "core/error_codes.h"
#include "core/file_record.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/string_table.h"
#include "test_files.h"

namespace {

std::vector<int> g_progress;
int g_pumps;
int g_cancel_at_pump;  // the pump that answers Cancel; 0: never
void record_progress(SetupState&, int percent) { g_progress.push_back(percent); }
void count_pump(SetupState& state) {
  if (++g_pumps == g_cancel_at_pump) state.page_result = kPageResultEnd;
}
int answer_no(SetupState&, const char*, unsigned, int) { return 7; }
int g_invalid_data_shown;
int note_invalid_data(SetupState& state, const char* text, unsigned, int) {
  EXPECT_STRNE("", text);
  if (strcmp(text, string_at(state, 7, 31)) == 0) ++g_invalid_data_shown;
  return 1;
}

std::string json_text(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

uint32_t rolling_checksum(const Bytes& b) {
  uint32_t c = 0;
  for (uint8_t v : b) c = (c << 1 | c >> 31) + v;
  return c;
}

// The names in the user's Temp folder.
std::set<std::string> temp_entries() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::set<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(temp) + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.insert(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// A data file whose stream holds its content in stored blocks (as zlib
// keeps bytes that do not compress), changed in its last two content bytes
// so that the content keeps its size and rolling checksum: only its digest
// tells it from the real one. The trailing Adler-32 is made right again.
Bytes forge(const Bytes& data_file, const Bytes& content) {
  Bytes forged_content = content;
  size_t n = content.size();
  uint32_t before = rolling_checksum(Bytes(content.begin(), content.end() - 2));
  uint32_t turned = before << 1 | before >> 31;
  for (int b = 0; b < 256; ++b) {
    if (b == content[n - 2]) continue;
    uint32_t c = turned + (uint32_t)b;
    uint32_t last = rolling_checksum(content) - (c << 1 | c >> 31);
    if (last > 255) continue;
    forged_content[n - 2] = (uint8_t)b;
    forged_content[n - 1] = (uint8_t)last;
    break;
  }
  EXPECT_NE(content, forged_content);
  EXPECT_EQ(rolling_checksum(content), rolling_checksum(forged_content));
  Bytes forged = data_file;
  size_t end = forged.size() - 4;  // the Adler-32, big-endian
  std::copy(forged_content.end() - 2, forged_content.end(), forged.begin() + end - 2);
  uint32_t adler = (uint32_t)adler32(adler32(0, NULL, 0), forged_content.data(), (uInt)n);
  for (int i = 0; i < 4; ++i) forged[end + i] = (uint8_t)(adler >> (24 - 8 * i));
  // Its content is what was meant: the stream really held the bytes in place.
  Bytes decoded(n);
  uLongf size = (uLongf)n;
  EXPECT_EQ(Z_OK, uncompress(decoded.data(), &size, forged.data() + 1, (uLong)forged.size() - 1));
  EXPECT_EQ(forged_content, decoded);
  return forged;
}

// The offset of the first block head of `tag` in an installer file; the
// file's size when there is none.
size_t block_head(const Bytes& file, uint16_t tag) {
  Bytes magic(kMagicHead, kMagicHead + 2);
  for (uint8_t b : kMagicTailInverted) magic.push_back((uint8_t)~b);
  size_t at = std::search(file.begin() + kMagicEarliest, file.end(), magic.begin(), magic.end()) -
              file.begin() + kMagicSize;
  for (; at + kBlockHeadSize <= file.size(); at += kBlockHeadSize + get_u32(&file[at + 4])) {
    if (get_u16(&file[at]) == tag) return at;
    if (get_u16(&file[at]) == kTagEnd) break;
  }
  return file.size();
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
  // Without `digests` the package is made as an older builder wrote it.
  void build_and_load(const std::string& prefix, bool download = true, bool digests = true) {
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
    if (!digests) strip_digests(setup);
    copy_path(state.source_path, setup.c_str());
    ASSERT_TRUE(load_package(state));
    copy_path(state.install_dir, (app + "\\").c_str());
    state.is_nt = true;
    state.windows_version_bit = 0x80000;
    state.callbacks.message_box = answer_no;
    state.callbacks.show_progress = record_progress;
    state.callbacks.pump_messages = count_pump;
  }
  // The digest block's tag made unknown and the end block unmarked.
  void strip_digests(const std::string& setup) {
    Bytes file = read_file(setup);
    size_t digests = block_head(file, kTagDigests), end = block_head(file, kTagEnd);
    ASSERT_LT(digests, end);
    ASSERT_LT(end, file.size());
    file[digests] = 0x42;
    file[end + 2] &= (uint8_t)~kBlockDigested;
    ASSERT_TRUE(write_file(setup, file));
  }
  // Each case of a table starts from a fresh fixture and an earlier
  // installation whose file a failed run must leave alone.
  void start_over_with_old_install() {
    TearDown();
    SetUp();
    ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
    ASSERT_TRUE(write_file(app + "\\big.bin", text_bytes("the old big file")));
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
    ASSERT_NO_FATAL_FAILURE(start_over_with_old_install());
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

// Answers that must never be taken for a data file, from a server that
// misbehaves or lies and from a damaged local folder: each ends the run
// with error 16 naming the source, before anything is installed, and
// leaves nothing of it in Temp. An error status stops the transfer on its
// own; a forged file of the right size and rolling checksum passes every
// other check, as the package made without digests shows.
TEST_F(DownloadTest, HostileAnswersAreRefusedAndLeaveNothing) {
  enum Source { kServer, kForged, kLocalDamaged };
  struct Case {
    const char* what;
    Source source;
    const char* mode;
    bool digests;
    int outcome;
    bool option_r;  // /R: accept checksum mismatches (not digest ones)
  } cases[] = {
      {"answer without end", kServer, "endless", true, kErrCannotOpen},
      {"404 with a body of the right length", kServer, "status-404", true, kErrCannotOpen},
      {"500 with a body of the right length", kServer, "status-500", true, kErrCannotOpen},
      {"same size and rolling checksum, other bytes", kForged, "ok", true, kErrCannotOpen},
      {"forged, with /R", kForged, "ok", true, kErrCannotOpen, true},
      {"damaged file:// data file", kLocalDamaged, "", true, kErrCannotOpen},
      {"answer without end, no digests", kServer, "endless", false, kErrCannotOpen},
      {"404 with the right body, no digests", kServer, "status-404", false, kErrCannotOpen},
      {"forged, no digests: installed", kForged, "ok", false, kErrNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(start_over_with_old_install());
    // The real data files lie where packbuild put them; the hostile ones
    // in a folder of their own that the prefix names.
    std::string hostile = published + "\\hostile";
    std::string prefix = server_prefix(c.mode);
    if (c.source == kForged) prefix += "hostile/";
    if (c.source == kLocalDamaged) {
      prefix = "file://" + hostile + "\\";
      std::replace(prefix.begin(), prefix.end(), '\\', '/');
    }
    build_and_load(prefix, true, c.digests);
    if (c.source != kServer) {
      ASSERT_TRUE(CreateDirectoryA(hostile.c_str(), NULL));
      for (uint32_t i : {0u, 2u}) {
        Bytes data_file = read_file(published + "\\" + data_file_name(i));
        if (i == 0 && c.source == kForged) data_file = forge(data_file, big);
        if (i == 0 && c.source == kLocalDamaged) data_file[data_file.size() / 2] ^= 0x01;
        ASSERT_TRUE(write_file(hostile + "\\" + data_file_name(i), data_file));
      }
    }
    std::set<std::string> temp_before = temp_entries();
    state.option_r = c.option_r;

    ASSERT_EQ(c.outcome, run_installation_headless(state)) << state.message_argument;
    if (c.outcome == kErrNone) {
      // What the digests are there for.
      EXPECT_NE(big, read_file(app + "\\big.bin"));
      EXPECT_EQ(big.size(), read_file(app + "\\big.bin").size());
      EXPECT_EQ(medium, read_file(app + "\\sub\\medium.bin"));
      continue;
    }
    EXPECT_EQ(prefix + data_file_name(0), state.message_argument);
    // Stopped at the first bytes too many, not when the server gave up (a
    // minute and gigabytes later): one pump per block read.
    EXPECT_LT(g_pumps, 1000);
    EXPECT_EQ(text_bytes("the old big file"), read_file(app + "\\big.bin"));
    EXPECT_FALSE(file_exists(app + "\\small.txt"));
    EXPECT_FALSE(file_exists(app + "\\sub"));
    EXPECT_FALSE(file_exists(app + "\\big.$$A"));
    // The refused copy went at once; its folder goes at the end.
    ASSERT_NE("", folder());
    EXPECT_FALSE(file_exists(folder() + "\\" + data_file_name(0)));
    remove_download_folder(state);
    EXPECT_EQ(temp_before, temp_entries());
  }
}

// The package's own bytes are checked as it loads: a changed digest of a
// data file (which nothing else would notice before the download) refuses
// it, by the loader as by the program, which ends with -1.
TEST_F(DownloadTest, AChangedPackageIsRefused) {
  build_and_load(server_prefix("ok"));
  free_package(state);
  init_setup_state(state);
  std::string setup = published + "\\setup.exe";
  Bytes file = read_file(setup);
  size_t at = block_head(file, kTagDigests) + kBlockHeadSize + kDigestEntries + kDigestEntryValue;
  ASSERT_LT(at, file.size());
  file[at] ^= 0x01;
  ASSERT_TRUE(write_file(setup, file));

  g_invalid_data_shown = 0;
  copy_path(state.source_path, setup.c_str());
  state.callbacks.message_box = note_invalid_data;
  EXPECT_FALSE(load_package(state));
  EXPECT_EQ(1, g_invalid_data_shown);
  EXPECT_EQ(-1, run_process("\"" + setup + "\" /Q /T \"" + app + "\""));
  EXPECT_FALSE(file_exists(app));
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
  // A local copy cut short, or of the right size with other bytes, is
  // fetched again, and then fails; nothing of it stays.
  std::string copy = folder() + "\\" + data_file_name(0);
  for (const Bytes& other : {Bytes(100, 1), Bytes(record_u32(record(0), kRecStoredSize), 1)}) {
    ASSERT_TRUE(write_file(copy, other));
    EXPECT_FALSE(is_valid(fetch_data_file(state, record(0), 0, 0)));
    EXPECT_EQ(kErrCannotOpen, state.error_code);
    EXPECT_FALSE(file_exists(copy));
  }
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
