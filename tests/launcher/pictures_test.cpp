// Pictures on the launcher's off-screen surfaces, drawn and read back with
// the real GDI and OLE picture loader under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include "picture_strip.h"
#include "pictures.h"
#include "test_files.h"

namespace {

const COLORREF kOld = RGB(255, 255, 255);  // what the surface showed before

void fill(Surface& s, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  RECT r = {0, 0, s.width, s.height};
  FillRect(s.dc, &r, brush);
  DeleteObject(brush);
}

bool near_navy(COLORREF c) { return GetRValue(c) < 40 && GetGValue(c) < 40 && GetBValue(c) > 90; }

std::string hex(COLORREF c) {
  char text[16];
  wsprintfA(text, "%06lx", (unsigned long)c);
  return text;
}

// A folder holding the 32 x 32 navy fixture under name, and a file that is
// no picture.
struct PictureFolder {
  std::string dir;
  explicit PictureFolder(const std::string& name) : dir(make_temp_dir() + "\\") {
    Bytes jpeg = fixture("logo.jpg");
    EXPECT_TRUE(jpeg.size() > 2 && jpeg[0] == 0xFF && jpeg[1] == 0xD8) << "no JPEG fixture";
    EXPECT_TRUE(write_file(dir + name, jpeg));
    EXPECT_TRUE(write_file(dir + "broken.jpg", text_bytes("not a picture")));
  }
  ~PictureFolder() { remove_tree(dir.substr(0, dir.size() - 1)); }
};

}  // namespace

// A picture smaller than its surface leaves no trace of the one before: the
// rest is black. One that does not load leaves the surface as it was.
TEST(Pictures, APictureReplacesTheWholeSurfaceOrNothing) {
  PictureFolder folder("logo.jpg");
  struct Case {
    const char* file;
    bool loads;
  } cases[] = {{"logo.jpg", true}, {"broken.jpg", false}, {"missing.jpg", false}};
  for (const Case& c : cases) {
    Surface s;
    ASSERT_TRUE(s.resize(200, 20));
    fill(s, kOld);
    EXPECT_EQ(c.loads, draw_picture_file(s, folder.dir + c.file)) << c.file;
    COLORREF inside = GetPixel(s.dc, 5, 5), outside = GetPixel(s.dc, 120, 10);
    if (c.loads) {
      EXPECT_TRUE(near_navy(inside)) << c.file << " " << hex(inside);
      EXPECT_EQ(RGB(0, 0, 0), outside) << c.file << " " << hex(outside);
    } else {
      EXPECT_EQ(kOld, inside) << c.file;
      EXPECT_EQ(kOld, outside) << c.file;
    }
  }
}

// The strip's source buffer after a smaller picture: the previous advert is
// gone from the part the new picture does not cover.
TEST(Pictures, AStripEntryClearsWhatThePreviousPictureLeft) {
  PictureFolder folder("350`20`small.jpg");
  PictureStrip strip;
  strip_init(strip, 368, 564, 350, 20, folder.dir, true);
  ASSERT_EQ(2u, strip.list.size());
  fill(strip.load, kOld);
  int small = strip.list[0] == "broken.jpg" ? 1 : 0;
  strip_show_entry(strip, small);
  ASSERT_EQ(350, strip.load.width);
  EXPECT_TRUE(near_navy(GetPixel(strip.load.dc, 5, 5))) << hex(GetPixel(strip.load.dc, 5, 5));
  for (int x : {40, 200, 349})
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(strip.load.dc, x, 10)) << "x " << x;
}
