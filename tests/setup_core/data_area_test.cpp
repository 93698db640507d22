// The data area across the installer file and its disk files.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "core/error_codes.h"
#include "core/streams.h"
#include "test_files.h"

namespace {

const uint32_t kImageSize = 1500;  // bytes before the data-area size

// An installer file and disk files whose data area holds `data`, cut into
// pieces of the given sizes: the first piece stays in the installer file,
// the others go to ".D01", ".D02", ...
struct SpannedPackage {
  std::string dir, installer;
  Bytes data;

  void build(const Bytes& content, const std::vector<uint32_t>& pieces) {
    data = content;
    dir = make_temp_dir();
    installer = join_path(dir, "setup.exe");
    size_t at = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
      Bytes file;
      if (k == 0) file.assign(kImageSize, 0xCC);
      put_u32(file, pieces[k]);
      file.insert(file.end(), data.begin() + at, data.begin() + at + pieces[k]);
      at += pieces[k];
      char ext[8];
      snprintf(ext, sizeof ext, ".D%02d", (int)k);
      std::string path = k == 0 ? installer : join_path(dir, std::string("setup") + ext);
      ASSERT_TRUE(write_file(path, file));
    }
    ASSERT_EQ(data.size(), at);
  }

  std::string disk(int k) const {
    char name[16];
    snprintf(name, sizeof name, "setup.D%02d", k);
    return join_path(dir, name);
  }

  // What the end block would have left in the state.
  void prepare(SetupState& state) const {
    init_setup_state(state);
    copy_path(state.source_path, installer.c_str());
    copy_path(state.package_path, installer.c_str());
    state.data_size_offset = kImageSize;
    state.data_area_offset = kImageSize + 4;
    Bytes head = read_file(installer);
    uint32_t d0 = head[kImageSize] | head[kImageSize + 1] << 8 | head[kImageSize + 2] << 16 |
                  (uint32_t)head[kImageSize + 3] << 24;
    state.disk_data_size = state.disk_remaining = d0;
    state.disk_data_base = 0;
  }

  ~SpannedPackage() { remove_tree(dir); }
};

// Data area: [raw 1000 bytes][method + zlib stream of text][raw tail].
Bytes data_with_stream(const Bytes& stream, uint8_t method) {
  Bytes data;
  for (int i = 0; i < 1000; ++i) data.push_back((uint8_t)(i * 7));
  data.push_back(method);
  data.insert(data.end(), stream.begin(), stream.end());
  for (int i = 0; i < 500; ++i) data.push_back((uint8_t)i);
  return data;
}

// Writes `bytes` at `offset` of an existing file; what lies between its
// old end and `offset` stays a hole (no disk space where the file system
// keeps sparse files).
bool write_at(const std::string& path, uint64_t offset, const Bytes& bytes) {
#ifdef _WIN32
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER at;
  at.QuadPart = (LONGLONG)offset;
  DWORD put = 0;
  bool ok = SetFilePointerEx(h, at, NULL, FILE_BEGIN) &&
            WriteFile(h, bytes.data(), (DWORD)bytes.size(), &put, NULL) && put == bytes.size();
  CloseHandle(h);
  return ok;
#else
  int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  bool ok = pwrite(fd, bytes.data(), bytes.size(), (off_t)offset) == (ssize_t)bytes.size();
  close(fd);
  return ok;
#endif
}

class DataAreaTest : public ::testing::Test {
 protected:
  void SetUp() override { out_dir = make_temp_dir(); }
  void TearDown() override {
    close_file(state.data_file);
    remove_tree(out_dir);
  }

  int decode_at(uint32_t offset, uint32_t packed, Bytes& out, uint32_t* written,
                uint32_t* checksum) {
    int r = seek_data(state, offset);
    if (r != 0) return 100 + r;
    std::string out_path = join_path(out_dir, "out.bin");
    FileHandle dst = create_for_writing(out_path.c_str());
    r = decode_to_file(state, dst, state.data_file, packed, written, checksum);
    close_file(dst);
    out = read_file(out_path);
    return r;
  }

  SetupState state;
  std::string out_dir;
};

TEST_F(DataAreaTest, StreamSplitAcrossDisksDecodesSeamlessly) {
  for (const char* name : {"text.zlib", "text.bz2"}) {
    SCOPED_TRACE(name);
    Bytes stream = fixture(name), text = fixture("text.raw");
    uint8_t method = name[5] == 'z' ? 1 : 2;
    Bytes data = data_with_stream(stream, method);
    uint32_t n = (uint32_t)data.size();
    // Split inside the stream, with an empty disk file in between.
    SpannedPackage pkg;
    pkg.build(data, {1000 + 5000, 0, 7000, n - 13000});
    pkg.prepare(state);
    ASSERT_TRUE(open_data_area(state));

    uint32_t written = 0, checksum = 0;
    Bytes out;
    EXPECT_EQ(kDecodeOk, decode_at(1000, (uint32_t)stream.size() + 1, out, &written, &checksum));
    EXPECT_EQ(text, out);
    EXPECT_EQ(text.size(), written);
    EXPECT_EQ(rolling_checksum(0, text.data(), (uint32_t)text.size()), checksum);
    EXPECT_EQ(3, state.disk_index);

    // The raw tail follows on the last disk.
    Bytes tail(500);
    EXPECT_EQ(0, read_data(state, state.data_file, tail.data(), 500));
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data.end() - 500));
    close_file(state.data_file);
  }
}

TEST_F(DataAreaTest, SeekLandsOnTheRightDiskAndByte) {
  Bytes data;
  for (int i = 0; i < 30000; ++i) data.push_back((uint8_t)(i * 13 + (i >> 8)));
  SpannedPackage pkg;
  pkg.build(data, {10000, 10000, 10000});
  pkg.prepare(state);
  ASSERT_TRUE(open_data_area(state));
  struct Case {
    uint32_t offset;
    int disk;
  } cases[] = {{0, 0}, {9999, 0}, {10000, 1}, {15000, 1}, {25000, 2}, {29999, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    ASSERT_EQ(0, seek_data(state, c.offset));
    EXPECT_EQ(c.disk, state.disk_index);
    uint8_t b;
    ASSERT_EQ(0, read_data(state, state.data_file, &b, 1));
    EXPECT_EQ(data[c.offset], b);
    EXPECT_EQ(c.disk * 10000u, state.disk_data_base);
    EXPECT_EQ((c.disk + 1) * 10000u - c.offset - 1, state.disk_remaining);
  }
  // Past the last disk: the next disk file is missing.
  EXPECT_EQ(kErrCorrupt, seek_data(state, 30000));
}

TEST_F(DataAreaTest, MissingDiskOutsideCopyModeNamesTheDiskFile) {
  Bytes data(20000, 0x5A);
  SpannedPackage pkg;
  pkg.build(data, {10000, 10000});
  pkg.prepare(state);
  remove(pkg.disk(1).c_str());
  ASSERT_TRUE(open_data_area(state));

  EXPECT_EQ(kErrCorrupt, seek_data(state, 12000));
  EXPECT_EQ(kErrCorrupt, state.error_code);
  EXPECT_EQ(pkg.disk(1), state.message_argument);

  // Reading across the end of the installer file fails the same way.
  pkg.prepare(state);
  ASSERT_TRUE(open_data_area(state));
  ASSERT_EQ(0, seek_data(state, 9000));
  Bytes buffer(2000);
  EXPECT_EQ(1, read_data(state, state.data_file, buffer.data(), 2000));
}

TEST_F(DataAreaTest, TooShortDiskFileCountsAsMissing) {
  Bytes data(20000, 0x11);
  SpannedPackage pkg;
  pkg.build(data, {10000, 10000});
  pkg.prepare(state);
  ASSERT_TRUE(write_file(pkg.disk(1), {1, 2, 3}));
  ASSERT_TRUE(open_data_area(state));
  EXPECT_EQ(kErrCorrupt, seek_data(state, 12000));
}

// In copy mode the user is asked for the disk; the test plays the user.
struct DiskPrompts {
  std::vector<int> asked;
  std::string missing, restore_from;  // "insert" the disk on the second prompt
  bool give_up = false;
  int aborts = 0;
};
DiskPrompts* g_prompts;  // the callbacks take only the state

bool ask_for_disk(SetupState&, int number) {
  g_prompts->asked.push_back(number);
  if (g_prompts->give_up) return false;
  if (g_prompts->asked.size() == 2) write_file(g_prompts->missing, read_file(g_prompts->restore_from));
  return true;
}
void abort_run(SetupState&) { g_prompts->aborts++; }

TEST_F(DataAreaTest, CopyModeAsksForTheDiskUntilItIsThere) {
  Bytes data;
  for (int i = 0; i < 20000; ++i) data.push_back((uint8_t)(i % 251));
  SpannedPackage pkg;
  pkg.build(data, {10000, 10000});
  pkg.prepare(state);
  DiskPrompts prompts;
  g_prompts = &prompts;
  prompts.missing = pkg.disk(1);
  prompts.restore_from = join_path(out_dir, "saved.D01");
  ASSERT_TRUE(write_file(prompts.restore_from, read_file(pkg.disk(1))));
  remove(pkg.disk(1).c_str());

  state.copy_mode = true;
  state.callbacks.ask_for_disk = ask_for_disk;
  state.callbacks.abort_installation = abort_run;
  ASSERT_TRUE(open_data_area(state));
  ASSERT_EQ(0, seek_data(state, 15000));
  EXPECT_EQ((std::vector<int>{2, 2}), prompts.asked);  // disk 2 = ".D01"
  uint8_t b;
  ASSERT_EQ(0, read_data(state, state.data_file, &b, 1));
  EXPECT_EQ(data[15000], b);
  EXPECT_FALSE(state.cancelled);
  EXPECT_EQ(0, prompts.aborts);
}

TEST_F(DataAreaTest, CopyModeCancelStopsTheRun) {
  Bytes data(20000, 0x22);
  SpannedPackage pkg;
  pkg.build(data, {10000, 10000});
  pkg.prepare(state);
  remove(pkg.disk(1).c_str());
  DiskPrompts prompts;
  prompts.give_up = true;
  g_prompts = &prompts;
  state.copy_mode = true;
  state.callbacks.ask_for_disk = ask_for_disk;
  state.callbacks.abort_installation = abort_run;
  ASSERT_TRUE(open_data_area(state));

  EXPECT_EQ(kErrCancelled, seek_data(state, 15000));
  EXPECT_EQ(kErrCancelled, state.error_code);
  EXPECT_TRUE(state.cancelled);
  EXPECT_EQ(2, state.page_result);
  EXPECT_EQ(1, prompts.aborts);
  EXPECT_EQ((std::vector<int>{2}), prompts.asked);

  // Without anyone to ask, copy mode cancels at once.
  pkg.prepare(state);
  state.copy_mode = true;
  ASSERT_TRUE(open_data_area(state));
  EXPECT_EQ(kErrCancelled, seek_data(state, 15000));
  EXPECT_TRUE(state.cancelled);
}

// Cancelled at the prompt for the disk that holds the rest of a file: the
// outcome is the cancel (15), not a damaged file (18).
TEST_F(DataAreaTest, CancelInTheMiddleOfAFileIsTheUsersCancel) {
  Bytes text = fixture("text.raw"), stream = fixture("text.zlib");
  Bytes data = data_with_stream(stream, 1);
  uint32_t n = (uint32_t)data.size();
  SpannedPackage pkg;
  pkg.build(data, {1000 + 100, n - 1100});
  pkg.prepare(state);
  remove(pkg.disk(1).c_str());
  DiskPrompts prompts;
  prompts.give_up = true;
  g_prompts = &prompts;
  state.copy_mode = true;
  state.callbacks.ask_for_disk = ask_for_disk;
  state.callbacks.abort_installation = abort_run;
  ASSERT_TRUE(open_data_area(state));

  Bytes out;
  int result = decode_at(1000, (uint32_t)stream.size() + 1, out, nullptr, nullptr);
  ASSERT_NE(kDecodeOk, result);
  EXPECT_EQ(kErrCancelled, stream_error_to_error_code(state, result, "a.txt", "a.txt"));
  EXPECT_TRUE(state.cancelled);
  EXPECT_EQ((std::vector<int>{2}), prompts.asked);
}

// Data far into an installer file of more than 2 GiB (the format's
// positions are 32 bits, unsigned): the seek reaches it and the stream
// decodes. The file is sparse: a hole of 2.25 GiB before the stream.
TEST_F(DataAreaTest, DataPastTwoGibibytesIsReached) {
  Bytes stream = fixture("text.zlib"), text = fixture("text.raw");
  const uint32_t kHole = 0x90000000u;
  SpannedPackage pkg;
  pkg.build(Bytes(16, 0), {16});
  Bytes tail = {1};  // the method byte: zlib
  tail.insert(tail.end(), stream.begin(), stream.end());
  uint32_t size = kHole + (uint32_t)tail.size();
  ASSERT_TRUE(write_at(pkg.installer, kImageSize + 4 + (uint64_t)kHole, tail));
  Bytes head;
  put_u32(head, size);
  ASSERT_TRUE(write_at(pkg.installer, kImageSize, head));
  // What prepare() sets, without reading the 2.25 GiB file into memory.
  init_setup_state(state);
  copy_path(state.source_path, pkg.installer.c_str());
  copy_path(state.package_path, pkg.installer.c_str());
  state.data_size_offset = kImageSize;
  state.data_area_offset = kImageSize + 4;
  state.disk_data_size = state.disk_remaining = size;
  ASSERT_TRUE(open_data_area(state));

  Bytes out;
  EXPECT_EQ(kDecodeOk, decode_at(kHole, (uint32_t)tail.size(), out, nullptr, nullptr));
  EXPECT_EQ(text, out);
  EXPECT_EQ(0, state.error_code);
}

// Disk files holding more than 4 GiB together (each within the format's
// 32 bits): a stream that starts below 4 GiB in the last of them is found.
TEST_F(DataAreaTest, DiskFilesTotallingMoreThanFourGibibytes) {
  Bytes stream = fixture("text.zlib"), text = fixture("text.raw");
  const uint32_t kFirst = 0xA0000000u, kSecond = 0x80000000u;  // 2.5 GiB and 2 GiB
  const uint32_t kAt = 0x10000000u;  // in the second disk file: logical 2.75 GiB + 16
  SpannedPackage pkg;
  pkg.build(Bytes(16, 0), {16});
  Bytes head;
  put_u32(head, kFirst);
  ASSERT_TRUE(write_file(pkg.disk(1), head));
  ASSERT_TRUE(write_at(pkg.disk(1), 4 + (uint64_t)kFirst - 1, Bytes{0}));
  head.clear();
  put_u32(head, kSecond);
  ASSERT_TRUE(write_file(pkg.disk(2), head));
  Bytes tail = {1};  // zlib
  tail.insert(tail.end(), stream.begin(), stream.end());
  ASSERT_TRUE(write_at(pkg.disk(2), 4 + (uint64_t)kAt, tail));
  ASSERT_TRUE(write_at(pkg.disk(2), 4 + (uint64_t)kSecond - 1, Bytes{0}));
  pkg.prepare(state);
  ASSERT_TRUE(open_data_area(state));

  Bytes out;
  EXPECT_EQ(kDecodeOk, decode_at(16 + kFirst + kAt, (uint32_t)tail.size(), out, nullptr, nullptr));
  EXPECT_EQ(text, out);
  EXPECT_EQ(2, state.disk_index);
  EXPECT_EQ(16u + kFirst, state.disk_data_base);
}

int g_pumps;
void count_pump(SetupState&) { g_pumps++; }

TEST_F(DataAreaTest, MessagesArePumpedEvery4096BytesRead) {
  Bytes random = fixture("random.zlib");  // ~70 KB read in 8 KiB chunks
  Bytes data = data_with_stream(random, 1);
  SpannedPackage pkg;
  pkg.build(data, {(uint32_t)data.size()});
  pkg.prepare(state);
  state.callbacks.pump_messages = count_pump;
  g_pumps = 0;
  ASSERT_TRUE(open_data_area(state));
  Bytes out;
  ASSERT_EQ(kDecodeOk, decode_at(1000, (uint32_t)random.size() + 1, out, nullptr, nullptr));
  EXPECT_EQ(fixture("random.raw"), out);
  // One pump per chunk read once the countdown has run out: at least one per
  // 8 KiB, never more than one per 4 KiB.
  uint32_t read = (uint32_t)random.size() + 1;
  EXPECT_GE(g_pumps, (int)(read / 8192));
  EXPECT_LE(g_pumps, (int)(read / 4096) + 1);
}

TEST_F(DataAreaTest, UnopenableInstallerIsErrorSixteen) {
  init_setup_state(state);
  std::string missing = join_path(out_dir, "gone.exe");
  copy_path(state.source_path, missing.c_str());
  copy_path(state.package_path, "something else.D03");
  EXPECT_FALSE(open_data_area(state));
  EXPECT_EQ(kErrCannotOpen, state.error_code);
  EXPECT_EQ(missing, state.message_argument);
  EXPECT_EQ(missing, state.package_path);
}

}  // namespace
