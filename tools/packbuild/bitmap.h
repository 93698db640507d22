// Background pictures are stored as whole .bmp files, and the installer
// reads them as: 14-byte file header (not read), BITMAPINFOHEADER, colour
// table, pixel rows, in that order and with nothing between.
#pragma once
#include <string>

#include "byte_buffer.h"

// True when the file has exactly that shape and holds every pixel row;
// otherwise `problem` says what is wrong.
bool check_bitmap_file(const Bytes& file, std::string& problem);

// The picture of a .bmp file that check_bitmap_file accepts, as the wizard
// draws it: BITMAPINFOHEADER, colour table, pixel rows, without the file
// header or anything after the last row. An 8-bit picture gets a full
// 256-entry table (the missing entries black, biClrUsed 0), because the
// wizard makes its palette from 256 entries whatever biClrUsed says.
bool packed_dib(const Bytes& file, Bytes& dib, std::string& problem);
