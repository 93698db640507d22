// Picture file names, advert links and clicks, the terminator's choice of
// process and the About caption.
#include <gtest/gtest.h>

#include "presentation.h"

namespace {

// Backquotes split a name into width, height, tag and link. In the link, "!" becomes "/", "$"
// becomes "?" and "@" becomes "&". Non-numeric sizes clear has_size but still yield the link.
TEST(PictureName, FieldsSizesAndLinks) {
  struct Case {
    const char* name;
    bool has_size;
    int w, h;
    const char* link;
  } cases[] = {
      {"200`20`welcome.jpg", true, 200, 20, ""},  // left strip: no link field
      {"350`20`plain.jpg", true, 350, 20, ""},    // three fields: no link
      {"350`20`shop`shop.example!boots$size=9@colour=red.jpg", true, 350, 20,
       "shop.example/boots?size=9&colour=red.jpg"},
      {"300`22`tool`PWTX.jpg", true, 300, 22, "PWTX.jpg"},
      {"wide`20`x`a!b.jpg", false, 0, 0, "a/b.jpg"},  // sizes not numbers: kept as they were
      {"200.jpg", false, 0, 0, ""},
      {"", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    PictureName p = parse_picture_name(c.name);
    EXPECT_EQ(c.has_size, p.has_size) << c.name;
    if (c.has_size) {
      EXPECT_EQ(c.w, p.width) << c.name;
      EXPECT_EQ(c.h, p.height) << c.name;
    }
    EXPECT_EQ(c.link, p.link) << c.name;
  }
}

TEST(AdvertClick, WebAddressProgramOrNothing) {
  const std::string LP = "C:\\Game\\";
  struct Case {
    const char* link;
    AdvertActionKind kind;
    const char* target;
    const char* folder;
  } cases[] = {
      {"shop.example/boots?size=9&colour=red.jpg", kAdvertWeb,
       "http://shop.example/boots?size=9&colour=red", ""},
      {"ab.c.jpg", kAdvertProgram, "C:\\Game\\PTWK\\ab.c\\ab.c.exe", "C:\\Game\\PTWK\\ab.c"},
      {"PWTX.jpg", kAdvertProgram, "C:\\Game\\PTWK\\PWTX\\PWTX.exe", "C:\\Game\\PTWK\\PWTX"},
      {"x123.jpg9", kAdvertWeb, "http://x123.", ""},  // nine characters: an address
      {"PWT.jpg", kAdvertNothing, "", ""},
      {"", kAdvertNothing, "", ""},
  };
  for (const Case& c : cases) {
    AdvertAction a = advert_action(LP, c.link);
    EXPECT_EQ(c.kind, a.kind) << c.link;
    EXPECT_EQ(c.target, a.target) << c.link;
    EXPECT_EQ(c.folder, a.folder) << c.link;
  }
}

TEST(Rotation, PickCoversEveryEntryAndStaysInRange) {
  // The pick is r times the count, rounded down, e.g. 0.75 * 3 = 2.25 gives 2. An empty rotation
  // gives -1.
  EXPECT_EQ(-1, rotation_pick(0.5, 0));
  EXPECT_EQ(0, rotation_pick(0.0, 1));
  EXPECT_EQ(0, rotation_pick(0.999999, 1));
  EXPECT_EQ(2, rotation_pick(0.75, 3));
  EXPECT_EQ(3, rotation_pick(0.9999999, 4));
}

TEST(Terminator, LastMatchInSnapshotOrderIgnoringCase) {
  const std::vector<std::string> snapshot = {"services.exe", "fifa10demo.exe", "explorer.exe",
                                             "FIFA10DEMO.EXE", "drc.exe", "pitchwright.exe"};
  // Names compare whole and case-blind; the later of the two matches, at index 3, wins.
  EXPECT_EQ(3, last_matching_process(snapshot, "fifa10demo.exe"));
  EXPECT_EQ(4, last_matching_process(snapshot, "DRC.exe"));
  EXPECT_EQ(-1, last_matching_process(snapshot, "fifa10demo"));  // whole names only
  EXPECT_EQ(-1, last_matching_process({}, "drc.exe"));
}

TEST(AboutCaption, MainCaptionUpToItsMark) {
  // The caption is cut before " .::" and " | ABOUT" is appended. Without that mark, the whole
  // caption is kept.
  EXPECT_EQ("Pitchwright 1.0 | ABOUT", about_caption("Pitchwright 1.0 .:: Quillfen ::."));
  EXPECT_EQ("Plain | ABOUT", about_caption("Plain"));
}

}  // namespace
