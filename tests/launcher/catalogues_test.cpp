// Catalogue parsing, pick-list order and name resolution.
#include "catalogues.h"

#include <gtest/gtest.h>

// A literal with its NUL bytes, without the terminating one.
template <size_t N>
static std::string bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

static TextList parse(const std::string& text) {
  TextList list;
  parse_catalogue(text.data(), text.size(), list);
  return list;
}

TEST(Catalogue, CutsOnlyAtCrLfAndSkipsEmptyLines) {
  struct Case {
    const char* text;
    TextList expected;
  } cases[] = {
      {"", {}},
      {"A,1\r\nB,2\r\n", {"A,1", "B,2"}},
      {"A,1\r\nB,2", {"A,1", "B,2"}},                  // last line without CR LF
      {"\r\n\r\nA,1\r\n\r\nB,2\r\n\r\n", {"A,1", "B,2"}},
      {"A,1\nB,2\r\n", {"A,1\nB,2"}},                  // a lone LF is part of the line
      {"A,1\r\rB,2", {"A,1\r\rB,2"}},
      {"A,1\r\n  \r\nA,1\r\n", {"A,1", "  ", "A,1"}},  // blanks and duplicates stay
      {"A,1\r", {"A,1\r"}},
      {"A,1\r\r\nB,2", {"A,1\r", "B,2"}},          // a CR before the pair stays
      {"A,1\n\r\nB,2", {"A,1\n", "B,2"}},
      {"A,1\nB,2\n", {"A,1\nB,2\n"}},              // LF-only: one entry
      {"\n\n", {"\n\n"}},
      {"\r\n", {}},
      {" \t \r\n\t\r\nNoComma\r\n", {" \t ", "\t", "NoComma"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, parse(c.text)) << c.text;
}

// Windows controls, profile files and the game's command line all end a
// text at a NUL, so an entry ends there too.
TEST(Catalogue, NulEndsTheEntry) {
  struct Case {
    std::string text;
    TextList expected;
  } cases[] = {
      {bytes("Real,243\0junk\r\nAnfield,3"), {"Real,243", "Anfield,3"}},
      {bytes("Re\0al,243\r\n"), {"Re"}},
      {bytes("\0\0\r\nA,1\r\n\0"), {"A,1"}},  // nothing before it: no entry
      {bytes("A,1\0\nB,2\r\nC,3"), {"A,1", "C,3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, parse(c.text)) << c.text.size();
}

TEST(Catalogue, LongLinesStayWhole) {
  std::string name(100 * 1024, 'n');
  TextList list = parse("A,1\r\n" + name + ",7,x\r\nB,2");
  ASSERT_EQ(3u, list.size());
  EXPECT_EQ(name.size() + 4, list[1].size());
  EXPECT_EQ(1, resolve_name(list, name));
  EXPECT_EQ("7", catalogue_field(list[1], 1));
  EXPECT_EQ(-1, resolve_name(list, name.substr(1)));
}

// Lines without a comma, of blanks only or with an empty name are entries
// of their own: listed, but only a name with a comma resolves.
TEST(Catalogue, OddLinesAreListedButResolveOnlyWithAComma) {
  Catalogues cat;
  cat.List1 = parse("NoComma\r\n  \r\n\t\r\n,5\r\nReal,243\r\n");
  fill_pick_lists(cat);
  EXPECT_EQ(TextList({"", "\t", "  ", "NoComma", "Real"}), cat.team_names);
  struct Case {
    const char* name;
    int expected;
  } cases[] = {{"NoComma", -1}, {"  ", -1}, {"\t", -1}, {"", 3}, {"Real", 4}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, resolve_name(cat.List1, c.name)) << c.name;
}

TEST(Catalogue, FieldsAreCutAtCommas) {
  EXPECT_EQ("Real", catalogue_field("Real,243,extra", 0));
  EXPECT_EQ("243", catalogue_field("Real,243,extra", 1));  // a third field is ignored
  EXPECT_EQ("", catalogue_field("Real", 1));
  EXPECT_EQ("", catalogue_field("Real,", 1));
  EXPECT_EQ("x7", catalogue_field("Stadium,x7", 1));  // identifiers are text
}

TEST(Catalogue, PickListsAreSortedWithoutCase) {
  Catalogues cat;
  cat.List1 = parse("zeta,1\r\nAlpha,2\r\nbeta,3\r\nBeta,4\r\n");
  cat.List2 = parse("Old Ground,9\r\nanfield,8\r\n");
  fill_pick_lists(cat);
  EXPECT_EQ(TextList({"Alpha", "beta", "Beta", "zeta"}), cat.team_names);
  EXPECT_EQ(TextList({"anfield", "Old Ground"}), cat.stad_names);
  EXPECT_EQ("zeta,1", cat.List1[0]);  // the catalogue keeps file order
}

TEST(Catalogue, ResolvesTheFirstEntryOfTheExactName) {
  TextList list = parse("Man Utd Reserves,50\r\nReal,243\r\nMan Utd,11\r\nreal,9\r\nNoComma\r\n");
  struct Case {
    const char* name;
    int expected;
  } cases[] = {
      {"Real", 1}, {"real", 1}, {"REAL", 1},  // first in file order, case ignored
      {"Man Utd", 2},                         // not the longer name before it
      {"Man", -1}, {"NoComma", -1}, {"Missing", -1}, {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, resolve_name(list, c.name)) << c.name;
}

TEST(Catalogue, LogoPaths) {
  EXPECT_EQ("C:\\game\\\\data\\easo\\fifa\\images\\logos\\logo243.jpg",
            team_logo_path("C:\\game\\", "243"));
  EXPECT_EQ("C:\\game\\PTWK\\PW10\\de.jpg", fallback_logo_path("C:\\game\\PTWK\\PW10"));
}
