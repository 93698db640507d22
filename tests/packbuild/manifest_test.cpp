// Manifest reading: errors name the field at fault and leave no output;
// texts become Windows-1252; pictures must be what the installer can read.
#include <gtest/gtest.h>

#include "ansi_text.h"
#include "bitmap.h"
#include "builder_fixture.h"
#include "core/package_format.h"
#include "package_writer.h"

namespace {

// Wraps top-level fields in a manifest that already declares two languages, so each case below
// spells out only the field under test. An empty `rest` gives just the languages; otherwise a
// comma joins them. For example, with_languages(R"("colour": 1)") gives {"languages": [{...E...},
// {...D...}], "colour": 1}. The two languages are what let "uninstall_mode.language" accept 0 and
// 1 but refuse 2.
std::string with_languages(const std::string& rest) {
  return R"({"languages": [{"version_name": "E"}, {"version_name": "D"}])" +
         (rest.empty() ? "" : ", " + rest) + "}";
}

// Each case is a manifest the builder must refuse, the dotted path of the field it must blame, and
// a fragment of its message. The message is matched as a substring, so its wording can grow
// without breaking the case.
TEST(ManifestErrors, NameTheFieldAndLeaveNoOutput) {
  struct Case {
    std::string json;
    // Empty when the fault lies in the JSON text or its overall shape rather than in one field, as
    // for "{" and "[]".
    const char* field;
    const char* message;  // a part of the message
  } cases[] = {
      {"{", "", "not valid JSON: line 1, column 2"},
      {"[]", "", "expected an object"},
      {"{}", "languages", "1 to 16"},
      {R"({"languages": []})", "languages", "1 to 16"},
      {R"({"languages": [{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}]})", "languages",
       "1 to 16"},
      {with_languages(R"("colour": 1)"), "colour", "unknown field"},
      {with_languages(R"("$schema": 1)"), "$schema", "expected a string"},
      {with_languages(R"("storage": "lzma")"), "storage", "unknown value \"lzma\""},
      {with_languages(R"("install_for": "everyone")"), "install_for", "known: machine, user"},
      {R"({"languages": [{}, {"strings": {"group7": [null, null, null, 4]}}]})",
       "languages[1].strings.group7[3]", "expected a string"},
      {R"({"languages": [{"strings": {"group13": []}}]})", "languages[0].strings.group13",
       "unknown field"},
      {R"({"languages": [{"strings": {"group01": []}}]})", "languages[0].strings.group01",
       "unknown field"},
      {R"({"languages": [{"strings": {"group0": "x"}}]})", "languages[0].strings.group0",
       "expected an array"},
      {R"({"languages": [{"product_name": "日本"}]})", "languages[0].product_name", "U+65E5"},
      {R"({"languages": [{"version_name": "a\u0000b"}]})", "languages[0].version_name", "NUL"},
      {R"({"languages": [{"flags": ["folder_changable"]}]})", "languages[0].flags[0]",
       "unknown value"},
      {R"({"languages": [{"flags": 65536}]})", "languages[0].flags", "from 0 to 65535"},
      {R"({"languages": [{"pages": [0, 13]}]})", "languages[0].pages[1]", "from 0 to 12"},
      {R"({"languages": [{"pages": [0,1,2,3,4,5,6,0,1,2,3,4,5,6,0]}]})", "languages[0].pages",
       "more than 14 pages"},
      {R"({"languages": [{"folder_registry": {"root": 7, "key": "K"}}]})",
       "languages[0].folder_registry.root", "0 to 4, or 20"},
      {R"({"languages": [{"folder_registry": {"root": "HKLM"}}]})",
       "languages[0].folder_registry.key", "missing"},
      {R"({"languages": [{"folder_registry": {"key": "K"}}]})",
       "languages[0].folder_registry.root", "missing"},
      {R"({"languages": [{"folder_ini": {"file": "a.ini", "key": "k"}}]})",
       "languages[0].folder_ini.section", "missing"},
      {R"({"languages": [{"blocks": [{"tag": 5182, "hex": ""}]}]})", "languages[0].blocks[0].tag",
       "cannot be a raw block"},
      {with_languages(R"("blocks": [{"tag": 32639, "hex": ""}])"), "blocks[0].tag",
       "cannot be a raw block"},
      {with_languages(R"("blocks": [{"tag": 5179, "hex": "FFFF0000"}])"), "blocks[0].tag",
       "cannot be a raw block"},
      {with_languages(R"("blocks": [{"tag": 21320, "hex": ""}])"), "blocks[0].tag",
       "cannot be a raw block"},
      {with_languages(R"("blocks": [{"tag": 5178, "hex": "00000000"}])"), "blocks[0].tag",
       "per-language"},
      {with_languages(R"("blocks": [{"tag": 65536, "hex": ""}])"), "blocks[0].tag", "from 0 to 65535"},
      {with_languages(R"("blocks": [{"tag": 6000, "hex": "ABC"}])"), "blocks[0].hex", "even"},
      {with_languages(R"("blocks": [{"tag": 6000, "hex": "GG"}])"), "blocks[0].hex", "hex"},
      {with_languages(R"("blocks": [{"tag": 6000}])"), "blocks[0]", "missing \"file\" or \"hex\""},
      {with_languages(R"("blocks": [{"tag": 6000, "file": "none.bin"}])"), "blocks[0].file",
       "cannot read"},
      {with_languages(R"("uninstall_mode": {"language": 2})"), "uninstall_mode.language",
       "from 0 to 1"},
      {with_languages(R"("uninstall_mode": {"forced_page": 14})"), "uninstall_mode.forced_page",
       "from 0 to 12"},
      {with_languages(R"("layout": {"colour1": "#12345"})"), "layout.colour1", "#RRGGBB"},
      {with_languages(R"("layout": {"installed_key": {"root": "HKLM"}})"),
       "layout.installed_key.key", "missing"},
      {with_languages(R"("layout": {"installed_key": {"root": "HKEY_LM", "key": "K"}})"),
       "layout.installed_key.root", "unknown value"},
      {with_languages(R"("layout": {"font": {"face": "An extremely long font face name here"}})"),
       "layout.font.face", "31 bytes"},
      {with_languages(R"("backgrounds": [{"width": 800, "height": 600}])"),
       "backgrounds[0].picture", "missing"},
      {with_languages(R"("backgrounds": [{"width": -1, "height": 600, "picture": "x.bmp"}])"),
       "backgrounds[0].width", "from 0"},
      {with_languages(R"("data": {"payload": "none.bin"})"), "data.payload", "cannot read"},
      {with_languages(R"("data": {"disk_size": 4})"), "data.disk_size", "from 5"},
      {with_languages(R"("data": {"disk_size": 1500})"), "data.disk_size", "cannot hold"},
  };
  // BuildFolder and BuildError are made anew for each case, so the field and message checked below
  // are the ones this manifest produced.
  for (const Case& c : cases) {
    BuildFolder folder;
    BuildError error;
    // The manifest is streamed into every failure message, so a failing case is identified by its
    // JSON.
    EXPECT_FALSE(folder.build(c.json, error)) << c.json;
    // The field is compared whole, so a path such as languages[1].strings.group7[3] must match
    // down to the index. error_text(error) adds the builder's full wording to any failure.
    EXPECT_EQ(c.field, error.field) << c.json << "\n  " << error_text(error);
    // find returns npos when the fragment is absent, so this passes only if c.message occurs
    // somewhere in the message. An empty fragment would match any message.
    EXPECT_NE(std::string::npos, error.message.find(c.message))
        << c.json << "\n  " << error_text(error);
    // A refused build must leave nothing behind: not the output, not the output name with
    // ".partial" appended, and not the file disk_file_name gives for disk 1.
    EXPECT_FALSE(file_exists(folder.output)) << c.json;
    EXPECT_FALSE(file_exists(folder.output + ".partial")) << c.json;
    EXPECT_FALSE(file_exists(disk_file_name(folder.output, 1))) << c.json;
  }
}

// Puts each fixture picture into a manifest with one background. An empty message marks a picture
// the builder must accept; any other message is part of the error it must report for
// backgrounds[0].picture.
TEST(ManifestErrors, PicturesTheInstallerCannotRead) {
  struct Case {
    const char* file;
    const char* message;  // empty: accepted
  } cases[] = {
      {"rgb24.bmp", ""},
      {"palette.bmp", ""},
      {"v5.bmp", "BITMAPINFOHEADER"},
      {"picture.png", "not a .bmp file"},
      {"truncated.bmp", "ends before its last pixel row"},
  };
  for (const Case& c : cases) {
    BuildFolder folder;
    BuildError error;
    // picture(c.file) is spliced into the JSON as the picture value. Width and height are 1
    // because only the picture is under test.
    std::string json = with_languages(R"("backgrounds": [{"width": 1, "height": 1, "picture": ")" +
                                      picture(c.file) + R"("}])");
    bool built = folder.build(json, error);
    // c.message[0] == 0 holds only for an empty message, so the build must succeed exactly for the
    // accepted fixtures. On an unexpected refusal, the error text explains why.
    EXPECT_EQ(c.message[0] == 0, built) << c.file << ": " << error_text(error);
    // Field and message are checked only on refusal, because a successful build gives no error to
    // inspect.
    if (!built) {
      EXPECT_EQ("backgrounds[0].picture", error.field);
      EXPECT_NE(std::string::npos, error.message.find(c.message)) << error.message;
    }
  }
}

// Starts from rgb24.bmp and overwrites one little-endian header field per case, so each refusal
// comes from that field alone. The offsets follow the BMP headers: 10 is the pixel-data offset, 22
// the height, 28 the bit count, 30 the compression and 46 the colours used. check_bitmap_file is
// called directly, with no build.
TEST(ManifestErrors, BitmapShapes) {
  // A good picture, spoiled one field at a time.
  Bytes good = fixture("rgb24.bmp");
  // The fixture must be larger than the 14-byte file header plus the 40-byte BITMAPINFOHEADER. The
  // widest write below covers bytes 46 to 49, which lies inside those 54 bytes.
  ASSERT_GT(good.size(), 54u);
  struct Case {
    const char* name;
    size_t at;
    uint32_t value;
    int width;  // bytes written at `at`
    bool accepted;
  } cases[] = {
      {"unchanged", 0, 'B', 1, true},
      {"pixels after a gap", 10, 58, 4, false},
      {"bit fields", 30, 3, 4, false},
      {"colour table in 24-bit", 46, 2, 4, false},
      {"bit depth 2", 28, 2, 2, false},
      {"zero height", 22, 0, 4, false},
  };
  for (const Case& c : cases) {
    // Each case works on its own copy of `good`, so spoiled fields never accumulate from one case
    // to the next.
    Bytes f = good;
    // Stores `value` low byte first over c.width bytes. For example, {"pixels after a gap", 10,
    // 58, 4} writes 58, 0, 0, 0 into bytes 10 to 13. The "unchanged" case rewrites byte 0 with
    // 'B', the first byte of the "BM" signature, so the file stays as it was.
    for (int i = 0; i < c.width; ++i) f[c.at + i] = (uint8_t)(c.value >> (8 * i));
    std::string problem;
    // `problem` is printed only to explain a failing expectation.
    EXPECT_EQ(c.accepted, check_bitmap_file(f, problem)) << c.name << ": " << problem;
  }
}

TEST(Definitions, Expanded) {
  // REF's value holds ${V}, to show that an inserted value is not expanded again. E is empty, to
  // show that an empty substitution leaves nothing.
  const Definitions definitions = {
      {"V", "2.1"}, {"NAME", "Lumen"}, {"QUOTE", "say \"hi\" \\ now"}, {"REF", "${V}"}, {"E", ""}};
  struct Case {
    const char* text;
    const char* expanded;  // null: refused
    const char* problem;   // a part of the problem
  } cases[] = {
      {"plain $ text {V} $V", "plain $ text {V} $V", ""},
      {"${V}", "2.1", ""},
      {"${NAME} ${V}${V}", "Lumen 2.12.1", ""},
      {"[${E}]", "[]", ""},
      {"${QUOTE}", "say \"hi\" \\ now", ""},
      {"${REF}", "${V}", ""},  // a value is not expanded again
      {"$${V}", "${V}", ""},
      {"$$${V}", "$${V}", ""},  // "$" and then "$${"
      {"a $$ b", "a $$ b", ""},
      {"${v}", nullptr, "undefined ${v}; define it with -D v=VALUE"},
      {"${W}", nullptr, "undefined ${W}"},
      {"${", nullptr, "write \"$${\" for a literal \"${\""},
      {"${V", nullptr, "starts no ${NAME}"},
      {"${}", nullptr, "starts no ${NAME}"},
      {"${1V}", nullptr, "starts no ${NAME}"},
      {"${V W}", nullptr, "starts no ${NAME}"},
  };
  for (const Case& c : cases) {
    std::string out, problem;
    // A "$" not followed by "{" is kept as it is, and "$$" before "{" gives a literal "${". So "a
    // $$ b" is unchanged and "$${V}" becomes "${V}". Names are case-sensitive: ${v} is undefined
    // even though V is defined, and the problem suggests -D with that exact name.
    bool expanded = expand_definitions(c.text, definitions, out, problem);
    // The call must succeed exactly when an expected text is given. `out` is compared only in that
    // case, and `problem` only otherwise.
    EXPECT_EQ(c.expanded != nullptr, expanded) << c.text << ": " << problem;
    if (c.expanded) EXPECT_EQ(c.expanded, out) << c.text;
    else EXPECT_NE(std::string::npos, problem.find(c.problem)) << c.text << ": " << problem;
  }
}

// add_definition splits NAME=VALUE at the first "=". The value keeps any later "=" and its
// surrounding spaces, as "V=a=b" and "V= spaced " show. The refused cases cover a missing "=", an
// empty name, a leading digit, a hyphen and a space in the name.
TEST(Definitions, FromTheCommandLine) {
  struct Case {
    const char* text;
    const char* name;   // null: refused
    const char* value;
  } cases[] = {
      {"V=2.1", "V", "2.1"},         {"_x9=", "_x9", ""},         {"V=a=b", "V", "a=b"},
      {"V= spaced ", "V", " spaced "}, {"V", nullptr, ""},        {"=1", nullptr, ""},
      {"9V=1", nullptr, ""},         {"V-W=1", nullptr, ""},      {"V W=1", nullptr, ""},
  };
  for (const Case& c : cases) {
    // Every case starts with V already defined as "old". Accepted "V=..." cases therefore show
    // that a redefinition replaces the old value, and refused cases must leave the map exactly as
    // it was.
    Definitions definitions = {{"V", "old"}};
    EXPECT_EQ(c.name != nullptr, add_definition(c.text, definitions)) << c.text;
    if (c.name) EXPECT_EQ(c.value, definitions[c.name]) << c.text;
    else EXPECT_EQ((Definitions{{"V", "old"}}), definitions) << c.text;
  }
}

// In every string value, wherever it is, and never in keys; a value that
// holds JSON's own characters stays one string.
TEST(Definitions, ReplacedInStringValues) {
  BuildFolder folder;
  // The file is named as "v${VERSION}.txt" must expand, so the build can find its source only if
  // source paths are expanded. Its 7-byte content is the file size checked below.
  ASSERT_TRUE(write_file(folder.path("v2.1.txt"), text_bytes("payload")));
  // PRODUCT holds a quote, a backslash and ${VERSION}. The product name must come out with all
  // three unchanged, which shows the value goes into the parsed string rather than into the JSON
  // text, and is not expanded a second time.
  folder.definitions = {{"VERSION", "2.1"}, {"PRODUCT", "Lumen \"Atlas\" \\ ${VERSION}"},
                        {"FLAG", "only_if_absent"}};
  PackageListing listing = folder.build_and_read(R"({"languages": [{
      "product_name": "${PRODUCT}", "version_name": "v${VERSION} $${VERSION}",
      "strings": {"group0": ["a", "${VERSION}"]},
      "files": [{"path": "dir\\${VERSION}.txt", "source": "v${VERSION}.txt"}]}]})");
  // blocks_of gathers every block with the tag. A single language gives one language record and
  // one file list.
  auto languages = blocks_of(listing, kTagLanguage);
  auto lists = blocks_of(listing, kTagFileList);
  ASSERT_EQ(1u, languages.size());
  ASSERT_EQ(1u, lists.size());
  const Bytes& record = languages[0]->content;
  // The record stores offsets: u32_at reads the offset kept at kLangProductName, and text_at reads
  // the text found there.
  EXPECT_EQ("Lumen \"Atlas\" \\ ${VERSION}", text_at(record, u32_at(record, kLangProductName)));
  // "v${VERSION} $${VERSION}" gives "v2.1 ${VERSION}": the first reference is expanded and the
  // escaped one becomes literal text.
  EXPECT_EQ("v2.1 ${VERSION}", text_at(record, u32_at(record, kLangVersionName)));
  // Group0's second entry, written as "${VERSION}" in the manifest.
  EXPECT_EQ("2.1", string_entry(record, 0, 1));
  ASSERT_EQ(1u, lists[0]->files.size());
  // The JSON "dir\\${VERSION}.txt" is dir\${VERSION}.txt once parsed, so the reference is expanded
  // inside the file's path as well.
  EXPECT_EQ("dir\\2.1.txt", lists[0]->files[0].path);
  // 7 is the length of "payload", the file that the expanded source name pointed to.
  EXPECT_EQ(7u, lists[0]->files[0].size);

  // Expansion failures carry the path of the string holding the reference, just like other
  // manifest errors.
  struct Case {
    const char* json;
    const char* field;
    const char* message;
  } errors[] = {
      {R"({"languages": [{"files": [{"path": "a", "source": "${DIR}/a.txt"}]}]})",
       "languages[0].files[0].source", "undefined ${DIR}"},
      {R"({"languages": [{"strings": {"group0": ["a", "${VERSION"]}}]})",
       "languages[0].strings.group0[1]", "starts no ${NAME}"},
      {R"({"${FLAG}": 1, "languages": [{}]})", "${FLAG}", "unknown field"},
      {R"({"languages": [{"flags": ["${FLAG}"]}]})", "languages[0].flags[0]",
       "unknown value \"only_if_absent\""},
  };
  // The folder is shared by these cases; only the error is new for each one.
  for (const Case& c : errors) {
    BuildError error;
    EXPECT_FALSE(folder.build(c.json, error)) << c.json;
    // Keys are never expanded, so the "${FLAG}" key is refused under its own spelling. The same
    // reference in a flags value does become only_if_absent, and is then refused as an unknown
    // flag.
    EXPECT_EQ(c.field, error.field) << c.json << "\n  " << error_text(error);
    EXPECT_NE(std::string::npos, error.message.find(c.message)) << error_text(error);
  }
}

// utf8_to_ansi converts to Windows-1252 and refuses characters the code page lacks, as well as
// malformed UTF-8. U+0080 is refused even though it is a single byte in Latin-1. "\xC3" is a lead
// byte with nothing after it, and 0xFF never occurs in UTF-8.
TEST(AnsiText, Utf8ToWindows1252) {
  struct Case {
    const char* utf8;
    bool ok;
    const char* ansi;
  } cases[] = {
      {"plain", true, "plain"},
      {"caf\xC3\xA9", true, "caf\xE9"},
      {"\xE2\x82\xAC 5", true, "\x80 5"},        // euro sign
      {"\xE2\x80\x9Cq\xE2\x80\x9D", true, "\x93q\x94"},
      {"\xC2\x80", false, ""},                   // U+0080 is not in the code page
      {"\xE3\x81\x82", false, ""},               // U+3042
      {"\xC3", false, ""},                       // cut short
      {"\xFF", false, ""},
  };
  for (const Case& c : cases) {
    std::string ansi, bad;
    EXPECT_EQ(c.ok, utf8_to_ansi(c.utf8, ansi, bad)) << c.utf8;
    // Output is compared only on success. ansi_to_utf8 must then give back the exact input, so
    // every accepted character maps both ways.
    if (c.ok) {
      EXPECT_EQ(c.ansi, ansi);
      EXPECT_EQ(c.utf8, ansi_to_utf8(ansi));
    }
  }
}

}  // namespace
