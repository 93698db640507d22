// The wizard's design as the manifest gives it: the button bar, the page
// records with their controls, and the page pictures. layout_writer turns it
// into the layout block (5173) and the page pictures block (5174).
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "byte_buffer.h"

// Control kinds of a control record.
enum ControlKind : uint16_t {
  kControlStatic = 1,
  kControlEdit = 2,
  kControlButton = 3,
  kControlCheckbox = 4,
  kControlRadio = 5,
  kControlGroup = 6,
  kControlProgress = 12,
  kControlRichText = 15,
};
const int32_t kControlFill = 0xFFFF;  // as right: the control fills the page
const uint32_t kControlEditColour = 0x1;  // control flags, rich text only

struct ControlRecord {
  uint16_t kind, id;
  uint32_t style, exstyle, flags;
  int32_t left, top, right, bottom;
};

// Page flags of a page record.
enum PageFlag : uint32_t {
  kPageSideLine = 0x10,
  kPageSideCentred = 0x20,
  kPageSideSunken = 0x40,
  kPageBannerLine = 0x100,
  kPageBannerCentred = 0x200,
  kPageBannerSunken = 0x400,
  kPageBannerPictureRight = 0x800,
};

struct PageRecord {
  int number;  // index into the page offsets, 0 to 12
  uint32_t flags;
  uint32_t colour, text_colour, edit_colour;
  int32_t side_width;
  uint32_t side_colour;
  int32_t side_picture;  // picture number from 1, 0 = none
  int32_t banner_height;
  uint32_t banner_colour, banner_text_colour;
  int32_t banner_picture;
  std::vector<ControlRecord> controls, banner_controls;
};

struct PagePicture {
  std::string name;  // how page records refer to it
  Bytes dib;         // packed: BITMAPINFOHEADER, colour table, pixel rows
};

struct LayoutDesign {
  std::vector<ControlRecord> button_bar;
  std::vector<PageRecord> pages;  // in page number order
  std::vector<PagePicture> pictures;  // picture n is pictures[n - 1]
};
