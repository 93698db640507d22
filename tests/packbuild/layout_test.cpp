// The wizard's layout block and page pictures: exact bytes of the header,
// the button bar, page and control records, the packed pictures, --list,
// the installer's own reader, and the manifest's errors.
#include <gtest/gtest.h>

#include "builder_fixture.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/path_utils.h"
#include "core/setup_state.h"

namespace {

// The all-ones value is what the page records hold where the manifest gives no value.
const uint32_t kDefault = 0xFFFFFFFF;

// Each value is appended with put_u32, four bytes apiece.
Bytes u32s(std::initializer_list<uint32_t> values) {
  Bytes b;
  for (uint32_t v : values) put_u32(b, v);
  return b;
}

// A control record: u16 kind, u16 id, then seven u32.
Bytes control(uint16_t kind, uint16_t id, std::initializer_list<uint32_t> rest) {
  // The kind and the id are written low byte first. Four bytes plus seven u32 make the 32-byte
  // records the tests slice out.
  Bytes b = {(uint8_t)kind, (uint8_t)(kind >> 8), (uint8_t)id, (uint8_t)(id >> 8)};
  Bytes more = u32s(rest);
  b.insert(b.end(), more.begin(), more.end());
  return b;
}

// A page record; counts are two u16 in one u32 (page count low).
Bytes page_record(std::initializer_list<uint32_t> fields) { return u32s(fields); }

// A range running past the end gives an empty Bytes, so a short block fails the comparison instead
// of being read out of bounds.
Bytes slice(const Bytes& b, size_t at, size_t n) {
  return at + n <= b.size() ? Bytes(b.begin() + at, b.begin() + at + n) : Bytes();
}

// A .bmp file: 14-byte file header, BITMAPINFOHEADER, colours, pixel rows,
// then `tail` bytes that are not part of the picture.
Bytes bmp(int32_t width, int32_t height, uint16_t bits, const Bytes& colours, const Bytes& rows,
          size_t tail) {
  // The header's size and pixel offset count 54 header bytes plus the colours and rows, and
  // exclude the tail. The info header packs planes = 1 and the bit count into one u32. It sets
  // biClrUsed to the colour bytes divided by 4, and fills the tail with 0xEE.
  Bytes b = {'B', 'M'};
  put_u32(b, (uint32_t)(54 + colours.size() + rows.size()));
  put_u32(b, 0);
  put_u32(b, (uint32_t)(54 + colours.size()));
  Bytes info = u32s({40, (uint32_t)width, (uint32_t)height, 1u | (uint32_t)bits << 16, 0,
                     (uint32_t)rows.size(), 2835, 2835, (uint32_t)colours.size() / 4, 0});
  b.insert(b.end(), info.begin(), info.end());
  b.insert(b.end(), colours.begin(), colours.end());
  b.insert(b.end(), rows.begin(), rows.end());
  b.resize(b.size() + tail, 0xEE);
  return b;
}

// 3x2 at 8 bits with two colours (rows padded to 4 bytes), 2x2 at 24 bits.
const Bytes kColours = {0x10, 0x20, 0x30, 0, 0xF0, 0xE0, 0xD0, 0};
// Three 8-bit pixels pad to four bytes per row, giving two rows of 4. Two 24-bit pixels take 6
// bytes and pad to 8, so kRows24 is 16 bytes.
const Bytes kRows8 = {0, 1, 0, 0, 1, 1, 0, 0};
const Bytes kRows24 = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};

struct LayoutBuild {
  BuildFolder folder;
  PackageListing listing;
  Bytes layout, pictures;

  LayoutBuild() {
    // The 2-byte tail on pal8.bmp lets the picture test show that bytes after the last row are
    // dropped.
    EXPECT_TRUE(write_file(folder.path("pal8.bmp"), bmp(3, 2, 8, kColours, kRows8, 2)));
    EXPECT_TRUE(write_file(folder.path("rgb24.bmp"), bmp(2, 2, 24, Bytes(), kRows24, 0)));
    listing = folder.build_and_read(R"({
  "layout": {
    "client_width": 600, "client_height": 440, "button_bar_flags": ["etched_line"],
    "button_bar_colour": "#102030", "button_bar_height": 48,
    "font": {"height": -11, "escapement": 2, "orientation": 3, "weight": 400, "charset": 1,
             "out_precision": 4, "clip_precision": 5, "quality": 6, "face": "Tahoma"},
    "installed_key": {"root": "HKCU", "key": "Software\\Lumen"},
    "required_file": "need.dll", "data_file_prefix": "d",
    "pictures": [{"name": "side", "file": "pal8.bmp"}, "rgb24.bmp"],
    "button_bar_controls": [
      {"kind": "button", "id": 1045, "rect": [343, 13, 418, 36]},
      {"kind": "button", "id": 1, "rect": [418, 13, 493, 36],
       "style": ["WS_CHILD", "WS_VISIBLE", "WS_TABSTOP", "BS_DEFPUSHBUTTON"]}],
    "pages": [
      {"page": 3, "colour": "#FFFFFF", "text_colour": 0,
       "banner": {"height": 58, "colour": "#FFFFFF", "text_colour": "#000080", "picture": 2,
                  "flags": ["etched_line", "centred", "picture_right"],
                  "controls": [{"kind": "richtext", "id": 1046, "rect": [16, 8, 480, 28]}]},
       "controls": [
         {"kind": "richtext", "id": 1000, "rect": [20, 10, "fill", 60], "flags": ["edit_colour"],
          "style": ["WS_CHILD", "WS_VISIBLE", "WS_VSCROLL", "ES_MULTILINE", "ES_READONLY"],
          "exstyle": 512},
         {"kind": "edit", "id": 1004, "rect": [20, 70, 300, 91]}]},
      {"page": 0, "side_panel": {"width": 164, "colour": "#FF0000", "picture": "side",
                                 "flags": ["etched_line", "sunken"]}},
      {"page": 6, "like": 0, "colour": "#EEEEEE"}]
  },
  "languages": [{"pages": [0, 3, 6]}]
})");
    auto found = blocks_of(listing, kTagLayout);
    // A missing block leaves the member empty, so the tests fail on the comparison instead of
    // dereferencing nothing.
    if (!found.empty()) layout = found[0]->content;
    found = blocks_of(listing, kTagPagePictures);
    if (!found.empty()) pictures = found[0]->content;
  }
};

// Button bar at 182 (2 x 32), page 0 at 246, page 3 at 302 (56 + 3 x 32),
// page 6 at 454, texts from 510.
TEST(LayoutBlock, HeaderButtonBarPagesAndControls) {
  LayoutBuild b;
  const Bytes& c = b.layout;
  // The texts are "Software\Lumen" at 510 (14 characters plus NUL = 15), "need.dll" at 525 (9),
  // and "d" at 534 (2).
  ASSERT_EQ(510u + 15 + 9 + 2, c.size());
  EXPECT_EQ(u32s({600, 440, 1}), slice(c, kLayoutClientWidth, 12));
  EXPECT_EQ(u32s({(uint32_t)-11, 0, 2, 3, 400}), slice(c, kLayoutFont, 20));
  EXPECT_EQ((Bytes{0, 0, 0, 1, 4, 5, 6, 0}), slice(c, kLayoutFont + 20, 8));  // italic ..
  EXPECT_EQ("Tahoma", text_at(c, kLayoutFont + 28));
  // "#102030" is stored as 0x302010, with red in the low byte. The last three values are the
  // offsets of the three texts, and 182 is where the button bar's two controls begin.
  EXPECT_EQ(u32s({0x302010, 48, 2, 182, 0x80000001, 510, 525, 534}),
            slice(c, kLayoutButtonBarColour, 32));
  EXPECT_EQ(Bytes(10, 0), slice(c, 116, 10));
  // The table has 14 entries. Only pages 0, 3 and 6 have records, and the rest stay 0.
  const uint32_t pages[14] = {246, 0, 0, 302, 0, 0, 454};
  for (int i = 0; i < 14; ++i)
    EXPECT_EQ(pages[i], u32_at(c, kLayoutPageTable + 4 * i)) << "page " << i;
  EXPECT_EQ("Software\\Lumen", text_at(c, 510));
  EXPECT_EQ("need.dll", text_at(c, 525));

  // Right after the page offsets; a button without a style gets WS_CHILD,
  // WS_VISIBLE and WS_TABSTOP.
  EXPECT_EQ(control(3, 1045, {0x50010000, 0, 0, 343, 13, 418, 36}), slice(c, 182, 32));
  EXPECT_EQ(control(3, 1, {0x50010001, 0, 0, 418, 13, 493, 36}), slice(c, 214, 32));

  // Page 0 has a side panel 164 wide. "#FF0000" is stored as 0x0000FF, and the picture named
  // "side" resolves to 1, the first entry in pictures.
  EXPECT_EQ(page_record({0x50, kDefault, kDefault, kDefault, 164, 0x0000FF, 1, 0, kDefault,
                         kDefault, 0, 0, 0, 0}),
            slice(c, 246, 56));
  // Here 2 | 1 << 16 means two page controls and one banner control. The offsets 56 and 120 are
  // relative to the record: 302 + 56 = 358 and 302 + 120 = 422. "#000080" becomes 0x800000.
  EXPECT_EQ(page_record({0xB00, 0xFFFFFF, 0, kDefault, 0, kDefault, 0, 58, 0xFFFFFF, 0x800000, 2,
                         2 | 1 << 16, 56, 120}),
            slice(c, 302, 56));
  // The style list adds up to 0x50200804. "fill" becomes 0xFFFF, edit_colour sets the field after
  // exstyle to 1, and exstyle 512 is 0x200.
  EXPECT_EQ(control(15, 1000, {0x50200804, 0x200, 1, 20, 10, 0xFFFF, 60}), slice(c, 358, 32));
  // An edit with no style or exstyle gets 0x50010080 and 0x200.
  EXPECT_EQ(control(2, 1004, {0x50010080, 0x200, 0, 20, 70, 300, 91}), slice(c, 390, 32));
  // A richtext with no style gets 0x50000804, without the tab stop bit.
  EXPECT_EQ(control(15, 1046, {0x50000804, 0, 0, 16, 8, 480, 28}), slice(c, 422, 32));
  // Page 6 is page 0 with its own colour.
  EXPECT_EQ(page_record({0x50, 0xEEEEEE, kDefault, kDefault, 164, 0x0000FF, 1, 0, kDefault,
                         kDefault, 0, 0, 0, 0}),
            slice(c, 454, 56));
}

TEST(LayoutBlock, PagePicturesArePackedDibs) {
  LayoutBuild b;
  // The 8-bit picture: header with biClrUsed 0, a full 256-entry table,
  // the rows, nothing of the file's tail.
  Bytes first = slice(bmp(3, 2, 8, kColours, kRows8, 0), 14, 40);
  // Offset 32 of the info header is biClrUsed, which is zeroed because the table is always stored
  // full.
  store_u32(first, 32, 0);
  first.insert(first.end(), kColours.begin(), kColours.end());
  // The two colours are padded to 256 entries of 4 bytes. With the header and rows, the first
  // picture takes 40 + 1024 + 8 = 1072 bytes.
  first.resize(40 + 1024, 0);
  first.insert(first.end(), kRows8.begin(), kRows8.end());
  Bytes second = slice(bmp(2, 2, 24, Bytes(), kRows24, 0), 14, 56);

  // The block is a count and one offset per picture: 12 for the first, and 12 + 1072 = 1084 for
  // the 24-bit one, whose 40 + 16 = 56 bytes end the block.
  Bytes want = u32s({2, 12, 12 + 1072});
  want.insert(want.end(), first.begin(), first.end());
  want.insert(want.end(), second.begin(), second.end());
  EXPECT_EQ(want, b.pictures);
}

TEST(LayoutBlock, ListingSummarisesIt) {
  LayoutBuild b;
  std::string text = describe_package(b.folder.output, b.listing);
  const char* lines[] = {
      "layout 600x440, button bar 48 px, 2 controls\n",
      "page 0: 0 controls, flags 0x50, side panel 164 px, picture 1\n",
      "page 3: 2 controls, flags 0xB00, banner 58 px, picture 2, 1 control\n",
      "page 6: 0 controls, flags 0x50, side panel 164 px, picture 1\n",
      "page pictures      flags 0x0001", ": 2 pictures\n",
      "picture 1 at 12: 3x2, 8 bits\n", "picture 2 at 1084: 2x2, 24 bits\n"};
  for (const char* line : lines) EXPECT_NE(std::string::npos, text.find(line)) << line << text;
}

TEST(LayoutBlock, TheInstallerFindsThePageRecords) {
  LayoutBuild b;
  SetupState s;
  init_setup_state(s);
  s.current_language = -1;
  s.screen_width = 1024;
  s.screen_height = 768;
  copy_path(s.source_path, b.folder.output.c_str());
  ASSERT_TRUE(load_package(s));
  const uint32_t offsets[kPageTableUsed] = {246, 0, 0, 302, 0, 0, 454};
  // Each page_records entry points into the loaded layout at its table offset, or is null where
  // the table holds 0.
  for (int p = 0; p < kPageTableUsed; ++p)
    EXPECT_EQ(offsets[p] ? s.layout + offsets[p] : nullptr, s.page_records[p]) << "page " << p;
  // The record's own offsets lead to its control records.
  const uint8_t* page3 = s.page_records[3];
  ASSERT_NE(nullptr, page3);
  // The u32s at +48 and +52 in a page record are the offsets of its page controls and its banner
  // controls. A control's id sits two bytes in.
  EXPECT_EQ(1000, get_u16(page3 + get_u32(page3 + 48) + 2));
  EXPECT_EQ(1046, get_u16(page3 + get_u32(page3 + 52) + 2));
  EXPECT_EQ(1045, get_u16(s.layout + get_u32(s.layout + kLayoutButtonBarControls) + 2));
  // The pictures block must reach the installer byte for byte.
  EXPECT_EQ(b.pictures, Bytes(s.page_pictures, s.page_pictures + s.page_pictures_size));
  // This releases what load_package allocated into the state.
  free_package(s);
}

TEST(LayoutErrors, NameTheField) {
  struct Case {
    const char* layout;  // members of "layout"
    const char* field;
    const char* message;
  } cases[] = {
      {R"("pages": [{"page": 0, "controls": [{"kind": "slider", "id": 1, "rect": [0, 0, 1, 1]}]}])",
       "layout.pages[0].controls[0].kind", "unknown value \"slider\" (known: static, edit"},
      {R"("pictures": ["none.bmp"])", "layout.pictures[0]", "cannot read \"none.bmp\""},
      {R"("pictures": [{"file": "cut.bmp"}])", "layout.pictures[0].file",
       "ends before its last pixel row"},
      {R"("pages": [{"page": 0, "side_panel": {"picture": "side"}}])",
       "layout.pages[0].side_panel.picture", "no picture \"side\""},
      {R"("button_bar_controls": [{"kind": "button", "id": 1, "rect": [0, 0, 1, 1], "style": ["WS_VISIBLE"]}])",
       "layout.button_bar_controls[0].style", "lacks WS_CHILD"},
      {R"("pages": [{"page": 0, "controls": [{"kind": 1, "id": 1, "rect": [0, 0, 65535, 1]}]}])",
       "layout.pages[0].controls[0].rect[2]", "write \"fill\""},
      {R"("pages": [{"page": 0, "controls": [{"kind": 1, "id": 1, "rect": [0, 0, 1]}]}])",
       "layout.pages[0].controls[0].rect", "expected [left, top, right, bottom]"},
      {R"("pages": [{"page": 0}, {"page": 0}])", "layout.pages[1].page", "page 0 twice"},
      {R"("pages": [{"page": 0, "like": 3}])", "layout.pages[0].like", "no page 3 earlier"},
      {R"("pages": [{"page": 3}])", "languages[0].pages[0]", "page 0 has no record"},
  };
  for (const Case& c : cases) {
    BuildFolder folder;
    Bytes good = bmp(3, 2, 8, kColours, kRows8, 0);
    // cut.bmp is a valid picture missing its final byte, so its last pixel row is incomplete.
    ASSERT_TRUE(write_file(folder.path("cut.bmp"), Bytes(good.begin(), good.end() - 1)));
    // Each case supplies members of "layout", and the language always lists page 0. The last case,
    // which has only a record for page 3, therefore fails on languages[0].pages[0].
    std::string json = std::string(R"({"layout": {)") + c.layout +
                       R"(}, "languages": [{"pages": [0]}]})";
    BuildError error;
    EXPECT_FALSE(folder.build(json, error)) << json;
    EXPECT_EQ(c.field, error.field) << json << "\n  " << error_text(error);
    EXPECT_NE(std::string::npos, error.message.find(c.message)) << error_text(error);
    // Every refused manifest must leave no installer file behind.
    EXPECT_FALSE(file_exists(folder.output)) << json;
  }
}

}  // namespace
