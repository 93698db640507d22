// Catalogue parsing, pick-list order and name resolution.
#include "catalogues.h"

#include <gtest/gtest.h>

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
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, parse(c.text)) << c.text;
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
