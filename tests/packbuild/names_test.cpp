// Names in the manifest where the package holds numbers: the wizard's pages,
// its controls and the string table's entries. A design given by name builds
// the very bytes of the same design given by number, and the installer's own
// reader finds the named texts where their numbers put them.
#include <gtest/gtest.h>

#include "builder_fixture.h"
#include "core/package_format.h"
#include "core/package_reader.h"
#include "core/path_utils.h"
#include "core/string_table.h"

namespace {

// Holds the same design as kByNumber, written with names. Pages welcome, licence, directory, end
// and version stand for 0, 2, 3, 6 and 10. Controls such as back, next and cancel stand for 1045,
// 1, 2, and strings are filed under purposes like "licence" or "messages". For example, the
// licence page's agree radio is control 1002, and its "agree" string is group2[4].
const char kByName[] = R"({
  "layout": {
    "button_bar_controls": [{"kind": "button", "id": "back", "rect": [0, 0, 75, 23]},
                            {"kind": "button", "id": "next", "rect": [80, 0, 155, 23]},
                            {"kind": "button", "id": "cancel", "rect": [160, 0, 235, 23]}],
    "pages": [
      {"page": "welcome", "banner": {"height": 50, "controls": [
         {"kind": "richtext", "id": "title", "rect": [0, 0, 100, 20]},
         {"kind": "richtext", "id": "subtitle", "rect": [0, 20, 100, 40]}]},
       "controls": [{"kind": "richtext", "id": "text1", "rect": [0, 0, 100, 20]}]},
      {"page": "licence", "like": "welcome", "controls": [
         {"kind": "radio", "id": "agree", "rect": [0, 0, 100, 20]},
         {"kind": "radio", "id": "disagree", "rect": [0, 20, 100, 40]}]},
      {"page": "directory", "like": "welcome", "controls": [
         {"kind": "edit", "id": "folder", "rect": [0, 0, 100, 20]},
         {"kind": "button", "id": "browse", "rect": [100, 0, 120, 20]},
         {"kind": "richtext", "id": "space_needed", "rect": [0, 30, 100, 50]}]},
      {"page": "end", "like": "licence", "controls": [
         {"kind": "checkbox", "id": "programs_check_box", "rect": [0, 0, 100, 20]}]},
      {"page": "version", "like": "welcome", "controls": [
         {"kind": "radio", "id": "version16", "rect": [0, 0, 100, 20]}]}]},
  "uninstall_mode": {"forced_page": "end"},
  "languages": [{"pages": ["version", "welcome", "licence", "directory", "end"],
    "strings": {"messages": {"invalid_directory": "Not a folder", "insert_disk": "Disk %d?"},
                "buttons": {"start": "&Go", "back": null},
                "licence": {"title": "Terms", "agree": "Yes", "disagree": "No"},
                "directory": {"text1": "Where?", "megabytes": "%d MiB"},
                "end": {"failure": "Failed: %s", "restart_question": "Restart?"}}}]})";

// Holds the design in numbers. Each string group is an array indexed by entry, and null leaves an
// entry to its default. So "invalid_directory" sits at group7[5], "insert_disk" at group7[28], and
// "&Go" at group8[3].
const char kByNumber[] = R"({
  "layout": {
    "button_bar_controls": [{"kind": "button", "id": 1045, "rect": [0, 0, 75, 23]},
                            {"kind": "button", "id": 1, "rect": [80, 0, 155, 23]},
                            {"kind": "button", "id": 2, "rect": [160, 0, 235, 23]}],
    "pages": [
      {"page": 0, "banner": {"height": 50, "controls": [
         {"kind": "richtext", "id": 1046, "rect": [0, 0, 100, 20]},
         {"kind": "richtext", "id": 1047, "rect": [0, 20, 100, 40]}]},
       "controls": [{"kind": "richtext", "id": 1000, "rect": [0, 0, 100, 20]}]},
      {"page": 2, "like": 0, "controls": [
         {"kind": "radio", "id": 1002, "rect": [0, 0, 100, 20]},
         {"kind": "radio", "id": 1003, "rect": [0, 20, 100, 40]}]},
      {"page": 3, "like": 0, "controls": [
         {"kind": "edit", "id": 1004, "rect": [0, 0, 100, 20]},
         {"kind": "button", "id": 1005, "rect": [100, 0, 120, 20]},
         {"kind": "richtext", "id": 1016, "rect": [0, 30, 100, 50]}]},
      {"page": 6, "like": 2, "controls": [
         {"kind": "checkbox", "id": 1015, "rect": [0, 0, 100, 20]}]},
      {"page": 10, "like": 0, "controls": [
         {"kind": "radio", "id": 1036, "rect": [0, 0, 100, 20]}]}]},
  "uninstall_mode": {"forced_page": 6},
  "languages": [{"pages": [10, 0, 2, 3, 6],
    "strings": {"group7": [null, null, null, null, null, "Not a folder", null, null, null, null,
                           null, null, null, null, null, null, null, null, null, null,
                           null, null, null, null, null, null, null, null, "Disk %d?"],
                "group8": [null, null, null, "&Go"],
                "group2": ["Terms", null, null, null, "Yes", "No"],
                "group3": [null, null, "Where?", null, null, null, null, null, "%d MiB"],
                "group6": [null, null, null, null, null, "Failed: %s", null, null,
                           "Restart?"]}}]})";

// The offset of the first byte where a and b differ; -1 when they do not.
long first_difference(const Bytes& a, const Bytes& b) {
  // Walks the common prefix and returns the offset of the first unequal byte.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return (long)i;
  // When the prefix matches, equal sizes mean there is no difference (-1). Otherwise the
  // difference is where the shorter one ends: sizes 10 and 12 with the same first 10 bytes give
  // 10.
  return a.size() == b.size() ? -1 : (long)(a.size() < b.size() ? a.size() : b.size());
}

// Builds both manifests and requires byte-identical packages. It then loads the named one with the
// installer's load_package and checks the page sequence and strings as the installer sees them.
TEST(Names, BuildTheBytesOfTheirNumbers) {
  BuildFolder by_name, by_number;
  BuildError error;
  ASSERT_TRUE(by_name.build(kByName, error)) << error_text(error);
  ASSERT_TRUE(by_number.build(kByNumber, error)) << error_text(error);
  Bytes name_bytes = read_file(by_name.output), number_bytes = read_file(by_number.output);
  // Sizes are compared separately so a length mismatch shows plainly. first_difference then gives
  // the offset of the first change rather than a bare mismatch.
  EXPECT_EQ(number_bytes.size(), name_bytes.size());
  EXPECT_EQ(-1, first_difference(number_bytes, name_bytes));

  SetupState s;
  init_setup_state(s);
  s.current_language = -1;
  copy_path(s.source_path, by_name.output.c_str());
  ASSERT_TRUE(load_package(s));
  // "forced_page": "end" must come back as kPageEnd, the same value the numbered manifest writes
  // as 6.
  EXPECT_EQ(kPageEnd, s.forced_page);
  // "version", "welcome", "licence", "directory" and "end" map to 10, 0, 2, 3 and 6. The stored
  // sequence ends in 0xFF, so six bytes are compared.
  const uint8_t sequence[] = {10, 0, 2, 3, 6, 0xFF};
  EXPECT_EQ(Bytes(sequence, sequence + 6),
            Bytes(s.current_language_record + kLangPageSequence,
                  s.current_language_record + kLangPageSequence + 6));
  // Some entries were never given in the manifest. (7, 4) "Checking..." and (8, 0) "< &Back" must
  // come from defaults, because "back": null gives nothing. (2, 1) and (6, 9) must be empty.
  struct Entry {
    int group, index;
    const char* text;
  } entries[] = {{7, 5, "Not a folder"}, {7, 28, "Disk %d?"}, {7, 4, "Checking..."},
                 {8, 0, "< &Back"},      {8, 3, "&Go"},      {2, 0, "Terms"},
                 {2, 1, ""},             {2, 4, "Yes"},      {2, 5, "No"},
                 {3, 2, "Where?"},       {3, 8, "%d MiB"},   {6, 5, "Failed: %s"},
                 {6, 8, "Restart?"},     {6, 9, ""}};
  // string_at reads through the loaded state, so this checks the installer's own lookup, not just
  // the bytes stored in the record.
  for (const Entry& e : entries)
    EXPECT_STREQ(e.text, string_at(s, e.group, e.index))
        << "(" << e.group << ", " << e.index << ")";
  // Reached only when load_package succeeded, because the ASSERT above returns first.
  free_package(s);
}

// Messages for unknown names list the known ones. A "like" must name a page that appears earlier
// in the list. An entry given twice, by number and by name or by two names, is blamed on the later
// spelling, and the message names the earlier one.
TEST(Names, MistakesNameTheField) {
  struct Case {
    const char* json;
    const char* field;
    const char* message;  // a part of it
  } cases[] = {
      {R"({"languages": [{"pages": ["welcome", "licenses"]}]})", "languages[0].pages[1]",
       "unknown value \"licenses\" (known: welcome, information, licence, directory, "
       "confirmation, progress, end, version)"},
      {R"({"languages": [{"pages": [true]}]})", "languages[0].pages[0]",
       "expected a name or an integer"},
      {R"({"layout": {"pages": [{"page": "finish"}]}, "languages": [{}]})",
       "layout.pages[0].page", "unknown value \"finish\""},
      {R"({"layout": {"pages": [{"page": 0}, {"page": "end", "like": "licence"}]},
          "languages": [{}]})",
       "layout.pages[1].like", "no page 2 earlier"},
      {R"({"layout": {"button_bar_controls": [
             {"kind": "button", "id": "ok", "rect": [0, 0, 1, 1]}]}, "languages": [{}]})",
       "layout.button_bar_controls[0].id", "unknown value \"ok\" (known: next, cancel, back"},
      {R"({"uninstall_mode": {"forced_page": "finish"}, "languages": [{}]})",
       "uninstall_mode.forced_page", "unknown value \"finish\""},
      {R"({"languages": [{"strings": {"messages": {"invalid_folder": "x"}}}]})",
       "languages[0].strings.messages.invalid_folder", "unknown field"},
      {R"({"languages": [{"strings": {"welcome": {"megabytes": "x"}}}]})",
       "languages[0].strings.welcome.megabytes", "unknown field"},
      {R"({"languages": [{"strings": {"buttons": ["x"]}}]})", "languages[0].strings.buttons",
       "expected an object"},
      {R"({"languages": [{"strings": {"end": {"title": 1}}}]})", "languages[0].strings.end.title",
       "expected a string"},
      // An entry given twice, by number and by name or by two names.
      {R"({"languages": [{"strings": {"group7": [null, null, null, null, null, "a"],
                                      "messages": {"invalid_directory": "b"}}}]})",
       "languages[0].strings.messages.invalid_directory",
       "also given as languages[0].strings.group7[5]"},
      {R"({"languages": [{"strings": {"licence": {"text3": "a", "agree": "b"}}}]})",
       "languages[0].strings.licence.text3", "also given as languages[0].strings.licence.agree"},
  };
  for (const Case& c : cases) {
    BuildFolder folder;
    BuildError error;
    // Each case gets its own folder and error.
    EXPECT_FALSE(folder.build(c.json, error)) << c.json;
    EXPECT_EQ(c.field, error.field) << c.json << "\n  " << error_text(error);
    // Matched as a substring, so "(known: next, cancel, back" checks only the start of the
    // known-name list.
    EXPECT_NE(std::string::npos, error.message.find(c.message)) << error_text(error);
  }
  // A null entry gives nothing: the other one stands.
  BuildFolder folder;
  // A null does not count as giving an entry. group7[5] as null beside messages.invalid_directory
  // builds without the duplicate error, and "b" lands at (7, 5).
  PackageListing listing = folder.build_and_read(R"({"languages": [{"strings": {
      "group7": [null, null, null, null, null, null], "messages": {"invalid_directory": "b"}}}]})");
  auto records = blocks_of(listing, kTagLanguage);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ("b", string_entry(records[0]->content, 7, 5));
}

}  // namespace
