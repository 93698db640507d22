// The INI, registry and file-edit lists of a language: from the manifest
// into scrambled blocks that the installer's own list reader takes back.
#include <gtest/gtest.h>
#include <string.h>

#include "actions/action_lists.h"
#include "builder_fixture.h"
#include "core/package_format.h"

namespace {

// Only the first language (E) has lists, so each list tag is expected exactly once. The second INI
// value is UTF-8 é and must come back as one Windows-1252 byte, the registry roots are given once
// by name and once by number, and the three file edits use the three placements: a fixed offset,
// after a pattern, and append.
const char kManifest[] = R"({"languages": [{"version_name": "E",
  "ini_entries": [
    {"file": "#InstallDir#\\game.ini", "section": "Main", "key": "Path", "value": "#InstallDir#"},
    {"file": "a.ini", "section": "S", "key": "K", "value": "é", "only_if_absent": true}],
  "registry_entries": [
    {"root": "HKLM", "key": "Software\\Sample", "name": "Count", "data": "3", "number": true,
     "only_if_absent": true},
    {"root": 4, "key": "Software\\Old", "delete": true}],
  "file_edits": [
    {"file": "a.cfg", "text": "x", "offset": 16},
    {"file": "b.cfg", "text": "on", "after": "mode="},
    {"file": "c.cfg", "text": "line", "append": true, "new_line": true}]},
  {"version_name": "D"}]})";

// The block's content, unscrambled, as the installer reads it.
Bytes unscrambled(const PackageListing& listing, uint16_t tag, uint8_t key, size_t count) {
  // blocks_of gives the blocks in package order; with the D language contributing none, each list
  // tag appears once.
  auto blocks = blocks_of(listing, tag);
  EXPECT_EQ(count, blocks.size()) << tag;  // the second language has none
  // An empty result after a failed count check lets the caller's start_list run on an empty list
  // instead of reading blocks[0] out of range.
  if (blocks.empty()) return Bytes();
  Bytes b = blocks[0]->content;
  // The copy in b is unscrambled in place with the list's own key, so the listing itself stays as
  // written.
  unscramble_list(b.data(), (uint32_t)b.size(), key);
  return b;
}

// Each list is read back with the installer's ListReader, entry by entry, until it reports no
// more.
TEST(ActionLists, ScrambledBlocksReadBackByTheInstaller) {
  BuildFolder folder;
  PackageListing listing = folder.build_and_read(kManifest);
  ListReader r;

  Bytes ini = unscrambled(listing, kTagIniEntries, kIniListKey, 1);
  start_list(r, ini.data(), (uint32_t)ini.size());
  IniEntry i;
  ASSERT_TRUE(next_ini_entry(r, i));
  EXPECT_STREQ("#InstallDir#\\game.ini", i.file);
  EXPECT_STREQ("Path", i.key);
  EXPECT_EQ(0, i.flags);
  ASSERT_TRUE(next_ini_entry(r, i));
  EXPECT_STREQ("\xE9", i.value);  // Windows-1252
  EXPECT_EQ(kIniOnlyIfAbsent, i.flags);
  // The reader returning false with r.at equal to r.end shows the list ends exactly after its last
  // entry, with no bytes left over.
  EXPECT_FALSE(next_ini_entry(r, i));
  EXPECT_EQ(r.end, r.at);

  Bytes reg = unscrambled(listing, kTagRegistryEntries, kRegistryListKey, 1);
  start_list(r, reg.data(), (uint32_t)reg.size());
  RegistryEntry e;
  ASSERT_TRUE(next_registry_entry(r, e));
  // The root written as HKLM reads back as index 2, the same numbering in which the second entry
  // gives root 4 directly.
  EXPECT_EQ(2u, e.root_index);
  EXPECT_EQ(kRegNumber | kRegOnlyIfAbsent, e.flags);
  EXPECT_STREQ("Count", e.name);
  EXPECT_STREQ("3", e.data);
  ASSERT_TRUE(next_registry_entry(r, e));
  EXPECT_EQ(4u, e.root_index);
  EXPECT_EQ(kRegDelete, e.flags);
  // A delete entry given no name reads back an empty name, not a missing one.
  EXPECT_STREQ("", e.name);
  EXPECT_FALSE(next_registry_entry(r, e));

  Bytes edits = unscrambled(listing, kTagFileEdits, kFileEditListKey, 1);
  start_list(r, edits.data(), (uint32_t)edits.size());
  FileEdit f;
  ASSERT_TRUE(next_file_edit(r, f));
  EXPECT_EQ(16u, f.offset);
  // A fixed-offset edit has no pattern, so its pattern length is 0.
  EXPECT_EQ(0u, f.pattern_length);
  ASSERT_TRUE(next_file_edit(r, f));
  // The after-pattern form is marked by kEditAfterPattern in the offset field; its pattern "mode="
  // is 5 bytes and is compared with memcmp, without any terminator.
  EXPECT_EQ(kEditAfterPattern, f.offset);
  ASSERT_EQ(5u, f.pattern_length);
  EXPECT_EQ(0, memcmp("mode=", f.pattern, 5));
  ASSERT_TRUE(next_file_edit(r, f));
  EXPECT_EQ(kEditAppend | kEditNewLine, f.flags);
  EXPECT_STREQ("line", f.text);
  EXPECT_FALSE(next_file_edit(r, f));
  EXPECT_EQ(r.end, r.at);
}

// Every bad list must fail the build, and error.field must give the path of what went wrong: a
// missing value, the unknown key x, the unknown root HKXX, the root 5 past the largest, an empty
// key, or a number that is not a boolean. An edit with no placement or with two points at the edit
// itself.
TEST(ActionLists, ManifestErrorsNameTheField) {
  struct Case {
    const char* lists;
    const char* field;
  } cases[] = {
      {R"("ini_entries": {})", "languages[0].ini_entries"},
      {R"("ini_entries": [{"file": "a", "section": "s", "key": "k"}])",
       "languages[0].ini_entries[0].value"},
      {R"("ini_entries": [{"file": "a", "section": "s", "key": "k", "value": "", "x": 1}])",
       "languages[0].ini_entries[0].x"},
      {R"("registry_entries": [{"root": "HKXX", "key": "k"}])",
       "languages[0].registry_entries[0].root"},
      {R"("registry_entries": [{"root": 5, "key": "k"}])", "languages[0].registry_entries[0].root"},
      {R"("registry_entries": [{"root": 1, "key": ""}])", "languages[0].registry_entries[0].key"},
      {R"("registry_entries": [{"root": 1, "key": "k", "number": 1}])",
       "languages[0].registry_entries[0].number"},
      {R"("file_edits": [{"file": "a", "text": "t"}])", "languages[0].file_edits[0]"},
      {R"("file_edits": [{"file": "a", "text": "t", "offset": 1, "append": true}])",
       "languages[0].file_edits[0]"},
      {R"("file_edits": [{"file": "a", "text": "t", "after": ""}])",
       "languages[0].file_edits[0].after"},
      {R"("file_edits": [{"file": "a", "text": "t", "offset": 1, "new_line": true}])",
       "languages[0].file_edits[0].new_line"},
      {R"("file_edits": [{"file": "a", "text": "t", "offset": 4294967295}])",
       "languages[0].file_edits[0].offset"},
      {R"("ini_entries": [{"file": "a", "section": "s", "key": "k", "value": ""}],
          "blocks": [{"tag": 5184, "hex": "00"}])", "languages[0].blocks"},
  };
  for (const Case& c : cases) {
    BuildFolder folder;
    BuildError error;
    // Each case is wrapped as the only language of a manifest, so every expected path starts at
    // languages[0].
    std::string json = std::string(R"({"languages": [{)") + c.lists + "}]}";
    EXPECT_FALSE(folder.build(json, error)) << json;
    // error_text is printed only when the field differs, to show the message along with the
    // manifest.
    EXPECT_EQ(c.field, error.field) << json << "\n  " << error_text(error);
  }
}

}  // namespace
