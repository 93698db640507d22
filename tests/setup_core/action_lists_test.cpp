// The package's INI, registry and file-edit lists read from hostile bytes,
// binary registry data, file edits on real files, and font names read from
// real and broken TrueType files.
#include <gtest/gtest.h>
#include <string.h>

#include "actions/action_lists.h"
#include "core/memory.h"
#include "core/package_format.h"
#include "package_fixture.h"

namespace {

// Appends the string's bytes and then a terminating zero, which is how every string in these lists
// is laid out.
void put_text(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}
// Writes the low byte first, so the value is stored little-endian like the list counts read back
// by start_list.
void put_u16(Bytes& b, uint16_t v) {
  b.push_back((uint8_t)v);
  b.push_back((uint8_t)(v >> 8));
}

// Spaces and commas between pairs are skipped ("1,,, 2 ,3"), but inside a pair any second
// character is taken ("A b"). An odd trailing digit becomes a low nibble: "abc" gives 0xAB, then
// 0x0C. A digit followed by a comma makes one byte ("1,2").
TEST(HexData, OneByteForEachDigitPair) {
  struct Case {
    const char* text;
    Bytes want;
  } cases[] = {
      {"01,02,ff", {0x01, 0x02, 0xFF}},
      {"0102", {0x01, 0x02}},
      {"1,2", {0x01, 0x02}},
      {"", {}},
      {"AbcD", {0xAB, 0xCD}},
      {"abc", {0xAB, 0x0C}},
      {"1,,, 2 ,3", {0x01, 0x02, 0x03}},
      {"g1", {0x01}},         // a non-digit counts as 0
      {"1g", {0x01}},         // a second character that is no digit is dropped
      {"A b", {0x0A, 0x0B}},  // the blank is taken as the second character
      {"zz", {0x00}},
      {",5", {0x05}},  // a leading comma is a digit 0 followed by 5
  };
  for (const Case& c : cases) {
    // Sixteen bytes is well above the longest expected result, which is three bytes.
    uint8_t out[16];
    uint32_t n = decode_hex_data(c.text, out);
    EXPECT_EQ(c.want, Bytes(out, out + n)) << c.text;
  }
}

// Leading blanks are skipped, one sign is taken, and digits are read until the first non-digit.
// The value wraps at 32 bits: "-7" gives 2^32 - 7 = 0xFFFFFFF9, and "4294967297" (2^32 + 1) gives
// 1.
TEST(Decimal, LeadingNumberOnly) {
  struct Case {
    const char* text;
    uint32_t want;
  } cases[] = {{"42", 42},  {"  -7", 0xFFFFFFF9u}, {"+5x", 5}, {"x5", 0},
               {"", 0},     {"\t12 3", 12},       {"4294967297", 1}};
  for (const Case& c : cases) EXPECT_EQ(c.want, parse_decimal(c.text)) << c.text;
}

TEST(Lists, UnscramblingIsItsOwnInverse) {
  // All-zero input shows the key stream directly: byte i becomes (i + key) & 0xFF. So with 0xFE,
  // b[0] is 0xFE, b[1] is 0xFF, and b[2] wraps to 0.
  Bytes b(300, 0);
  unscramble_list(b.data(), (uint32_t)b.size(), 0xFE);
  EXPECT_EQ(0xFE, b[0]);
  EXPECT_EQ(0xFF, b[1]);
  EXPECT_EQ(0x00, b[2]);
  EXPECT_EQ(0x00, b[258]);  // (258 + 0xFE) & 0xFF
  unscramble_list(b.data(), (uint32_t)b.size(), 0xFE);
  EXPECT_EQ(Bytes(300, 0), b);
  ListReader r;
  EXPECT_EQ(nullptr, open_list(b.data(), 0, 0x11, r));  // an empty list is not touched
  EXPECT_EQ(0u, r.left);
  // Each byte is XOR-ed with key + index (0x11, 0x12, 0x13). open_list unscrambles a copy, so the
  // first two bytes read back as the little-endian count 1. The third byte reads back as 7.
  Bytes list = {0x01 ^ 0x11, 0x00 ^ 0x12, 0x07 ^ 0x13};
  uint8_t* copy = open_list(list.data(), 3, 0x11, r);
  EXPECT_EQ(1u, r.left);
  EXPECT_EQ(7, copy[2]);
  EXPECT_EQ(0x07 ^ 0x13, list[2]);  // the package block stays as stored
  mem_free(copy);
  // The match ignores case. It fails when the text is shorter than the prefix or differs anywhere
  // in it.
  EXPECT_TRUE(starts_with(":HeX:01", ":hex:"));
  EXPECT_FALSE(starts_with(":he", ":hex:"));
  EXPECT_FALSE(starts_with("#Start Men", "#start menu#"));
}

// Each entry is a little-endian 32-bit root index, a flag byte, and then three zero-terminated
// strings: key, name and data. Two entries follow the 16-bit count, whatever count is passed in.
Bytes registry_list(uint16_t count) {
  Bytes b;
  put_u16(b, count);
  put_u32(b, 2);
  b.push_back(kRegNumber);
  put_text(b, "Software\\A");
  put_text(b, "Count");
  put_text(b, "12");
  put_u32(b, 7);
  b.push_back(0);
  put_text(b, "Software\\B");
  put_text(b, "");
  put_text(b, ":hex:01");
  return b;
}

// Counts only the entries that next_registry_entry accepts before it first returns false.
int count_registry(const Bytes& list) {
  ListReader r;
  start_list(r, list.data(), (uint32_t)list.size());
  RegistryEntry e;
  int n = 0;
  while (next_registry_entry(r, e)) n++;
  return n;
}

TEST(Lists, RegistryEntriesAndEveryTruncation) {
  Bytes list = registry_list(2);
  ListReader r;
  start_list(r, list.data(), (uint32_t)list.size());
  RegistryEntry e;
  ASSERT_TRUE(next_registry_entry(r, e));
  EXPECT_EQ(2u, e.root_index);
  EXPECT_EQ(kRegNumber, e.flags);
  EXPECT_STREQ("Software\\A", e.key);
  EXPECT_STREQ("Count", e.name);
  EXPECT_STREQ("12", e.data);
  ASSERT_TRUE(next_registry_entry(r, e));
  EXPECT_EQ(7u, e.root_index);
  EXPECT_STREQ("", e.name);
  EXPECT_STREQ(":hex:01", e.data);
  EXPECT_FALSE(next_registry_entry(r, e));

  // 2 count bytes + 4 root + 1 flags + 11 ("Software\A" plus zero) + 6 ("Count" plus zero) + 3
  // ("12" plus zero) = 27. This is the first length at which entry one is complete.
  size_t first_end = 2 + 4 + 1 + 11 + 6 + 3;
  for (size_t n = 0; n <= list.size(); ++n) {
    Bytes cut(list.begin(), list.begin() + n);  // its own allocation: ASan sees overreads
    // Cutting even the final zero of ":hex:01" (n = size - 1) drops the second entry. An
    // unterminated string is never accepted.
    int want = n == list.size() ? 2 : n >= first_end ? 1 : 0;
    EXPECT_EQ(want, count_registry(cut)) << n;
  }
  // Reading stops at the end of the bytes, so a count of 60000 still yields only the two entries
  // present.
  EXPECT_EQ(2, count_registry(registry_list(60000)));  // a count larger than the list
  // A zero count yields nothing, even though whole entries follow it.
  EXPECT_EQ(0, count_registry(registry_list(0)));
  EXPECT_EQ(1, count_registry(registry_list(1)));
}

TEST(Lists, IniEntriesAndFileEdits) {
  Bytes ini;
  put_u16(ini, 1);
  // An INI entry is a flag byte followed by four strings: file, section, key and value.
  ini.push_back(kIniOnlyIfAbsent);
  for (const char* t : {"#InstallDir#\\a.ini", "Main", "Key", "Value"}) put_text(ini, t);
  ListReader r;
  start_list(r, ini.data(), (uint32_t)ini.size());
  IniEntry i;
  ASSERT_TRUE(next_ini_entry(r, i));
  EXPECT_EQ(kIniOnlyIfAbsent, i.flags);
  EXPECT_STREQ("Main", i.section);
  EXPECT_STREQ("Value", i.value);
  EXPECT_FALSE(next_ini_entry(r, i));

  Bytes edits;
  // A file edit is three 32-bit words (offset, pattern length, and a third word the test does not
  // check) and a flag byte. Then come the file and text strings, and finally the pattern as raw
  // bytes of the given length, with no terminator.
  put_u16(edits, 2);
  put_u32(edits, kEditAfterPattern);
  put_u32(edits, 3);
  put_u32(edits, 0xDEADBEEF);
  edits.push_back(0);
  put_text(edits, "f.txt");
  put_text(edits, "new");
  edits.insert(edits.end(), {'k', '=', 0});  // a pattern may hold any byte
  size_t second = edits.size();
  put_u32(edits, 0);
  // Only 10 pattern bytes follow, so this entry is rejected. next_file_edit therefore returns
  // false although the count says 2.
  put_u32(edits, 1000);  // a pattern beyond the list
  put_u32(edits, 0);
  edits.push_back(0);
  put_text(edits, "g.txt");
  put_text(edits, "x");
  edits.insert(edits.end(), 10, 'p');
  start_list(r, edits.data(), (uint32_t)edits.size());
  FileEdit f;
  ASSERT_TRUE(next_file_edit(r, f));
  EXPECT_EQ(kEditAfterPattern, f.offset);
  EXPECT_EQ(0, memcmp(f.pattern, "k=\0", 3));
  EXPECT_STREQ("new", f.text);
  EXPECT_FALSE(next_file_edit(r, f));
  // Confirms the second entry's bytes really exist. Its rejection must then come from the pattern
  // length, not from an empty tail.
  EXPECT_LT(second, edits.size());
}

// A file of pseudo-random bytes, so a slice of it occurs once.
Bytes noise(size_t n) {
  // A linear congruential generator. Bits 16 to 23 of each state become one byte, so the same seed
  // always gives the same file.
  Bytes b(n);
  uint32_t x = 12345;
  for (uint8_t& c : b) {
    x = x * 1103515245u + 12345u;
    c = (uint8_t)(x >> 16);
  }
  return b;
}

class FileEditTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir(); }
  void TearDown() override { remove_tree(dir); }
  std::string dir;
};

TEST_F(FileEditTest, PatternSearchAcrossTheWindow) {
  const size_t kSize = 80000;
  Bytes data = noise(kSize);
  std::string path = join_path(dir, "big.bin");
  ASSERT_TRUE(write_file(path, data));
  struct Case {
    size_t at, length;
    bool found;
  } cases[] = {
      {0, 8, true},
      {16383, 8, true},          // last start of the first window's lower half
      {16384, 8, true},
      {32764, 8, true},          // across the first window's end
      {49148, 8, true},          // across the second window's end
      {kSize - 8, 8, true},      // the last possible start
      {3000, 20000, true},       // long, inside the first window
      {14000, 20000, false},     // longer than 16 KiB across a boundary
      {0, 32768, true},          // as long as the window
      {kSize - 20000, 20000, true},  // long, inside the last window
      {0, kSize, false},         // longer than the window: never found
  };
  FileHandle h = open_for_reading(path.c_str());
  ASSERT_TRUE(is_valid(h));
  for (const Case& c : cases) {
    uint32_t at = 0;
    bool found = find_pattern(h, data.data() + c.at, (uint32_t)c.length, &at);
    EXPECT_EQ(c.found, found) << c.at << "+" << c.length;
    if (found) {
      EXPECT_EQ(c.at, at);
    }
  }
  // One byte longer than the whole file, so no match can exist.
  Bytes longer = data;
  longer.push_back(1);
  uint32_t at;
  EXPECT_FALSE(find_pattern(h, longer.data(), (uint32_t)longer.size(), &at));
  // A zero-length pattern counts as not found rather than as a match at 0.
  EXPECT_FALSE(find_pattern(h, data.data(), 0, &at));
  uint8_t absent[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(find_pattern(h, absent, 8, &at));
  close_file(h);
}

// The cases show the rules. Writing at an offset overwrites bytes in place and may extend the
// file, but never shortens it. An offset past the end pads with zeros ("abc" at 5 gives
// "abc\0\0Z"). kEditAfterPattern writes just after the pattern's match, and a missing pattern
// leaves the file unchanged. With kEditAppend | kEditNewLine, "\r\n" is added before the text
// after "abc", but not after a file ending in '\r' or '\n', nor after a one-byte file. An absent
// file is created only when appending.
TEST_F(FileEditTest, EditsNeverCutAFile) {
  struct Case {
    const char* before;  // null: no file
    uint32_t offset;
    uint8_t flags;
    const char* pattern;
    const char* text;
    const char* after;  // null: no file
    // Needed because several expected contents hold zero bytes, which strlen would stop at.
    size_t after_size;
  } cases[] = {
      {"abcdef", 2, 0, "", "XY", "abXYef", 6},
      {"abcdef", 0, 0, "", "X", "Xbcdef", 6},
      {"abc", 2, 0, "", "XYZ", "abXYZ", 5},
      {"abc", 5, 0, "", "Z", "abc\0\0Z", 6},
      {"key=old;", kEditAfterPattern, 0, "key=", "new", "key=new;", 8},
      {"key=old;", kEditAfterPattern, 0, "nokey", "new", "key=old;", 8},
      {"ab", kEditAfterPattern, 0, "abc", "new", "ab", 2},  // pattern longer than the file
      {"abc", 0, kEditAppend | kEditNewLine, "", "TEXT", "abc\r\nTEXT", 9},
      {"abc\r\n", 0, kEditAppend | kEditNewLine, "", "T", "abc\r\nT", 6},
      {"ab\n\r", 0, kEditAppend | kEditNewLine, "", "T", "ab\n\rT", 5},
      {"abc", 0, kEditAppend, "", "T", "abcT", 4},
      {"a", 0, kEditAppend | kEditNewLine, "", "T", "aT", 2},
      {nullptr, 0, kEditAppend | kEditNewLine, "", "new", "new", 3},
      {nullptr, 0, 0, "", "new", nullptr, 0},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string path = join_path(dir, "edit" + std::to_string(i++) + ".txt");
    if (c.before) write_file(path, text_bytes(c.before));
    FileEdit edit = {c.offset, (uint32_t)strlen(c.pattern), c.flags, "", c.text,
                     (const uint8_t*)c.pattern};
    // The path and the text are passed separately, so edit_file's result here depends only on the
    // offset, flags and pattern in the struct.
    edit_file(path.c_str(), edit, c.text, (uint32_t)strlen(c.text));
    if (!c.after) {
      EXPECT_FALSE(file_exists(path)) << i;
      continue;
    }
    EXPECT_EQ(Bytes(c.after, c.after + c.after_size), read_file(path)) << i;
  }
}

TEST_F(FileEditTest, ScrambledListThroughTheState) {
  std::string kept = join_path(dir, "kept.txt"), made = join_path(dir, "made.txt"),
              empty = join_path(dir, "empty.txt");
  write_file(kept, text_bytes("name=;"));
  Bytes list;
  // The list uses the same layout as the hand-built edits above. Since unscrambling is its own
  // inverse, calling it on plain bytes scrambles them the way apply_file_edits expects to find
  // them.
  put_u16(list, 3);
  struct Edit {
    uint32_t offset;
    uint8_t flags;
    std::string file, text, pattern;
  } edits[] = {{kEditAfterPattern, 0, kept, "#NoSuchName#x", "name="},
               {0, kEditAppend | kEditNewLine, made, "line", ""},
               {0, kEditAppend, empty, "#NoSuchName#", ""}};  // expands to nothing
  for (const Edit& e : edits) {
    put_u32(list, e.offset);
    put_u32(list, (uint32_t)e.pattern.size());
    put_u32(list, 0);
    list.push_back(e.flags);
    put_text(list, e.file);
    put_text(list, e.text);
    list.insert(list.end(), e.pattern.begin(), e.pattern.end());
  }
  unscramble_list(list.data(), (uint32_t)list.size(), kFileEditListKey);
  SetupState state;
  init_setup_state(state);
  state.current_language = 0;
  // apply_file_edits takes the list for current_language, which is slot 0 here.
  state.file_edits[0] = list.data();
  state.file_edits_size[0] = (uint32_t)list.size();
  apply_file_edits(state);
  EXPECT_EQ(text_bytes("name=x"), read_file(kept));
  EXPECT_EQ(text_bytes("line"), read_file(made));
  // Text that expands to nothing must not create the file at all.
  EXPECT_FALSE(file_exists(empty));
}

// A TrueType file with one table, "name", holding `records` (platform,
// name id, text); strings follow the records.
struct NameRecord {
  // A nonzero override replaces the computed length or string offset. This lets a case point a
  // record outside the file.
  uint16_t platform, name_id;
  std::string text;
  uint16_t language = 0, length_override = 0, offset_override = 0;
};
void put_be16(Bytes& b, uint32_t v) {
  b.push_back((uint8_t)(v >> 8));
  b.push_back((uint8_t)v);
}
void put_be32(Bytes& b, uint32_t v) {
  put_be16(b, v >> 16);
  put_be16(b, v);
}
// Writes a 12-byte header and one 16-byte table record. That is why an offset of 28 lands just
// after them. The name table follows: format, count, string-area offset, then 12-byte records.
// When `tables` is above 1, only one table record is still written.
Bytes font_file(const std::vector<NameRecord>& records, uint16_t tables = 1,
                uint32_t table_offset = 28, uint16_t count_override = 0) {
  Bytes b;
  put_be32(b, 0x00010000);
  put_be16(b, tables);
  put_be16(b, 0);
  put_be16(b, 0);
  put_be16(b, 0);
  b.insert(b.end(), {'n', 'a', 'm', 'e'});
  put_be32(b, 0);
  put_be32(b, table_offset);
  put_be32(b, 0);
  put_be16(b, 0);
  put_be16(b, count_override ? count_override : (uint16_t)records.size());
  // The string area starts after the 6-byte table header and all 12-byte records. Each record's
  // offset is measured from there.
  put_be16(b, (uint16_t)(6 + 12 * records.size()));
  std::string strings;
  for (const NameRecord& r : records) {
    put_be16(b, r.platform);
    put_be16(b, r.platform == 3 ? 1 : 0);  // Windows: Unicode BMP
    put_be16(b, r.language);
    put_be16(b, r.name_id);
    put_be16(b, r.length_override ? r.length_override : (uint16_t)r.text.size());
    put_be16(b, r.offset_override ? r.offset_override : (uint16_t)strings.size());
    strings += r.text;
  }
  b.insert(b.end(), strings.begin(), strings.end());
  return b;
}

// The cases show the choice of name. A Macintosh (platform 1) name id 4 is preferred, and of
// several such records the last wins. A Windows one is used only when no Macintosh name exists,
// and among those, language 0x409 is picked. Name id 1 alone gives an empty name. A 600-character
// name comes back cut to kFontNameSize - 12 characters. Every out-of-range offset or count gives
// an empty name, except that a record count larger than the bytes still returns the record that is
// present.
TEST_F(FileEditTest, FontNames) {
  std::string long_name(600, 'L');
  struct Case {
    const char* what;
    Bytes file;
    std::string want;
  } cases[] = {
      {"mac full name", font_file({{3, 4, "WINDOWS"}, {1, 4, "Mac Name"}}), "Mac Name"},
      {"last match wins", font_file({{1, 4, "First"}, {1, 1, "Family"}, {1, 4, "Second"}}),
       "Second"},
      // Without a Macintosh name the Windows one (UTF-16, big-endian); US
      // English among several.
      {"windows full name", font_file({{3, 4, std::string("\0W\0i\0n", 6)}, {1, 1, "Family"}}),
       "Win"},
      {"windows, US English", font_file({{3, 4, std::string("\0D", 2), 0x407},
                                         {3, 4, std::string("\0E", 2), 0x409},
                                         {3, 4, std::string("\0F", 2), 0x40C}}),
       "E"},
      {"no full name", font_file({{3, 1, std::string("\0W", 2)}, {1, 1, "Family"}}), ""},
      {"cut to fit", font_file({{1, 4, long_name}}), std::string(kFontNameSize - 12, 'L')},
      {"string beyond the file", font_file({{1, 4, "x", 0, 40000}}), ""},
      {"offset beyond the file", font_file({{1, 4, "x", 0, 0, 60000}}), ""},
      {"table beyond the file", font_file({{1, 4, "x"}}, 1, 0x7FFFFFF0), ""},
      {"table offset wraps", font_file({{1, 4, "x"}}, 1, 0xFFFFFFFF), ""},
      {"more records than bytes", font_file({{1, 4, "Name"}}, 1, 28, 65535), "Name"},
      {"no tables", font_file({{1, 4, "x"}}, 0), ""},
      {"more tables than bytes", font_file({}, 65535), ""},
      {"truncated header", Bytes{0, 1, 0}, ""},
      {"empty file", Bytes{}, ""},
  };
  for (const Case& c : cases) {
    std::string path = join_path(dir, "font.ttf");
    write_file(path, c.file);
    char name[kFontNameSize];
    // Filling the buffer with 'z' makes a missing terminator or an unwritten buffer show up as a
    // mismatch.
    memset(name, 'z', sizeof(name));
    read_font_name(path.c_str(), name);
    EXPECT_EQ(c.want, std::string(name)) << c.what;
  }
  char name[kFontNameSize];
  read_font_name(join_path(dir, "missing.ttf").c_str(), name);
  EXPECT_STREQ("", name);
}

TEST(FontNames, RealFonts) {
#ifdef _WIN32
  // Under _WIN32 the same font files are reached through drive Z:.
  const char* dejavu = "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf";
  const char* noto = "Z:\\usr\\share\\fonts\\truetype\\noto\\NotoMono-Regular.ttf";
#else
  const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const char* noto = "/usr/share/fonts/truetype/noto/NotoMono-Regular.ttf";
#endif
  char name[kFontNameSize];
  read_font_name(dejavu, name);
  EXPECT_STREQ("DejaVu Sans", name);
  // Noto Mono is asserted to exist so that a missing font fails clearly here. Otherwise it would
  // look like a wrong name from the UTF-16 path that this font exercises.
  ASSERT_TRUE(file_exists(noto)) << noto;  // Windows names only
  read_font_name(noto, name);
  EXPECT_STREQ("Noto Mono", name);
}

}  // namespace
