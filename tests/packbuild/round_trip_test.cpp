// Builder to reader: every block kind under every storage method, read back
// with the installer's own decoders.
#include <gtest/gtest.h>

#include <string.h>

#include "builder_fixture.h"
#include "core/memory.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/streams.h"
#include "core/string_table.h"

namespace {

// Every kind of block the builder writes; STORAGE is the manifest default.
std::string full_manifest(const std::string& storage) {
  // Every kind of block appears once. Language 0 sets every field, and language 1 overrides the
  // storage with "plain". The layout gives pages 0 and 2 to 6, where page 2 alone has a side panel
  // and a control, and this fixes the page-table offsets checked in Layout. Raw block 6000 is
  // empty and 6001 carries flags 4.
  return R"({
  "storage": ")" + storage + R"(",
  "layout": {
    "flags": ["full_screen", "gradient"], "colour1": "#102030", "colour2": 255,
    "client_width": 497, "client_height": 361, "button_bar_flags": ["theme_controls"],
    "button_bar_height": 40, "font": {"height": -11, "face": "Tahoma"},
    "installed_key": {"root": "HKLM", "key": "Software\\Maker\\Game"},
    "required_file": "#windir#\\need.dll",
    "pictures": [")" + picture("palette.bmp") + R"("],
    "pages": [{"page": 0}, {"page": 3}, {"page": 4}, {"page": 5}, {"page": 6},
              {"page": 2, "side_panel": {"width": 100, "picture": 1},
               "controls": [{"kind": "static", "id": 1000, "rect": [1, 2, 3, 4]}]}]
  },
  "backgrounds": [
    {"width": 800, "height": 600, "picture": ")" + picture("rgb24.bmp") + R"("},
    {"width": 1024, "height": 768, "picture": ")" + picture("palette.bmp") + R"("}
  ],
  "background_title": "Title é",
  "title_style": {"shadow_colour": 0, "text_colour": "#FFFFFF", "align": "right",
                  "font": {"height": -24, "weight": 700, "face": "Arial"}},
  "file_prefix": {"hex": "4D5A9000"},
  "uninstall_mode": {"language": 1},
  "blocks": [{"tag": 6000, "hex": ""}, {"tag": 6001, "flags": 4, "hex": "0102030405"}],
  "languages": [
    {"flags": ["folder_changeable", "write_uninstall_entry"], "flags2": 536870944,
     "product_name": "Game", "version_name": "English",
     "default_folder": "#ProgramFiles#\\Game",
     "folder_registry": {"root": "HKLM_THEN_HKCU", "key": "Software\\Game", "value": "Path\\UserPath"},
     "folder_ini": {"file": "#windir#\\game.ini", "section": "Game", "key": "Dir"},
     "pages": [0, 2, 3, 4, 5, 6],
     "strings": {"group0": ["Welcome", "Sub"], "group7": [null, "Pick a folder"],
                 "group8": [null, null, "Quit"]},
     "blocks": [{"tag": 5178, "hex": "00000000"}, {"tag": 5189, "hex": "6B657900"}]},
    {"product_name": "Spiel", "version_name": "Deutsch", "storage": "plain"}
  ],
  "data": {"payload": "payload.bin"}
})";
}

// `name` is both the manifest's storage value and the test-name suffix. `method` is the byte that
// a compressed block body must carry.
struct StorageCase {
  const char* name;
  uint8_t method;  // 0 = plain
};

// Builds the full manifest once per test with the parameter's storage. `listing` is the builder's
// read-back, and `file` holds the raw package bytes for looking inside compressed bodies.
class RoundTrip : public ::testing::TestWithParam<StorageCase> {
 protected:
  BuildFolder folder;
  Bytes payload;
  PackageListing listing;
  Bytes file;

  void SetUp() override {
    // 3000 bytes of (i * 31) >> 3, truncated to a byte: i = 1 gives 3 and i = 9 gives 34. These
    // are written as payload.bin, the manifest's data payload, and must appear at the very end of
    // the package.
    for (int i = 0; i < 3000; ++i) payload.push_back((uint8_t)(i * 31 >> 3));
    ASSERT_TRUE(write_file(folder.path("payload.bin"), payload));
    listing = folder.build_and_read(full_manifest(GetParam().name));
    file = read_file(folder.output);
  }

  // Expects exactly one block with the tag. When there is none, it returns a static default block,
  // so the caller still has an object to read after the failed expectation.
  const ListedBlock& only(uint16_t tag) {
    static const ListedBlock none = ListedBlock();
    auto found = blocks_of(listing, tag);
    EXPECT_EQ(1u, found.size()) << "tag " << tag;
    return found.empty() ? none : *found[0];
  }

  // The stored form of a block that the manifest lets the default decide.
  void expect_stored(const ListedBlock& b, uint8_t method) {
    // read_result 0 means the block decoded without error.
    EXPECT_EQ(0, b.read_result) << "tag " << b.tag;
    // Plain storage means no compressed flag, and the listed size equals the content length.
    if (method == 0) {
      EXPECT_EQ(0, b.flags & kBlockCompressed) << "tag " << b.tag;
      EXPECT_EQ(b.size, b.content.size());
      return;
    }
    ASSERT_EQ(kBlockCompressed, b.flags & kBlockCompressed) << "tag " << b.tag;
    // A compressed body starts with the decoded size as 32 bits, followed by the method byte. Both
    // are read straight from the file, kBlockHeadSize bytes past the block's offset.
    const uint8_t* body = &file[b.offset + kBlockHeadSize];
    EXPECT_EQ(b.content.size(), get_u32(body)) << "tag " << b.tag;
    EXPECT_EQ(method, body[4]) << "tag " << b.tag;
  }
};

// The order is: layout blocks, backgrounds, title, prefix, uninstall mode, and raw blocks in
// manifest order. Then each language record follows, with its own blocks after it (only language 0
// has any), and the digests come last.
TEST_P(RoundTrip, BlocksComeInPackageOrder) {
  std::vector<uint16_t> tags;
  for (const ListedBlock& b : listing.blocks) tags.push_back(b.tag);
  std::vector<uint16_t> expected = {
      kTagLayout,   kTagPagePictures, kTagScreenSizes, kTagBackgroundPicture, kTagBackgroundPicture,
      kTagBackgroundTitle, kTagTitleStyle, kTagFilePrefix, kTagUninstallMode, 6000, 6001,
      kTagLanguage, kTagFileList, kTagUninstallKeys, kTagLanguage, kTagDigests};
  EXPECT_EQ(expected, tags);
  // Whatever the storage, the digest block is plain: its region digest has
  // its place in the file.
  EXPECT_EQ(0, only(kTagDigests).flags);
  // The stub is copied unchanged, the package follows it at once.
  Bytes stub = read_file(folder.stub);
  // The package bytes begin with an unchanged copy of the stub.
  ASSERT_GT(file.size(), stub.size());
  EXPECT_TRUE(std::equal(stub.begin(), stub.end(), file.begin()));
  // The listed package offset lies kMagicSize bytes past the end of the stub.
  EXPECT_EQ(stub.size() + kMagicSize, listing.package_offset);
}

TEST_P(RoundTrip, Layout) {
  const ListedBlock& b = only(kTagLayout);
  expect_stored(b, GetParam().method);
  const Bytes& c = b.content;
  ASSERT_GE(c.size(), (size_t)kLayoutHeaderSize + 68);
  // full_screen and gradient together give 0x6.
  EXPECT_EQ(0x6u, u32_at(c, kLayoutFlags));
  // The colour "#102030" has red 0x10, green 0x20 and blue 0x30. COLORREF keeps red in the low
  // byte, which gives 0x00302010. colour2, given as the plain number 255, is stored as it is.
  EXPECT_EQ(0x00302010u, u32_at(c, kLayoutColour1));  // COLORREF 0x00BBGGRR
  EXPECT_EQ(255u, u32_at(c, kLayoutColour2));
  EXPECT_EQ(497u, u32_at(c, kLayoutClientWidth));
  EXPECT_EQ(361u, u32_at(c, kLayoutClientHeight));
  EXPECT_EQ(kThemeControls, u32_at(c, kLayoutButtonBarFlags));
  EXPECT_EQ(40u, u32_at(c, kLayoutButtonBarHeight));
  // A font height of -11 is stored as its 32-bit two's complement, and the face name sits 28 bytes
  // after the start of the font.
  EXPECT_EQ((uint32_t)-11, u32_at(c, kLayoutFont));
  EXPECT_EQ("Tahoma", text_at(c, kLayoutFont + 28));
  EXPECT_EQ(0x80000002u, u32_at(c, kLayoutInstalledRoot));  // HKEY_LOCAL_MACHINE
  EXPECT_EQ("Software\\Maker\\Game", text_at(c, u32_at(c, kLayoutInstalledKey)));
  EXPECT_EQ("#windir#\\need.dll", text_at(c, u32_at(c, kLayoutRequiredFile)));
  EXPECT_EQ(0u, u32_at(c, kLayoutDataFilePrefix));
  // Page records in page number order, page 2 with one control record.
  const uint32_t offsets[14] = {182, 0, 238, 326, 382, 438, 494};
  // The table has 14 slots, one per page number, and pages that were not given hold 0. Page 2's
  // record runs 88 bytes up to page 3 (238 to 326), while the other records run 56 bytes; the
  // difference comes from its side panel and its control.
  for (int i = 0; i < 14; ++i)
    EXPECT_EQ(offsets[i], u32_at(c, kLayoutPageTable + 4 * i)) << "page " << i;
  expect_stored(only(kTagPagePictures), GetParam().method);
}

TEST_P(RoundTrip, BackgroundPicturesAndTitle) {
  auto sizes = only(kTagScreenSizes);
  expect_stored(sizes, GetParam().method);
  // A count of 2, followed by each picture's width and height in manifest order.
  const uint32_t table[] = {2, 800, 600, 1024, 768};
  ASSERT_EQ(sizeof table, sizes.content.size());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(table[i], u32_at(sizes.content, 4 * i));

  auto pictures = blocks_of(listing, kTagBackgroundPicture);
  ASSERT_EQ(2u, pictures.size());
  // Pictures are stored byte for byte as the fixture files, in manifest order.
  EXPECT_EQ(fixture("rgb24.bmp"), pictures[0]->content);
  EXPECT_EQ(fixture("palette.bmp"), pictures[1]->content);
  for (auto p : pictures) expect_stored(*p, GetParam().method);

  const ListedBlock& title = only(kTagBackgroundTitle);
  expect_stored(title, GetParam().method);
  // "é" becomes the single byte 0xE9, and a terminating NUL is stored after the text.
  EXPECT_EQ(text_bytes(std::string("Title \xE9") + '\0'), title.content);  // Windows-1252

  const ListedBlock& style = only(kTagTitleStyle);
  expect_stored(style, GetParam().method);
  ASSERT_EQ(kTitleStyleSize, style.content.size());
  // Shadow colour 0, then text colour "#FFFFFF" as 0xFFFFFF (the same value in either byte order),
  // then "right" stored as 1. The font starts at 12, with its weight 16 bytes in and its face 28
  // bytes in, matching the layout's font.
  EXPECT_EQ(0u, u32_at(style.content, 0));
  EXPECT_EQ(0xFFFFFFu, u32_at(style.content, 4));
  EXPECT_EQ(1u, u32_at(style.content, 8));
  EXPECT_EQ((uint32_t)-24, u32_at(style.content, 12));
  EXPECT_EQ(700u, u32_at(style.content, 12 + 16));
  EXPECT_EQ("Arial", text_at(style.content, 12 + 28));
}

TEST_P(RoundTrip, UninstallModeFilePrefixAndRawBlocks) {
  // Read in place by the installer: plain whatever the default.
  const ListedBlock& mode = only(kTagUninstallMode);
  EXPECT_EQ(0, mode.flags);
  // Two 16-bit little-endian values: 0xFFFF, which the loaded state shows as forced_page when no
  // page is forced, then 1, the manifest's language.
  EXPECT_EQ((Bytes{0xFF, 0xFF, 1, 0}), mode.content);

  const ListedBlock& prefix = only(kTagFilePrefix);
  expect_stored(prefix, GetParam().method);
  EXPECT_EQ((Bytes{0x4D, 0x5A, 0x90, 0x00}), prefix.content);

  // An empty block stays empty, so the installer skips it.
  const ListedBlock& empty = only(6000);
  // An empty block keeps size 0 and flags 0 whatever the storage default, so it is never
  // compressed.
  EXPECT_EQ(0u, empty.size);
  EXPECT_EQ(0, empty.flags);

  const ListedBlock& raw = only(6001);
  expect_stored(raw, GetParam().method);
  // The manifest's flag 4 survives alongside whatever compressed bit the default adds.
  EXPECT_EQ(0x4, raw.flags & ~kBlockCompressed);
  EXPECT_EQ((Bytes{1, 2, 3, 4, 5}), raw.content);
}

TEST_P(RoundTrip, LanguageRecords) {
  auto records = blocks_of(listing, kTagLanguage);
  ASSERT_EQ(2u, records.size());
  expect_stored(*records[0], GetParam().method);
  expect_stored(*records[1], 0);  // its own "storage": "plain"
  const Bytes& c = records[0]->content;
  ASSERT_GE(c.size(), (size_t)kLangHeaderSize);
  // The flags field is read as 16 bits. The two named flags must give the OR of their constants.
  EXPECT_EQ(kLangFolderChangeable | kLangWriteUninstallEntry, get_u16(&c[kLangFlags]));
  // 536870944 in decimal is 0x20000020.
  EXPECT_EQ(0x20000020u, u32_at(c, kLangFlags2));
  EXPECT_EQ("Game", text_at(c, u32_at(c, kLangProductName)));
  EXPECT_EQ("English", text_at(c, u32_at(c, kLangVersionName)));
  EXPECT_EQ("#ProgramFiles#\\Game", text_at(c, u32_at(c, kLangDefaultFolder)));
  // "HKLM_THEN_HKCU" is stored as root 4.
  EXPECT_EQ(4u, u32_at(c, kLangFolderRoot));
  EXPECT_EQ("Software\\Game", text_at(c, u32_at(c, kLangFolderKey)));
  EXPECT_EQ("Path\\UserPath", text_at(c, u32_at(c, kLangFolderValue)));
  EXPECT_EQ("#windir#\\game.ini", text_at(c, u32_at(c, kLangFolderIniFile)));
  EXPECT_EQ("Game", text_at(c, u32_at(c, kLangFolderIniSection)));
  EXPECT_EQ("Dir", text_at(c, u32_at(c, kLangFolderIniKey)));
  const uint8_t pages[] = {0, 2, 3, 4, 5, 6, 0xFF};
  EXPECT_EQ(0, memcmp(&c[kLangPageSequence], pages, sizeof pages));
  // Every text offset points past the header, into the record.
  for (uint32_t at : kLanguageTextOffsets) {
    uint32_t off = u32_at(c, at);
    EXPECT_TRUE(off >= kLangHeaderSize && off < c.size()) << "offset at " << at;
  }

  // string_entry reports missing entries as "<absent>", unlike the empty text stored at (7, 29).
  // Defaults fill groups 7 and 8 with the product name worked in, as in "Game Install Program".
  // Language 1 gets its own defaults around "Spiel".
  struct Entry {
    int record, group, index;
    const char* text;
  } entries[] = {
      {0, 0, 0, "Welcome"},
      {0, 0, 1, "Sub"},
      {0, 0, 2, "<absent>"},
      {0, 1, 0, "<absent>"},  // a group not given is absent
      {0, 7, 0, "Game Install Program"},
      {0, 7, 1, "Pick a folder"},
      {0, 7, 8, "This program cannot install Game because of the following reason:"},
      {0, 7, 28, "Please insert disk number %d."},
      {0, 7, 29, ""},
      {0, 7, 31, "This file contains invalid data."},
      {0, 7, 35, "Cannot install this program, a required file is missing."},
      {0, 7, 36, "<absent>"},
      {0, 8, 0, "< &Back"},
      {0, 8, 2, "Quit"},
      {0, 8, 6, "&Restart"},
      {0, 8, 7, "<absent>"},
      {1, 7, 0, "Spiel Install Program"},
      {1, 7, 1, "Please select a directory"},
      {1, 8, 2, "E&xit"},
  };
  for (const Entry& e : entries)
    EXPECT_EQ(e.text, string_entry(records[e.record]->content, e.group, e.index))
        << "record " << e.record << " (" << e.group << ", " << e.index << ")";
  // With no default folder, the offset is 0. With no pages, the sequence holds only its 0xFF end
  // mark.
  const Bytes& german = records[1]->content;
  EXPECT_EQ("Deutsch", text_at(german, u32_at(german, kLangVersionName)));
  EXPECT_EQ(0u, u32_at(german, kLangDefaultFolder));
  EXPECT_EQ(0xFF, german[kLangPageSequence]);
}

TEST_P(RoundTrip, PerLanguageBlocksAndDataArea) {
  const ListedBlock& list = only(kTagFileList);
  expect_stored(list, GetParam().method);
  // The file list holds no files, so its content is four zero bytes.
  EXPECT_EQ((Bytes{0, 0, 0, 0}), list.content);
  EXPECT_EQ(text_bytes(std::string("key") + '\0'), only(kTagUninstallKeys).content);

  // The end flags mark the package as digested. The payload lies in this one file, with no disks.
  EXPECT_EQ(kBlockDigested, listing.end_flags);
  EXPECT_EQ(payload.size(), listing.data_held);
  EXPECT_TRUE(listing.disks.empty());
  // The file ends with a 4-byte field at data_size_offset, followed by the payload and nothing
  // after it.
  ASSERT_EQ(file.size(), listing.data_size_offset + 4 + payload.size());
  EXPECT_TRUE(std::equal(payload.begin(), payload.end(), file.end() - payload.size()));
}

// The installer's own load_package takes the whole package.
struct LoadedPackage {
  // The installer state, filled by load_package and released by free_package in the destructor.
  // That release runs even when the load fails or a test stops early.
  SetupState state;
  bool loaded;
  // The screen size is set before loading, because the background picture kept depends on it.
  LoadedPackage(const std::string& installer, int screen_width, int screen_height) {
    init_setup_state(state);
    state.current_language = -1;
    state.screen_width = screen_width;
    state.screen_height = screen_height;
    copy_path(state.source_path, installer.c_str());
    loaded = load_package(state);
  }
  ~LoadedPackage() { free_package(state); }
};

// Copies `size` bytes from p, or gives empty bytes when p is null, so an absent block compares
// equal to empty content.
Bytes held(const uint8_t* p, uint32_t size) { return p ? Bytes(p, p + size) : Bytes(); }

TEST_P(RoundTrip, InstallerLoadsIt) {
  LoadedPackage package(folder.output, 1024, 768);
  ASSERT_TRUE(package.loaded);
  SetupState& s = package.state;
  EXPECT_EQ(only(kTagLayout).content, held(s.layout, s.layout_size));
  // Page records point into the loaded layout: page 2 at the offset 238 taken from its table, and
  // page 1, which was never given, at null.
  EXPECT_EQ(s.layout + 238, s.page_records[2]);
  EXPECT_EQ(nullptr, s.page_records[1]);
  EXPECT_EQ(only(kTagPagePictures).content, held(s.page_pictures, s.page_pictures_size));
  // On a 1024x768 screen, the 1024x768 picture (palette.bmp) is the one kept.
  EXPECT_EQ(fixture("palette.bmp"), held(s.background_picture, s.background_picture_size));
  EXPECT_EQ(text_bytes(std::string("Title \xE9") + '\0'),
            held(s.background_title, s.background_title_size));
  EXPECT_EQ(kTitleStyleSize, s.title_style_size);
  EXPECT_EQ((Bytes{0x4D, 0x5A, 0x90, 0x00}), held(s.file_prefix, s.file_prefix_size));
  // Uninstall keys are held per language: language 0 has them, language 1 has none.
  EXPECT_EQ(text_bytes(std::string("key") + '\0'), held(s.uninstall_keys[0], s.uninstall_keys_size[0]));
  EXPECT_EQ(nullptr, s.uninstall_keys[1]);
  EXPECT_EQ(listing.data_size_offset, s.data_size_offset);
  EXPECT_EQ(payload.size(), s.disk_data_size);

  // The uninstall mode block chose version 1 and forces no page.
  EXPECT_EQ(2, s.language_count);
  EXPECT_TRUE(s.uninstall_mode);
  EXPECT_EQ(0xFFFF, s.forced_page);
  // uninstall_mode.language chose language 1, so lookups read the German record first.
  // select_language(s, 0) below switches to English.
  EXPECT_EQ(1, s.current_language);
  EXPECT_STREQ("Spiel Install Program", string_at(s, 7, 0));
  // The selected German language gives no file list.
  EXPECT_EQ(nullptr, s.current_file_list);
  select_language(s, 0);
  struct Entry {
    int group, index;
    const char* text;
  } entries[] = {{0, 0, "Welcome"}, {7, 0, "Game Install Program"}, {7, 1, "Pick a folder"},
                 {7, 31, "This file contains invalid data."}, {7, 36, ""}, {8, 2, "Quit"},
                 {8, 5, "&Cancel"}, {9, 0, ""}};
  // Unlike string_entry, string_at gives "" for absent entries, as at (7, 36) and in group 9.
  for (const Entry& e : entries)
    EXPECT_STREQ(e.text, string_at(s, e.group, e.index)) << "(" << e.group << ", " << e.index << ")";
  EXPECT_STREQ("English", record_text(s.current_language_record, kLangVersionName));
  EXPECT_EQ(0u, s.current_file_count);  // the file list holds no records
}

// One run per storage method, with the storage name as the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Storage, RoundTrip,
                         ::testing::Values(StorageCase{"plain", 0}, StorageCase{"zlib", 1},
                                           StorageCase{"bzip2", 2}),
                         [](const ::testing::TestParamInfo<StorageCase>& info) {
                           return std::string(info.param.name);
                         });

// As the cases show, the installer keeps the smallest picture at least as large as the screen, or
// the largest when none is. So 1152x864 gets the 1280x1024 picture, 640x480 gets the 800x600 one,
// and 1920x1080 gets the largest. The third picture is stored as bzip2, while the others use the
// default.
TEST(RoundTripScreens, TheInstallerKeepsThePictureForItsScreen) {
  BuildFolder folder;
  std::string json = R"({"backgrounds": [
      {"width": 800, "height": 600, "picture": ")" + picture("rgb24.bmp") + R"("},
      {"width": 1024, "height": 768, "picture": ")" + picture("palette.bmp") + R"("},
      {"width": 1280, "height": 1024, "picture": ")" + picture("solid24.bmp") + R"(",
       "storage": "bzip2"}],
    "languages": [{}]})";
  BuildError error;
  ASSERT_TRUE(folder.build(json, error)) << error_text(error);
  struct Case {
    int width, height;
    const char* picture;
  } cases[] = {{1024, 768, "palette.bmp"}, {1152, 864, "solid24.bmp"}, {640, 480, "rgb24.bmp"},
               {1280, 1024, "solid24.bmp"}, {1920, 1080, "solid24.bmp"}};
  for (const Case& c : cases) {
    LoadedPackage package(folder.output, c.width, c.height);
    ASSERT_TRUE(package.loaded);
    EXPECT_EQ(fixture(c.picture),
              held(package.state.background_picture, package.state.background_picture_size))
        << c.width << "x" << c.height;
  }
}

// The top-level "plain" is overridden by the layout's bzip2, the title's zlib and the language's
// bzip2. The language's raw block overrides its own language again with zlib. background_title may
// be an object with text and storage as well as a plain string.
TEST(RoundTripStorage, EachBlockMayChooseItsOwn) {
  BuildFolder folder;
  PackageListing listing = folder.build_and_read(R"({
    "storage": "plain",
    "layout": {"storage": "bzip2"},
    "background_title": {"text": "T", "storage": "zlib"},
    "languages": [{"storage": "bzip2", "blocks": [{"tag": 5184, "hex": "01", "storage": "zlib"}]}]
  })");
  Bytes file = read_file(folder.output);
  struct Want {
    uint16_t tag;
    int method;
  } wants[] = {{kTagLayout, 2}, {kTagBackgroundTitle, 1}, {kTagLanguage, 2}, {kTagIniEntries, 1}};
  // Five blocks in all: the four checked below and one more that the manifest does not name.
  ASSERT_EQ(5u, listing.blocks.size());
  for (const Want& w : wants) {
    auto found = blocks_of(listing, w.tag);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(0, found[0]->read_result);
    // The method byte sits 4 bytes into the body, after the 32-bit decoded size, just as
    // expect_stored reads it.
    EXPECT_EQ(w.method, file[found[0]->offset + kBlockHeadSize + 4]) << "tag " << w.tag;
  }
}

}  // namespace
