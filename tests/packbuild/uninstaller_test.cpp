// packbuild's own uninstaller, taken from beside the stub or from
// --uninstaller and checked against the stub's architecture, and the
// uninstall key list packbuild writes when the manifest gives none.
#include <gtest/gtest.h>

#include <string.h>

#include <utility>

#include "builder_fixture.h"
#include "core/file_record.h"
#include "core/package_format.h"
#include "package_writer.h"

namespace {

// The pair compares root and path byte for byte, so EXPECT_EQ on vectors of Key checks the order,
// the case and the exact length of every path.
typedef std::pair<uint32_t, std::string> Key;  // predefined root value, path
// Root values as they stand in each entry's u32 root field; the cases compare them with what
// read_key_list decodes.
const uint32_t kHKCR = 0x80000000u, kHKCU = 0x80000001u, kHKLM = 0x80000002u;
// The branch ends in a backslash, so appending a product name gives the entry key with no
// separator added, e.g. the branch followed directly by "Lumen Atlas".
const std::string kUninstallBranch = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// A file record marked as the uninstaller with inline content; the "no uninstaller" case swaps in
// a plain file to show that no key list is written then.
const char* kUninstaller = R"({"path": "uninst.exe", "uninstaller": true, "hex": "4D5A"})";

// Block 5189 as the uninstaller reads it: one block of tag 4663, flags 0,
// u32 count, then per key u32 root, u16 length, path. False when the
// bytes are not exactly that.
bool read_key_list(const Bytes& c, std::vector<Key>& keys) {
  // Worked size: the head is 12 bytes and the length field counts all bytes after the first 8, so
  // one key with path "ab" makes 12 + 6 + 2 = 20 bytes and a length field of 12.
  if (c.size() < 12 || get_u16(&c[0]) != 4663 || get_u16(&c[2]) != 0 ||
      get_u32(&c[4]) != c.size() - 8)
    return false;
  size_t at = 12;
  // The count comes from the block itself; a count larger than the bytes can hold ends in the
  // bounds check below rather than a read past the end.
  for (uint32_t i = 0, count = get_u32(&c[8]); i < count; ++i) {
    // Both the 6-byte entry head and the path length it announces must fit; on failure keys may
    // already hold the entries read so far.
    if (at + 6 > c.size() || at + 6 + get_u16(&c[at + 4]) > c.size()) return false;
    // The path is taken as raw bytes of the stated length with no terminator expected, so a stray
    // NUL would stay in the string and fail the comparison.
    keys.push_back({get_u32(&c[at]), std::string((const char*)&c[at + 6], get_u16(&c[at + 4]))});
    at += 6 + get_u16(&c[at + 4]);
  }
  // Bytes left after the counted entries make the block invalid, so the list must end exactly with
  // its last key.
  return at == c.size();
}

// One build per case; the results checked are the presence of the key block, its decoded keys and
// the notes packbuild reports.
struct KeyCase {
  const char* name;
  const char* language;  // fields of languages[0] besides "files"
  // Items of the "files" array, pasted between its brackets.
  const char* files;
  // Whether the package must hold exactly one key block; false means none at all.
  bool has_list;
  std::vector<Key> keys;
  std::vector<std::string> notes;  // how each note begins, in order
};

// Each note for a kept key must go on with this text right after its expected start; anything
// after that is not compared.
const char* kKept = R"( is kept at uninstall; list it under "uninstall_keys" to remove it)";

TEST(UninstallKeys, WrittenForALanguageWithAnUninstaller) {
  const std::string entry = kUninstallBranch + "Lumen Atlas";
  // Expectations traced: keys merge regardless of case, a subkey folds into its parent (Tool\Sub
  // under Tool), and the expected list shows root 4 giving the same key as HKLM; a delete entry
  // adds nothing; shared or system places, and malformed keys with doubled or trailing
  // backslashes, are not listed but noted. A product name of "\" would name the whole branch, so
  // there is no list. Given uninstall_keys replace everything derived, and even an empty given
  // list still writes a block.
  const KeyCase cases[] = {
      {"entry per user", R"("flags": ["write_uninstall_entry"], "product_name": "Lumen Atlas")",
       kUninstaller, true, {{kHKCU, entry}}, {}},
      {"entry per machine, with an own key",
       R"("flags": ["write_uninstall_entry", "uninstall_per_machine"], "product_name": "Lumen Atlas",
          "registry_entries": [{"root": "HKCU", "key": "Software\\Maker\\Lumen", "name": "a"}])",
       kUninstaller, true, {{kHKLM, entry}, {kHKCU, "Software\\Maker\\Lumen"}}, {}},
      {"no entry without its flag", R"("product_name": "Lumen Atlas")", kUninstaller, false, {}, {}},
      {"no entry without a product name",
       R"("flags": ["write_uninstall_entry"], "product_name": "")", kUninstaller, false, {}, {}},
      {"a product name of backslashes names every program's entry",
       R"("flags": ["write_uninstall_entry"], "product_name": "\\")", kUninstaller, false, {},
       {"languages[0].product_name: HKCU\\" + kUninstallBranch + "\\"}},
      {"values of the entry go with it, on its own root only",
       R"("flags": ["write_uninstall_entry"], "product_name": "Lumen Atlas", "registry_entries": [
          {"root": "HKCU", "key": "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumen Atlas",
           "name": "DisplayIcon"},
          {"root": "HKLM", "key": "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumen Atlas",
           "name": "DisplayIcon"}])",
       kUninstaller, true, {{kHKCU, entry}},
       {"languages[0].registry_entries[1]: HKLM\\" + entry}},
      {"registry keys by root and shape", R"("registry_entries": [
          {"root": "HKCU", "key": "Software\\Maker\\Lumen", "name": "a"},
          {"root": 4, "key": "software\\maker\\lumen", "name": "a"},
          {"root": "HKCU", "key": "SOFTWARE\\MAKER\\LUMEN", "name": "b"},
          {"root": 1, "key": "Software\\Maker\\Lumen\\Settings", "name": "c"},
          {"root": "HKLM", "key": "Software\\Maker\\Tool\\Sub", "name": "d"},
          {"root": "HKLM", "key": "Software\\Maker\\Tool", "name": "e"},
          {"root": "HKCU", "key": "Software\\Maker\\Gone", "delete": true},
          {"root": "HKCR", "key": ".lum", "data": "Lumen.Map"},
          {"root": 0, "key": ".LUM", "name": "x"},
          {"root": "HKU", "key": ".DEFAULT\\Software\\Maker\\Lumen", "name": "a"},
          {"root": "HKCU", "key": "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "name": "Lumen"},
          {"root": "HKLM", "key": "Software\\Maker", "name": "a"},
          {"root": "HKCU", "key": "Software\\Classes\\.lum", "data": "Lumen.Map"},
          {"root": "HKLM", "key": "Software\\Wow6432Node\\Maker\\Lumen", "name": "a"},
          {"root": "HKCU", "key": "Software\\Policies\\Maker\\Lumen", "name": "a"},
          {"root": "HKCU", "key": "Software\\wine\\Lumen", "name": "a"},
          {"root": "HKLM", "key": "SYSTEM\\CurrentControlSet\\Services\\Lumen", "name": "a"},
          {"root": "HKCU", "key": "Software\\Maker\\\\Lumen", "name": "a"},
          {"root": "HKCU", "key": "Software\\Maker\\", "name": "a"}])",
       kUninstaller, true,
       {{kHKCU, "Software\\Maker\\Lumen"}, {kHKLM, "software\\maker\\lumen"},
        {kHKLM, "Software\\Maker\\Tool"}},
       {"languages[0].registry_entries[7]: HKCR\\.lum",
        "languages[0].registry_entries[9]: HKU\\.DEFAULT\\Software\\Maker\\Lumen",
        "languages[0].registry_entries[10]: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
        "languages[0].registry_entries[11]: HKLM\\Software\\Maker",
        "languages[0].registry_entries[12]: HKCU\\Software\\Classes\\.lum",
        "languages[0].registry_entries[13]: HKLM\\Software\\Wow6432Node\\Maker\\Lumen",
        "languages[0].registry_entries[14]: HKCU\\Software\\Policies\\Maker\\Lumen",
        "languages[0].registry_entries[15]: HKCU\\Software\\wine\\Lumen",
        "languages[0].registry_entries[16]: HKLM\\SYSTEM\\CurrentControlSet\\Services\\Lumen",
        "languages[0].registry_entries[17]: HKCU\\Software\\Maker\\\\Lumen",
        "languages[0].registry_entries[18]: HKCU\\Software\\Maker\\"}},
      {"only shared keys: no list",
       R"("registry_entries": [{"root": "HKCR", "key": ".lum", "data": "Lumen.Map"}])",
       kUninstaller, false, {}, {"languages[0].registry_entries[0]: HKCR\\.lum"}},
      {"given keys win",
       R"("flags": ["write_uninstall_entry"], "product_name": "Lumen Atlas",
          "uninstall_keys": [{"root": "HKCR", "key": ".lum"}],
          "registry_entries": [{"root": "HKCU", "key": "Software\\Maker\\Lumen", "name": "a"},
                               {"root": "HKCU", "key": "Software\\Classes\\.lum", "name": "a"}])",
       kUninstaller, true, {{kHKCR, ".lum"}}, {}},
      {"given empty keys win",
       R"("flags": ["write_uninstall_entry"], "product_name": "Lumen Atlas", "uninstall_keys": [],
          "registry_entries": [{"root": "HKCR", "key": ".lum", "name": "a"}])",
       kUninstaller, true, {}, {}},
      {"no uninstaller",
       R"("flags": ["write_uninstall_entry"], "product_name": "Lumen Atlas",
          "registry_entries": [{"root": "HKCU", "key": "Software\\Maker\\Lumen", "name": "a"},
                               {"root": "HKCR", "key": ".lum", "name": "a"}])",
       R"({"path": "a.txt", "hex": "00"})", false, {}, {}},
  };
  // Each case builds in a fresh folder; an ASSERT failure returns from the whole test body, so
  // later cases are then skipped.
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuildFolder folder;
    BuildError error;
    std::vector<std::string> notes;
    // The language fields are followed by a comma, so every case must give at least one field
    // besides "files".
    ASSERT_TRUE(folder.build(std::string(R"({"languages": [{)") + c.language + R"(, "files": [)" +
                                 c.files + "]}]}",
                             error, &notes))
        << error_text(error);
    PackageListing listing;
    ASSERT_EQ(kListOk, read_package(folder.output, listing));
    auto blocks = blocks_of(listing, kTagUninstallKeys);
    // A stray second block would mean the installer reads two lists.
    ASSERT_EQ(c.has_list ? 1u : 0u, blocks.size());
    if (c.has_list) {
      std::vector<Key> keys;
      // EXPECT rather than ASSERT, so a malformed block still shows the keys decoded before the
      // fault.
      EXPECT_TRUE(read_key_list(blocks[0]->content, keys));
      EXPECT_EQ(c.keys, keys);
    }
    // On a count mismatch the first note is printed to show what packbuild said.
    ASSERT_EQ(c.notes.size(), notes.size()) << (notes.empty() ? "" : notes[0]);
    for (size_t i = 0; i < notes.size(); ++i)
      EXPECT_EQ(c.notes[i] + kKept, notes[i].substr(0, c.notes[i].size() + strlen(kKept)));
  }
}

TEST(UninstallKeys, EntryKeyAsTheInstallerCutsIt) {
  // The installer builds the key in a MAX_PATH buffer: 259 characters.
  std::string name(250, 'n');
  BuildFolder folder;
  PackageListing listing = folder.build_and_read(
      R"({"languages": [{"flags": ["write_uninstall_entry"], "product_name": ")" + name +
      R"(", "files": [)" + kUninstaller + "]}]}");
  std::vector<Key> keys;
  auto blocks = blocks_of(listing, kTagUninstallKeys);
  ASSERT_EQ(1u, blocks.size());
  ASSERT_TRUE(read_key_list(blocks[0]->content, keys));
  // The branch is 52 characters, so 52 + 250 = 302 is cut to 259, keeping only 207 of the 'n's.
  EXPECT_EQ((std::vector<Key>{{kHKCU, (kUninstallBranch + name).substr(0, 259)}}), keys);
}

// A manifest block with the list's tag replaces the generated list: one block only, with the raw
// bytes unchanged, even though they are not a list that read_key_list accepts.
TEST(UninstallKeys, ARawBlockIsTheList) {
  BuildFolder folder;
  PackageListing listing = folder.build_and_read(std::string(R"({"languages": [{
      "flags": ["write_uninstall_entry"], "product_name": "Lumen Atlas",
      "blocks": [{"tag": 5189, "hex": "6B657900"}], "files": [)") + kUninstaller + "]}]}");
  auto blocks = blocks_of(listing, kTagUninstallKeys);
  ASSERT_EQ(1u, blocks.size());
  // The NUL is appended separately so the terminator byte is part of the comparison.
  EXPECT_EQ(text_bytes(std::string("key") + '\0'), blocks[0]->content);
}

TEST(UninstallKeys, Listed) {
  BuildFolder folder;
  PackageListing listing = folder.build_and_read(std::string(R"({"languages": [{
      "flags": ["write_uninstall_entry", "uninstall_per_machine"], "product_name": "Lumen Atlas",
      "registry_entries": [{"root": "HKCU", "key": "Software\\Maker\\Lumen", "name": "a"}],
      "files": [)") + kUninstaller + "]}]}");
  std::string text = describe_package(folder.output, listing);
  // The count line is followed by one line per key, root name and path, indented six spaces; the
  // per-machine entry comes first, then the key from registry_entries.
  std::string want = ": 2 keys\n      HKLM\\" + kUninstallBranch +
                     "Lumen Atlas\n      HKCU\\Software\\Maker\\Lumen\n";
  EXPECT_NE(std::string::npos, text.find(want)) << text;
}

// A copy of the program fixture `name` at `path`; with `extra` bytes
// appended, or cut to `cut` bytes.
bool place_program(const std::string& name, const std::string& path, size_t extra = 0,
                   size_t cut = 0) {
  Bytes program = fixture(name);
  // An empty fixture makes the caller's ASSERT fail rather than writing an empty program.
  if (program.empty()) return false;
  // cut takes precedence over extra; padding bytes are 0x5A, and with both zero the size stays the
  // same.
  program.resize(cut ? cut : program.size() + extra, 0x5A);
  return write_file(path, program);
}

// The uninstaller record has no content of its own, so the build must supply packbuild's program;
// it is the second record, the one expect_uninstaller inspects.
const char* kOwnUninstaller = R"({"languages": [{"files": [
    {"path": "a.txt", "hex": "616263"},
    {"path": "uninst.exe", "uninstaller": true}]}]})";

// The program becomes the file prefix, unchanged; the record's stream is
// only the 8 bytes the uninstall data's head replaces.
void expect_uninstaller(const BuildFolder& folder, const Bytes& program) {
  PackageListing listing;
  ASSERT_EQ(kListOk, read_package(folder.output, listing));
  auto prefix = blocks_of(listing, kTagFilePrefix);
  ASSERT_EQ(1u, prefix.size());
  EXPECT_EQ(program, prefix[0]->content);
  const Bytes& list = blocks_of(listing, kTagFileList)[0]->content;
  // As this test reads the list, the u32 at offset 4 plus 4 gives the start of the second record.
  const uint8_t* second = &list[4 + u32_at(list, 4)];
  EXPECT_EQ(kStateUninstaller, record_state(second));
  EXPECT_EQ(8u, record_u32(second, kRecSize));
}

TEST(OwnUninstaller, TakenBesideTheStubOrFromTheOption) {
  struct Case {
    const char* stub;
    const char* beside;  // packunsetup.exe beside the stub; null: none
    const char* option;  // --uninstaller; null: not given
    const char* taken;
  } cases[] = {
      {"program32.exe", "program32.exe", nullptr, "program32.exe"},
      {"program64.exe", "program64.exe", nullptr, "program64.exe"},
      {"program32.exe", nullptr, "another32.exe", "another32.exe"},
      // The option wins; the file beside the stub is not even read.
      {"program32.exe", "program64.exe", "another32.exe", "another32.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stub) + " " + (c.beside ? c.beside : "-") + " " +
                 (c.option ? c.option : "-"));
    BuildFolder folder;
    ASSERT_TRUE(place_program(c.stub, folder.stub));
    if (c.beside) {
      ASSERT_TRUE(place_program(c.beside, folder.path("packunsetup.exe")));
    }
    if (c.option) {
      // The "tools-" prefix keeps the option's file apart from packunsetup.exe, so the test shows
      // which file was taken.
      folder.uninstaller = folder.path("tools-" + std::string(c.option));
      ASSERT_TRUE(place_program(c.option, folder.uninstaller));
    }
    BuildError error;
    ASSERT_TRUE(folder.build(kOwnUninstaller, error)) << error_text(error);
    // The prefix must equal the fixture byte for byte, so the taken program is stored without
    // changes.
    expect_uninstaller(folder, fixture(c.taken));
  }
}

TEST(OwnUninstaller, ProgramsThatDoNotFitAreRefused) {
  struct Case {
    const char* stub;    // null: the builder fixture's stand-in, no PE program
    const char* beside;  // null: none
    size_t extra, cut;   // bytes appended to / cut from the uninstaller
    bool option;         // the uninstaller is given by --uninstaller
    bool stub_named;     // the error names the stub, else the uninstaller
    const char* message;
  } cases[] = {
      {"program32.exe", "program64.exe", 0, 0, false, false,
       "the uninstaller is a 64-bit program, the stub is 32-bit"},
      {"program64.exe", "program32.exe", 0, 0, true, false,
       "the uninstaller is a 32-bit program, the stub is 64-bit"},
      {"program32.exe", nullptr, 0, 0, false, false, "--uninstaller"},
      {"program32.exe", nullptr, 0, 0, true, false, "cannot read the uninstaller (--uninstaller)"},
      {"program32.exe", "program32.exe", 0, 0x40, false, false, "not a Windows program"},
      {"program32.exe", "program32.exe", 16, 0, false, false, "16 bytes follow"},
      {"program32.exe", "program32.exe", 0, 2000, false, false, "cut short"},
      {nullptr, "program32.exe", 0, 0, false, true, "not a Windows program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    BuildFolder folder;
    if (c.stub) {
      ASSERT_TRUE(place_program(c.stub, folder.stub));
    }
    // One path serves either as the file beside the stub or as the --uninstaller value, and the
    // error field is compared with it.
    std::string uninstaller = folder.path(c.option ? "given.exe" : "packunsetup.exe");
    if (c.option) folder.uninstaller = uninstaller;
    // With no file placed, the third case shows a missing packunsetup.exe pointing at
    // --uninstaller, and the fourth an option naming a file that does not exist.
    if (c.beside) {
      ASSERT_TRUE(place_program(c.beside, uninstaller, c.extra, c.cut));
    }
    BuildError error;
    EXPECT_FALSE(folder.build(kOwnUninstaller, error));
    EXPECT_EQ(c.stub_named ? folder.stub : uninstaller, error.field);
    EXPECT_NE(std::string::npos, error.message.find(c.message)) << error.message;
    // A refused build leaves no package behind.
    EXPECT_FALSE(file_exists(folder.output));
  }
}

// The file prefix is one program for all languages: packbuild's own must
// be the one another language gives by "source", and a manifest's
// "file_prefix" keeps it from being read at all.
TEST(OwnUninstaller, SharedWithOtherLanguages) {
  struct Case {
    const char* source;  // the second language's uninstaller
    bool built;
  } cases[] = {{"program32.exe", true}, {"another32.exe", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    BuildFolder folder;
    ASSERT_TRUE(place_program("program32.exe", folder.stub));
    ASSERT_TRUE(place_program("program32.exe", folder.path("packunsetup.exe")));
    ASSERT_TRUE(place_program(c.source, folder.path("u.exe")));
    BuildError error;
    EXPECT_EQ(c.built, folder.build(R"({"languages": [
        {"files": [{"path": "uninst.exe", "uninstaller": true}]},
        {"files": [{"path": "uninst.exe", "uninstaller": true, "source": "u.exe"}]}]})", error))
        << error_text(error);
    if (!c.built) {
      EXPECT_EQ("languages[0].files[0]", error.field);
    }
  }
  // The manifest's file_prefix is used instead, so neither a PE stub nor packunsetup.exe is needed
  // here.
  BuildFolder folder;  // its stub is no PE program, and there is no packunsetup.exe
  PackageListing listing = folder.build_and_read(R"({"file_prefix": {"hex": "4D5A"},
      "languages": [{"files": [{"path": "uninst.exe", "uninstaller": true}]}]})");
  // The prefix holds exactly the manifest's two bytes.
  EXPECT_EQ((Bytes{0x4D, 0x5A}), blocks_of(listing, kTagFilePrefix)[0]->content);
}

}  // namespace
