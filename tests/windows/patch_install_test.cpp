// Files installed from patches under Wine: an installer made by
// packbuild.exe rebuilds new versions from packaged and external bases;
// records with damaged or mismatching patches stop the run and leave the
// destination as it was, with no temporary copy behind.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include "actions/file_install.h"
#include "core/error_codes.h"
#include "core/file_record.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/streams.h"
#include "core/string_table.h"
#include "package_fixture.h"

namespace {

const uint32_t kAllVersions = 0x000FE000;

std::string json_path(const std::string& path) {
  std::string out;
  for (char c : path) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

// Names in a folder that are temporary copies (".$$A", ".$AA" and their
// successors).
int temporary_copies(const std::string& dir) {
  int n = 0;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((dir + "\\*.$*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do ++n;
  while (FindNextFileA(h, &found));
  FindClose(h);
  return n;
}

std::string content(const std::string& path) {
  Bytes b = read_file(path);
  return std::string(b.begin(), b.end());
}

// Two versions of a program-like file: version 2 moves, edits and extends
// version 1.
std::string version(int v) {
  std::string s;
  for (int i = 0; i < 200000; ++i) s += (char)(i % 5 == 0 ? (i * 2654435761u) >> 24 : 'a' + i % 23);
  if (v == 2) {
    s = s.substr(120000) + "new code" + s.substr(0, 120000);
    s[1000] ^= 0x20;
    s += std::string(5000, 'z');
  }
  return s;
}

TEST(PatchPackage, PackbuildPatchesInstallTheNewVersion) {
  std::string dir = make_temp_dir(), app = dir + "\\App";
  CreateDirectoryA((dir + "\\src").c_str(), NULL);
  ASSERT_TRUE(write_file(dir + "\\src\\v1.bin", text_bytes(version(1))));
  ASSERT_TRUE(write_file(dir + "\\src\\v2.bin", text_bytes(version(2))));
  // The external base: the installer copies the old file from its own
  // folder, under the patched file's name.
  ASSERT_TRUE(write_file(dir + "\\tool.exe", text_bytes(version(1))));
  std::string manifest = R"({"layout": {}, "languages": [{"product_name": "Patched",
      "default_folder": ")" + json_path(dir + "\\Default") + R"(",
      "files": [
        {"path": "old.bin", "source": "src/v1.bin"},
        {"path": "new.bin", "source": "src/v2.bin", "patch_base": 0},
        {"path": "tool.exe", "source": "src/v1.bin", "flags": ["external"]},
        {"path": "tool.exe", "source": "src/v2.bin", "patch_base": {"language": 0, "file": 2},
         "storage": "bzip2"}]}]})";
  ASSERT_TRUE(write_file(dir + "\\manifest.json", text_bytes(manifest)));
  ASSERT_EQ(0, build_installer(dir));
  EXPECT_EQ(0, run_process("\"" + dir + "\\setup.exe\" /Q /T \"" + app + "\""));
  EXPECT_EQ(version(1), content(app + "\\old.bin"));
  EXPECT_EQ(version(2), content(app + "\\new.bin"));
  EXPECT_EQ(version(2), content(app + "\\tool.exe"));
  EXPECT_EQ(0, temporary_copies(app));
  remove_tree(dir);
}

// With disk spanning, the installer goes back to a packaged base's stream
// when it reaches the patch, and it never returns to an earlier disk: the
// base must not start on a disk before the one the patch follows on.
TEST(PatchPackage, BaseAndPatchOnSpannedDisks) {
  std::string dir = make_temp_dir(), app = dir + "\\App";
  CreateDirectoryA((dir + "\\src").c_str(), NULL);
  std::string lead;
  for (int i = 0; i < 30000; ++i) lead += (char)((i * 2654435761u) >> 24);
  ASSERT_TRUE(write_file(dir + "\\src\\lead.bin", text_bytes(lead)));
  ASSERT_TRUE(write_file(dir + "\\src\\v1.bin", text_bytes(version(1))));
  ASSERT_TRUE(write_file(dir + "\\src\\v2.bin", text_bytes(version(2))));
  auto manifest = [&](uint32_t disk_size) {
    std::string data = disk_size ? R"(, "data": {"disk_size": )" + std::to_string(disk_size) + "}" : "";
    return R"({"layout": {}, "languages": [{"product_name": "Spanned",
        "default_folder": ")" + json_path(dir + "\\Default") + R"(",
        "files": [
          {"path": "lead.bin", "source": "src/lead.bin"},
          {"path": "old.bin", "source": "src/v1.bin"},
          {"path": "new.bin", "source": "src/v2.bin", "patch_base": 1}]}])" + data + "}";
  };
  // Where the base's stream lies in one file.
  ASSERT_TRUE(write_file(dir + "\\manifest.json", text_bytes(manifest(0))));
  ASSERT_EQ(0, build_installer(dir));
  SetupState state;
  init_setup_state(state);
  copy_path(state.source_path, (dir + "\\setup.exe").c_str());
  ASSERT_TRUE(load_package(state));
  const uint8_t* old_record = file_record_at(state.current_file_list, 1);
  uint32_t head = state.data_size_offset + 4, base_at = record_u32(old_record, kRecDataOffset),
           base_size = record_u32(old_record, kRecStoredSize);
  free_package(state);
  ASSERT_GT(base_at, 0u);

  // A disk size that would end the installer file in the middle of the
  // base's stream.
  ASSERT_TRUE(write_file(dir + "\\manifest.json", text_bytes(manifest(head + base_at + base_size / 2))));
  ASSERT_EQ(0, build_installer(dir));
  EXPECT_EQ(head + base_at, read_file(dir + "\\setup.exe").size());
  ASSERT_TRUE(file_exists(dir + "\\setup.D01"));
  EXPECT_EQ(0, run_process("\"" + dir + "\\setup.exe\" /Q /T \"" + app + "\""));
  // (compared as one value: a difference would print 200 KB)
  EXPECT_TRUE(lead == content(app + "\\lead.bin"));
  EXPECT_TRUE(version(1) == content(app + "\\old.bin"));
  EXPECT_TRUE(version(2) == content(app + "\\new.bin"));
  EXPECT_EQ(0, temporary_copies(app));
  remove_tree(dir);
}

// The questions the run asks, and the answer each one gets.
std::vector<std::string> g_questions;
int g_answer = kIdYes;
int answer(SetupState&, const char* text, unsigned, int) {
  g_questions.push_back(text);
  return g_answer;
}

// Records made by hand: a stored base and patch records with given streams.
class PatchRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir();
    app = dir + "\\App";
    init_setup_state(state);
    g_questions.clear();
    g_answer = kIdYes;
    base.flags = kAllVersions;
    base.strings = {"base.txt"};
    store_file(data, base, text_bytes("0123456789abcdefghij"));
  }
  void TearDown() override {
    close_file(state.data_file);
    free_package(state);
    remove_tree(dir);
  }

  // A patch record of `base` installing `path`, claiming to make `result`.
  TestFileRecord patch(const std::string& path, const Bytes& streams, const std::string& result) {
    TestFileRecord f;
    f.state = kStatePatch;
    f.flags = kAllVersions;
    f.strings = {path};
    f.base_index = 0;
    f.data_offset = (uint32_t)data.size();
    f.stored_size = (uint32_t)streams.size();
    f.size = (uint32_t)result.size();
    f.checksum = rolling_checksum(0, result.data(), (uint32_t)result.size());
    data.insert(data.end(), streams.begin(), streams.end());
    return f;
  }
  void load(const std::vector<TestFileRecord>& records) {
    TestLanguage l;
    l.groups.resize(9);
    l.groups[7] = std::vector<std::string>(33, "");
    l.groups[7][kMsgChecksumMismatch] = "Damaged: %s";
    TestPackage p;
    p.blocks.push_back({kTagLayout, layout_block()});
    p.blocks.push_back({kTagLanguage, language_record(l)});
    p.blocks.push_back({kTagFileList, file_list(records)});
    p.data = data;
    std::string setup = dir + "\\setup.exe";
    ASSERT_TRUE(write_file(setup, build_installer(p)));
    copy_path(state.source_path, setup.c_str());
    ASSERT_TRUE(load_package(state));
    copy_path(state.install_dir, (app + "\\").c_str());
    state.is_nt = true;
    state.windows_version_bit = 0x80000;
    state.callbacks.message_box = answer;
    ASSERT_TRUE(open_data_area(state));
  }
  bool install(uint32_t i) {
    return install_file_record(state, file_record_at(state.current_file_list, i), 0, 100);
  }

  SetupState state;
  std::string dir, app;
  Bytes data;
  TestFileRecord base;
};

// Command stream (raw) + literal stream (raw).
Bytes streams(const Bytes& commands, const std::string& literals) {
  Bytes out = {0, (uint8_t)commands.size(), 0};
  out.insert(out.end(), commands.begin(), commands.end());
  out.insert(out.end(), {0, (uint8_t)literals.size(), 0});
  out.insert(out.end(), literals.begin(), literals.end());
  return out;
}

TEST_F(PatchRecordTest, TheResultReplacesTheTemporaryCopy) {
  // "XY", base[10..20), "Z", base[0..4): a copy at +10, one at -20.
  Bytes s = streams({0x81, 0x09, 0x8A, 0xA2, 0xAC}, "XYZ");
  TestFileRecord p = patch("new.txt", s, "XYabcdefghijZ0123");
  p.flags |= kFileTimes;
  p.times[0] = p.times[1] = p.times[2] = 129120000000000000ull;
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  // Names the temporary copies would take are in use: the next ones are taken.
  ASSERT_TRUE(write_file(app + "\\new.$$A", text_bytes("someone's")));
  ASSERT_TRUE(write_file(app + "\\new.$$B", text_bytes("someone's")));
  ASSERT_TRUE(write_file(app + "\\new.$AA", text_bytes("someone's")));
  load({base, p});
  ASSERT_TRUE(install(1)) << state.error_code << " " << state.message_argument;
  EXPECT_EQ("XYabcdefghijZ0123", content(app + "\\new.txt"));
  WIN32_FILE_ATTRIBUTE_DATA info;
  ASSERT_TRUE(GetFileAttributesExA((app + "\\new.txt").c_str(), GetFileExInfoStandard, &info));
  EXPECT_EQ(p.times[2], (uint64_t)info.ftLastWriteTime.dwHighDateTime << 32 |
                            info.ftLastWriteTime.dwLowDateTime);
  EXPECT_EQ(3, temporary_copies(app));  // only the three that were there
  EXPECT_EQ("someone's", content(app + "\\new.$AA"));
}

// Every name the result could take belongs to someone else: the run stops
// and leaves all of them alone.
TEST_F(PatchRecordTest, NoFreeResultNameTouchesNoOtherFile) {
  TestFileRecord p = patch("new.txt", streams({0x81, 0x09, 0x8A, 0xA2, 0xAC}, "XYZ"), "XYabcdefghijZ0123");
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  ASSERT_TRUE(write_file(app + "\\new.txt", text_bytes("the old version")));
  for (char c = 'A'; c <= 'Z'; ++c)
    ASSERT_TRUE(write_file(app + "\\new.$A" + c, text_bytes(std::string("someone's ") + c)));
  load({base, p});
  EXPECT_FALSE(install(1));
  EXPECT_EQ(kErrCannotCreate, state.error_code);
  EXPECT_EQ("the old version", content(app + "\\new.txt"));
  for (char c = 'A'; c <= 'Z'; ++c)
    EXPECT_EQ(std::string("someone's ") + c, content(app + "\\new.$A" + c)) << c;
  EXPECT_EQ(26, temporary_copies(app));  // and the run's own copy is gone
}

TEST_F(PatchRecordTest, FailuresLeaveTheDestinationAsItWas) {
  const std::string result = "XYabcdefghijZ0123";
  struct Case {
    const char* name;
    Bytes streams;
    const char* claimed;  // the record's size and checksum are of this
    int answer;
    int error;
    const char* argument;  // "D", "R" (the result), "P" (the package)
  } cases[] = {
      {"a copy past the base's end", streams({0x01, 0x93}, ""), "xx", kIdYes, kErrCorrupt, "D"},
      {"a copy before the base's start", streams({0x01, 0xBF}, ""), "xx", kIdYes, kErrCorrupt, "D"},
      {"the literal stream runs out", streams({0x83}, "XYZ"), "XYZW", kIdYes, kErrCannotWrite, "R"},
      {"a packed stream that lies", Bytes{1, 9, 0, 3, 0, 1, 0x78, 0x9C}, "x", kIdYes,
       kErrInvalidData, "P"},
      {"a result that differs, declined", streams({0x81, 0x09, 0x8A, 0xA2, 0xAC}, "XYZ"), "other",
       kIdNo, kErrChecksumDeclined, "D"},
  };
  ASSERT_TRUE(CreateDirectoryA(app.c_str(), NULL));
  ASSERT_TRUE(write_file(app + "\\new.txt", text_bytes("the old version")));
  std::vector<TestFileRecord> records = {base};
  for (const Case& c : cases) records.push_back(patch("new.txt", c.streams, c.claimed));
  records.push_back(records.back());  // a record is handled once: the same again
  load(records);
  std::string d = app + "\\new.txt";
  for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    g_answer = c.answer;
    state.error_code = 0;
    EXPECT_FALSE(install((uint32_t)i + 1));
    EXPECT_EQ(c.error, state.error_code);
    std::string expected = *c.argument == 'D'   ? d
                           : *c.argument == 'R' ? app + "\\new.$AA"
                                                : dir + "\\setup.exe";
    EXPECT_EQ(expected, state.message_argument);
    EXPECT_EQ("the old version", content(d));
    EXPECT_EQ(0, temporary_copies(app));
  }
  // The same mismatch accepted: installed as it came out.
  g_answer = kIdYes;
  g_questions.clear();
  ASSERT_TRUE(install(6)) << state.error_code << " " << state.message_argument;
  EXPECT_EQ(std::vector<std::string>{"Damaged: " + d}, g_questions);
  EXPECT_EQ(result, content(d));
}

}  // namespace
