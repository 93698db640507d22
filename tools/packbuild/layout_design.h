// The wizard's design as the manifest gives it: the button bar, the page
// records with their controls, and the page pictures. layout_writer turns it
// into the layout block (5173) and the page pictures block (5174).
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "byte_buffer.h"
#include "core/package_format.h"

struct ControlRecord {
  uint16_t kind, id;
  uint32_t style, exstyle, flags;
  int32_t left, top, right, bottom;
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
