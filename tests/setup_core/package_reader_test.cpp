// Reading packages back: locating, block handling, completeness, and the
// damaged and hostile files that must fail cleanly.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>

#include "core/digest.h"
#include "core/memory.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/string_table.h"
#include "package_fixture.h"

namespace {

// Writes v little-endian over four existing bytes. Tests use it to rewrite a length field after
// trimming a body.
void set_u32_le(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}

// The language has nine string groups with only 7 and 8 filled. Group 7 holds 36 entries with the
// title at 0, and group 8 holds the three button captions.
TestLanguage english() {
  TestLanguage l;
  l.groups.resize(9);
  l.groups[7] = std::vector<std::string>(36, "");
  l.groups[7][0] = "Sample Install Program";
  l.groups[8] = {"< &Back", "&Next >", "E&xit"};
  return l;
}

// The smallest loadable package: a two-page layout, one language record and a nine-byte data area.
TestPackage basic_package() {
  TestPackage p;
  p.blocks.push_back({kTagLayout, layout_block(2)});
  p.blocks.push_back({kTagLanguage, language_record(english())});
  p.data = text_bytes("data area");
  return p;
}

// A package with a digest block as packbuild writes it: the block last,
// `content` its body (room for the region digest first), the end block
// marked, and the region digest over every byte from the magic through the
// data-area size except its own 32.
struct Sealed {
  // region_start and region_end bound the digested span, from the magic through the data-area size
  // field. digest_at is where the region digest begins inside the digest block's body.
  Bytes file;
  size_t region_start, region_end, digest_at;
};
Sealed seal(TestPackage p, Bytes content = Bytes(kDigestEntries, 0), Storage storage = kPlain,
            bool mark_end = true) {
  p.blocks.push_back({kTagDigests, content, storage});
  Sealed s;
  s.file = build_installer(p);
  s.region_start = p.magic_at;
  s.region_end = s.file.size() - p.data.size();
  // The end block's head sits just before the 4-byte data-area size that closes the region.
  size_t end_head = s.region_end - 4 - kBlockHeadSize;
  // Byte 2 of the head carries the flags. The digested bit tells the reader to look for a digest
  // block and check it.
  if (mark_end) s.file[end_head + 2] |= kBlockDigested;
  // The digest block comes last before the end block, so its body ends where the end head begins.
  s.digest_at = end_head - content.size();
  // A compressed body gives the digest no fixed place, so such a package is returned unsealed.
  if (storage != kPlain) return s;  // no place for it
  // The region minus the digest's own bytes is hashed as the part before digest_at joined to the
  // part after it.
  Bytes region(s.file.begin() + s.region_start, s.file.begin() + s.digest_at);
  region.insert(region.end(), s.file.begin() + s.digest_at + kDigestSize,
                s.file.begin() + s.region_end);
  uint8_t digest[kDigestSize];
  EXPECT_TRUE(digest_bytes(region.data(), region.size(), digest));
  // The digest is written over the zero placeholder, so content must start with at least
  // kDigestSize bytes.
  std::copy(digest, digest + kDigestSize, s.file.begin() + s.digest_at);
  return s;
}

int g_invalid_data_messages;
// This message-box callback counts only the invalid-data message, string (7, 31) of the current
// language, and answers 1 without showing anything.
int count_invalid_data(SetupState& state, const char* text, unsigned, int) {
  if (strcmp(text, string_at(state, 7, 31)) == 0) ++g_invalid_data_messages;
  return 1;
}

class PackageReaderTest : public ::testing::Test {
 protected:
  // Each test gets a fresh temp folder and a 1024x768 screen, which the screen-size tables choose
  // against.
  void SetUp() override {
    dir = make_temp_dir();
    init_setup_state(state);
    state.screen_width = 1024;
    state.screen_height = 768;
  }
  void TearDown() override {
    free_package(state);
    remove_tree(dir);
  }

  // Any earlier package is freed first so repeated loads within one test start clean. The bytes
  // are then written as setup.exe, and source_path is pointed at that file for load_package.
  bool load(const Bytes& file) {
    free_package(state);
    std::string path = join_path(dir, "setup.exe");
    EXPECT_TRUE(write_file(path, file));
    copy_path(state.source_path, path.c_str());
    return load_package(state);
  }
  bool load(const TestPackage& p) { return load(build_installer(p)); }

  SetupState state;
  std::string dir;
};

// The same blocks must load alike when stored plain, zlib or bzip2. The first page record lies
// right after the layout header, and a third page is absent because the layout has two.
TEST_F(PackageReaderTest, ReadsEveryStorageMethod) {
  for (Storage storage : {kPlain, kZlib, kBzip2}) {
    SCOPED_TRACE(storage);
    TestPackage p = basic_package();
    for (TestBlock& b : p.blocks) b.storage = storage;
    p.blocks.push_back({kTagBackgroundTitle, text_bytes(std::string("Title") + '\0'), storage});
    ASSERT_TRUE(load(p));
    EXPECT_EQ(1, state.language_count);
    EXPECT_EQ(0, state.current_language);
    EXPECT_STREQ("Sample Install Program", string_at(state, 7, 0));
    EXPECT_STREQ("Title", (const char*)state.background_title);
    ASSERT_NE(nullptr, state.page_records[0]);
    EXPECT_EQ(state.layout + kLayoutHeaderSize, state.page_records[0]);
    EXPECT_EQ(nullptr, state.page_records[2]);
    EXPECT_EQ(9u, state.disk_data_size);
    EXPECT_EQ(state.data_size_offset + 4, state.data_area_offset);
  }
}

// The magic is found from byte 1020 on, as long as its six bytes end by byte 200000. At 199994 it
// passes since 199994 + 6 = 200000, and at 199995 it fails. package_offset is the byte after the
// magic.
TEST_F(PackageReaderTest, MagicMustLieWithinTheFirst200000Bytes) {
  struct Case {
    uint32_t magic_at;
    bool found;
  } cases[] = {{1020, true}, {5000, true}, {199994, true}, {199995, false}, {1019, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic_at);
    TestPackage p = basic_package();
    p.magic_at = c.magic_at;
    Bytes file = build_installer(p);
    if (c.magic_at < 1020) {
      // Place the magic at 1019 by hand: nothing may be found before 1020.
      file.erase(file.begin() + 1019);
    }
    EXPECT_EQ(c.found, load(file));
    if (c.found) {
      EXPECT_EQ(c.magic_at + 6, state.package_offset);
    }
  }
}

// Zero-size blocks are passed over before their content is looked at, so an empty language or file
// list is harmless. An unknown tag such as 4242 is skipped whole. The uninstall keys attach to the
// one language.
TEST_F(PackageReaderTest, ZeroSizeAndUnknownBlocksAreSkipped) {
  TestPackage p = basic_package();
  p.blocks.insert(p.blocks.begin(), {kTagLanguage, {}});  // no language: zero size
  p.blocks.insert(p.blocks.begin(), {kTagFileList, {}});  // zero size: not even checked
  p.blocks.push_back({4242, text_bytes("whatever this is")});
  p.blocks.push_back({kTagUninstallKeys, text_bytes("keys")});
  ASSERT_TRUE(load(p));
  EXPECT_EQ(1, state.language_count);
  EXPECT_EQ(4u, state.uninstall_keys_size[0]);
}

// Entries are width, height pairs. The smallest entry covering the screen wins, and when none
// covers, the largest wins. So 1152x864 is covered only by 1280x1024, and 1600x1200 also gets it
// as the largest. An empty table gives -1.
TEST(ScreenSizeRule, ChoosesTheSmallestCoveringOrTheLargestSmaller) {
  const uint32_t table[] = {800, 600, 1024, 768, 1280, 1024};
  struct Case {
    uint32_t w, h;
    int choice;
  } cases[] = {
      {1024, 768, 1},  // exact match
      {1152, 864, 2},  // only the third covers the screen
      {640, 480, 0},   // all cover: the smallest
      {1600, 1200, 2}, // none covers: the largest
      {800, 600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(c.choice, choose_screen_size(table, 3, c.w, c.h));
  }
  EXPECT_EQ(-1, choose_screen_size(table, 0, 1024, 768));
  // Ties keep the earlier entry.
  const uint32_t twins[] = {1280, 1024, 1280, 1024};
  EXPECT_EQ(0, choose_screen_size(twins, 2, 1152, 864));
}

// The screen-size block is a 32-bit count followed by one width and height per entry.
Bytes screen_table(std::vector<std::pair<uint32_t, uint32_t>> sizes) {
  Bytes t;
  put_u32(t, (uint32_t)sizes.size());
  for (auto& s : sizes) {
    put_u32(t, s.first);
    put_u32(t, s.second);
  }
  return t;
}

// Pictures after the table pair with its entries in order, and only the chosen entry's one-letter
// picture is kept. The picture placed before the table is never kept.
TEST_F(PackageReaderTest, BackgroundPictureFollowsTheScreenSize) {
  struct Case {
    int w, h;
    char kept;
  } cases[] = {{1024, 768, 'B'}, {1152, 864, 'C'}, {640, 480, 'A'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    TestPackage p = basic_package();
    p.blocks.push_back({kTagBackgroundPicture, text_bytes("early")});  // before the table
    p.blocks.push_back({kTagScreenSizes, screen_table({{800, 600}, {1024, 768}, {1280, 1024}})});
    for (char name : {'A', 'B', 'C'}) p.blocks.push_back({kTagBackgroundPicture, {(uint8_t)name}});
    state.screen_width = c.w;
    state.screen_height = c.h;
    ASSERT_TRUE(load(p));
    ASSERT_EQ(1u, state.background_picture_size);
    EXPECT_EQ(c.kept, state.background_picture[0]);
  }
  // Pictures before any table are never kept.
  TestPackage p = basic_package();
  p.blocks.push_back({kTagBackgroundPicture, text_bytes("lonely")});
  ASSERT_TRUE(load(p));
  EXPECT_EQ(nullptr, state.background_picture);
}

// An installer needs its whole data area. A restart copy, loaded with a resume language, must end
// at the data area and is refused while data remains. An uninstall mode block accepts a short data
// area.
TEST_F(PackageReaderTest, CompletenessDependsOnTheDataAndTheMode) {
  TestPackage with_data = basic_package();
  TestPackage short_data = basic_package();
  short_data.data_size_override = 100;  // announces more than the file holds
  TestPackage restart_copy = basic_package();
  restart_copy.data.clear();
  TestPackage uninstall = short_data;
  // The mode block is four bytes: the forced page in byte 0 and the language index in byte 2.
  Bytes mode;
  put_u32(mode, 0);
  mode[0] = 6;     // forced page 6
  mode[1] = 0;
  mode[2] = 1;     // language 1
  // A second record is needed because the mode selects language 1.
  uninstall.blocks.push_back({kTagLanguage, language_record(english())});
  uninstall.blocks.push_back({kTagUninstallMode, mode});
  struct Case {
    const char* what;
    const TestPackage* package;
    int resume;
    bool loads;
  } cases[] = {
      {"installer with its data", &with_data, 0, true},
      {"installer missing data", &short_data, 0, false},
      {"restart copy cut at the data", &restart_copy, 2, true},
      {"restart copy still holding data", &with_data, 2, false},
      {"uninstall mode despite missing data", &uninstall, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a freshly initialised state so an earlier case's resume_language
    // cannot carry over.
    free_package(state);
    init_setup_state(state);
    state.resume_language = c.resume;
    EXPECT_EQ(c.loads, load(*c.package));
  }
  // The uninstall mode block forced the page and chose the language.
  free_package(state);
  init_setup_state(state);
  ASSERT_TRUE(load(uninstall));
  EXPECT_TRUE(state.uninstall_mode);
  EXPECT_EQ(6, state.forced_page);
  EXPECT_EQ(1, state.current_language);
}

// With a resume language the page-pictures and background-picture blocks are skipped, leaving both
// pointers null.
TEST_F(PackageReaderTest, ResumeModeSkipsPictures) {
  TestPackage p = basic_package();
  p.data.clear();
  p.blocks.push_back({kTagPagePictures, text_bytes("pictures")});
  p.blocks.push_back({kTagScreenSizes, screen_table({{1024, 768}})});
  p.blocks.push_back({kTagBackgroundPicture, text_bytes("bitmap")});
  state.resume_language = 1;
  ASSERT_TRUE(load(p));
  EXPECT_EQ(nullptr, state.page_pictures);
  EXPECT_EQ(nullptr, state.background_picture);
}

// Per-language blocks attach to the latest language record. The registry block follows English,
// and the file list follows the second record. English therefore has no file list until
// select_language switches to record 1, which also brings that record's folder and version text.
TEST_F(PackageReaderTest, PerLanguageBlocksBelongToTheLastRecord) {
  TestPackage p = basic_package();
  TestLanguage second = english();
  second.version = "Deutsch";
  second.default_folder = "C:\\Beispiel";
  TestFileRecord a, b;
  a.strings = {"a.txt"};
  b.strings = {"b.txt"};
  Bytes list = file_list({a, b});
  p.blocks.push_back({kTagRegistryEntries, text_bytes("for english")});
  p.blocks.push_back({kTagLanguage, language_record(second)});
  p.blocks.push_back({kTagFileList, list, kZlib});
  ASSERT_TRUE(load(p));
  EXPECT_EQ(2, state.language_count);
  // "for english" is 11 bytes.
  EXPECT_EQ(11u, state.registry_entries_size[0]);
  EXPECT_EQ(nullptr, state.registry_entries[1]);
  EXPECT_EQ(nullptr, state.current_file_list);  // English has no file list
  select_language(state, 1);
  EXPECT_EQ(2u, state.current_file_count);
  EXPECT_STREQ("C:\\Beispiel", state.install_dir);
  EXPECT_STREQ("Deutsch", record_text(state.current_language_record, kLangVersionName));
}

// select_language keeps the folder typed for the current version and restores it on the way back.
// An unknown index changes nothing.
TEST_F(PackageReaderTest, SwitchingVersionsKeepsTheFolderTypedForEach) {
  TestPackage p = basic_package();
  TestLanguage second = english();
  second.default_folder = "C:\\Second";
  p.blocks.push_back({kTagLanguage, language_record(second)});
  ASSERT_TRUE(load(p));
  EXPECT_STREQ("C:\\Sample", state.install_dir);
  copy_path(state.install_dir, "D:\\Typed");
  select_language(state, 1);
  EXPECT_STREQ("C:\\Second", state.install_dir);
  select_language(state, 0);
  EXPECT_STREQ("D:\\Typed", state.install_dir);
  select_language(state, 7);  // no such version: nothing changes
  EXPECT_EQ(0, state.current_language);
}

// string_at gives an empty string, never null, for a group or index outside the record and for a
// state with no record selected yet.
TEST_F(PackageReaderTest, StringLookupsNeverFail) {
  ASSERT_TRUE(load(basic_package()));
  EXPECT_STREQ("", string_at(state, 7, 40));  // group 7 has 36 entries
  EXPECT_STREQ("", string_at(state, 7, 35));
  EXPECT_STREQ("&Next >", string_at(state, 8, 1));
  EXPECT_STREQ("", string_at(state, 8, 3));
  EXPECT_STREQ("", string_at(state, 13, 0));
  EXPECT_STREQ("", string_at(state, 5, 0));  // absent group
  EXPECT_STREQ("", string_at(state, -1, 0));
  SetupState empty;
  init_setup_state(empty);
  EXPECT_STREQ("", string_at(empty, 7, 0));  // no record selected yet
}

// Every %s takes the one argument, and any other % sequence is copied literally. The result is cut
// to size including its terminator, so size 10 holds the nine characters "File long", and size 1
// holds only the terminator.
TEST_F(PackageReaderTest, MessagesTakeTheirArgumentAndNothingElse) {
  struct Case {
    const char* text;
    const char* argument;
    uint32_t size;
    const char* want;
  } cases[] = {
      {"Cannot open the following file:\n%s", "C:\\a.txt", 260,
       "Cannot open the following file:\nC:\\a.txt"},
      {"%s and %s", "x", 260, "x and x"},
      {"%d%% of %x", "x", 260, "%d%% of %x"},  // no format string: printed as it stands
      {"ends with %", "x", 260, "ends with %"},
      {"File %s here", "long-name", 10, "File long"},  // cut to fit
      {"abc", "x", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char out[260];
    format_with_argument(out, c.size, c.text, c.argument);
    EXPECT_STREQ(c.want, out);
  }
}

// Each case adds one damaged block to an otherwise good package, and each must be refused.
TEST_F(PackageReaderTest, DamagedAndHostileFilesFailCleanly) {
  Bytes bad_offset = language_record(english());
  bad_offset[kLangVersionName] = 0xF0;  // version name far past the end
  bad_offset[kLangVersionName + 1] = 0xFF;
  Bytes unterminated = language_record(english());
  unterminated.pop_back();  // last text of the last group loses its NUL
  Bytes bad_group = language_record(english());
  bad_group[kLangStringGroups + 4 * 7 + 2] = 0x10;  // group 7 offset past the end
  Bytes short_record(100, 0);
  Bytes bad_layout = layout_block(1);
  bad_layout[kLayoutPageTable] = 0xF0;  // page record past the block
  TestFileRecord record;
  record.strings = {"app.exe", "Menu"};
  Bytes bad_list = file_list({record, record});
  bad_list[0] = 3;  // three records announced, two present
  Bytes unterminated_record = file_list({record});
  unterminated_record.pop_back();  // the last string loses its NUL
  // Trimming the terminator shortens the list, so its record length at byte 4 is rewritten to
  // match. That way the string check, not the length check, is what must catch it.
  set_u32_le(unterminated_record, 4, (uint32_t)unterminated_record.size() - 4);
  Bytes short_file_record;
  put_u32(short_file_record, 1);
  put_u32(short_file_record, 40);  // less than the fixed part
  short_file_record.resize(44, 0);
  Bytes missing_block = file_list({record});
  missing_block[4 + kRecFlags] |= kFileTimes;  // a times block longer than the strings
  record.type = kDestNamedFolder;  // needs a tenth string
  Bytes no_tenth = file_list({record});
  no_tenth.pop_back();
  set_u32_le(no_tenth, 4, (uint32_t)no_tenth.size() - 4);
  Bytes bad_stream = compressed_body(text_bytes("hello hello hello"), kZlib);
  // Flipping one byte inside the compressed body makes it fail to unpack.
  bad_stream[8] ^= 0xFF;
  Bytes huge_unpacked = compressed_body(text_bytes("tiny"), kZlib);
  huge_unpacked[3] = 0x7F;  // claims about 2 GB

  struct Case {
    const char* what;
    std::vector<TestBlock> extra;
    bool end_block;
  } cases[] = {
      {"no end block", {}, false},
      {"text offset past the record", {{kTagLanguage, bad_offset}}, true},
      {"text without its terminator", {{kTagLanguage, unterminated}}, true},
      {"string group past the record", {{kTagLanguage, bad_group}}, true},
      {"record shorter than its header", {{kTagLanguage, short_record}}, true},
      {"page record past the layout", {{kTagLayout, bad_layout}}, true},
      {"file list shorter than its count", {{kTagFileList, bad_list}}, true},
      {"file record string past its length", {{kTagFileList, unterminated_record}}, true},
      {"file record shorter than its fixed part", {{kTagFileList, short_file_record}}, true},
      {"file record without its times block", {{kTagFileList, missing_block}}, true},
      {"type 8 record without its folder", {{kTagFileList, no_tenth}}, true},
      {"block claims more than the file", {{4242, text_bytes("x"), kPlain, 0, 0x7FFFFFFF}}, true},
      {"size that wraps the position", {{4242, text_bytes("x"), kPlain, 0, 0xFFFFFFF8}}, true},
      {"corrupt compressed body", {{kTagBackgroundTitle, bad_stream, kPlain, kBlockCompressed}}, true},
      {"compressed body too short", {{kTagBackgroundTitle, {1, 0, 0}, kPlain, kBlockCompressed}}, true},
      {"unpacked size beyond reason", {{kTagBackgroundTitle, huge_unpacked, kPlain, kBlockCompressed}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPackage p = basic_package();
    p.blocks.insert(p.blocks.end(), c.extra.begin(), c.extra.end());
    p.end_block = c.end_block;
    EXPECT_FALSE(load(p));
  }

  // Per-language blocks before any language record, and a 17th record.
  TestPackage early;
  // A per-language block has no record to join before the first language record. At most 16
  // records are accepted: the 17th is refused, and 16 load.
  early.blocks.push_back({kTagIniEntries, text_bytes("orphan")});
  early.blocks.push_back({kTagLanguage, language_record(english())});
  EXPECT_FALSE(load(early));
  TestPackage many;
  for (int i = 0; i < 17; ++i) many.blocks.push_back({kTagLanguage, language_record(english())});
  EXPECT_FALSE(load(many));
  many.blocks.pop_back();
  EXPECT_TRUE(load(many));
  EXPECT_EQ(16, state.language_count);
  // No version at all, or an uninstall block naming a missing one.
  TestPackage none;
  // A package with no language record is refused.
  EXPECT_FALSE(load(none));
  TestPackage missing_version = basic_package();
  // Byte 2 names language 5, which this one-record package lacks.
  missing_version.blocks.push_back({kTagUninstallMode, {0xFF, 0xFF, 5, 0}});
  EXPECT_FALSE(load(missing_version));
}

// read_block_body returns 0 and the unpacked size for a good compressed body. A block claiming
// 1000 bytes from a shorter file gives kBlockReadFailed, and the stream cut by three bytes gives
// kBlockBadStream. Both failures leave content null.
TEST_F(PackageReaderTest, BlockBodiesReportTheirFailure) {
  std::string path = join_path(dir, "body.bin");
  Bytes zbody = compressed_body(text_bytes("some content here"), kZlib);
  ASSERT_TRUE(write_file(path, zbody));
  FileHandle f = open_for_reading(path.c_str());
  uint8_t* content = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(0, read_block_body(state, f, {kTagBackgroundTitle, kBlockCompressed,
                                          (uint32_t)zbody.size()}, &content, &size));
  EXPECT_EQ(17u, size);
  EXPECT_EQ(0, memcmp(content, "some content here", 17));
  // The caller owns the unpacked body and frees it with mem_free.
  mem_free(content);
  // Each read starts from offset 0 again because the previous read moved the position.
  seek_file(f, 0);
  EXPECT_EQ(kBlockReadFailed, read_block_body(state, f, {4242, 0, 1000}, &content, &size));
  EXPECT_EQ(nullptr, content);
  seek_file(f, 0);
  Bytes damaged = zbody;
  EXPECT_EQ(kBlockBadStream,
            read_block_body(state, f, {4242, kBlockCompressed, (uint32_t)zbody.size() - 3},
                            &content, &size));
  EXPECT_EQ(nullptr, content);
  close_file(f);
}

}  // namespace

namespace {

// Where the background title's text lies in an installer file.
size_t title_at(const Bytes& file) {
  const std::string title = "Title";
  // std::search yields end when the text is absent, so the result then equals the file size.
  return std::search(file.begin(), file.end(), title.begin(), title.end()) - file.begin();
}

// The language gains the (7, 31) invalid-data text, and the package gains a background title whose
// bytes a test can find and change.
TestPackage titled_package() {
  TestPackage p = basic_package();
  TestLanguage language = english();
  language.groups[7][31] = "This file contains invalid data.";
  p.blocks[1].content = language_record(language);
  p.blocks.push_back({kTagBackgroundTitle, text_bytes(std::string("Title") + '\0')});
  return p;
}

// Damage anywhere from the magic through the data-area size, the digest
// itself included, refuses the package; unsealed, the same damage to a
// text loads as another package.
TEST_F(PackageReaderTest, ASealedPackageLoadsOnlyAsItWasSealed) {
  // The digest body is kDigestEntries header bytes with the count at kDigestCount, then two
  // entries, each a 32-bit number followed by kDigestSize bytes.
  Bytes content(kDigestEntries, 0);
  content[kDigestCount] = 2;
  for (uint32_t number : {0u, 4711u}) {
    put_u32(content, number);
    for (uint32_t i = 0; i < kDigestSize; ++i) content.push_back((uint8_t)(number + i));
  }
  Sealed sealed = seal(titled_package(), content);
  // The counting callback stands in for the message box so that failures can be counted.
  state.callbacks.message_box = count_invalid_data;  // no box on the screen
  ASSERT_TRUE(load(sealed.file));
  ASSERT_EQ(content.size(), state.digests_size);
  // The digest entries are kept as read, and the data area starts right where the sealed region
  // ends.
  EXPECT_TRUE(std::equal(content.begin() + kDigestCount, content.end(),
                         state.digests + kDigestCount));
  EXPECT_EQ(sealed.region_end, state.data_area_offset);

  // Flipping any single byte in the region, the digest included, must refuse the package.
  for (size_t at = sealed.region_start; at < sealed.region_end; ++at) {
    SCOPED_TRACE(at);
    Bytes damaged = sealed.file;
    damaged[at] ^= 0xFF;
    ASSERT_FALSE(load(damaged));
  }

  // A changed title: the (7, 31) message, as for a package missing data.
  Bytes plain = build_installer(titled_package());
  size_t title = title_at(plain);
  ASSERT_LT(title, plain.size());
  // Unsealed, the changed title loads as another package with title "Bitle".
  plain[title] = 'B';
  ASSERT_TRUE(load(plain));
  EXPECT_STREQ("Bitle", (const char*)state.background_title);
  Bytes damaged = sealed.file;
  damaged[title] = 'B';
  g_invalid_data_messages = 0;
  // Sealed, the same change is refused with exactly one invalid-data message.
  EXPECT_FALSE(load(damaged));
  EXPECT_EQ(1, g_invalid_data_messages);
}

// A marked end block needs a plain digest block, holding as many entries as it counts, with its
// head intact. A digest block present behind an unmarked end is still checked. Uninstall mode and
// a restart copy keep the seal too.
TEST_F(PackageReaderTest, TheDigestBlockMustBeWholeAndInItsPlace) {
  Bytes miscounted(kDigestEntries, 0);
  miscounted[kDigestCount] = 2;  // two entries announced, one present
  miscounted.resize(kDigestEntries + kDigestEntrySize, 7);
  Bytes marked_only = build_installer(titled_package());
  // This is the same arithmetic as seal: the end head sits just before the 4-byte data-area size.
  size_t end_head = marked_only.size() - titled_package().data.size() - 4 - kBlockHeadSize;
  marked_only[end_head + 2] |= kBlockDigested;
  Sealed head_damaged = seal(titled_package());
  // With its tag overwritten, the reader finds no digest block for the marked end.
  head_damaged.file[head_damaged.digest_at - kBlockHeadSize] = 0x42;  // an unknown tag now
  Sealed unmarked = seal(titled_package(), Bytes(kDigestEntries, 0), kPlain, false);
  Sealed unmarked_wrong = unmarked;
  unmarked_wrong.file[unmarked_wrong.digest_at] ^= 1;
  TestPackage uninstall_mode = titled_package();
  uninstall_mode.blocks.push_back({kTagUninstallMode, {0xFF, 0xFF, 0, 0}});
  uninstall_mode.data_size_override = 100;  // complete through the uninstall mode block
  Sealed uninstall_damaged = seal(uninstall_mode);
  uninstall_damaged.file[title_at(uninstall_damaged.file)] = 'B';
  TestPackage restart = titled_package();
  restart.data.clear();

  struct Case {
    const char* what;
    Bytes file;
    int resume;
    bool loads;
  } cases[] = {
      {"end block marked, no digest block", marked_only, 0, false},
      {"digest block stored compressed", seal(titled_package(), Bytes(kDigestEntries, 0), kZlib).file,
       0, false},
      {"entries not as counted", seal(titled_package(), miscounted).file, 0, false},
      {"entries cut short", seal(titled_package(), Bytes(kDigestEntries - 1, 0)).file, 0, false},
      {"digest block head damaged", head_damaged.file, 0, false},
      {"digest block, end block unmarked", unmarked.file, 0, true},
      {"digest block, end unmarked, digest wrong", unmarked_wrong.file, 0, false},
      {"uninstall mode, region damaged", uninstall_damaged.file, 0, false},
      {"uninstall mode, sound", seal(uninstall_mode).file, 0, true},
      {"restart copy cut at the data area", seal(restart).file, 2, true},
  };
  // Each case resets the state, sets its resume language and installs the counting callback again
  // before loading.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    free_package(state);
    init_setup_state(state);
    state.resume_language = c.resume;
    state.callbacks.message_box = count_invalid_data;
    EXPECT_EQ(c.loads, load(c.file));
  }
}

}  // namespace
