// Background pictures are stored as whole .bmp files, and the installer
// reads them as: 14-byte file header (not read), BITMAPINFOHEADER, colour
// table, pixel rows, in that order and with nothing between.
#pragma once
#include <string>

#include "byte_buffer.h"

// True when the file has exactly that shape and holds every pixel row;
// otherwise `problem` says what is wrong.
bool check_bitmap_file(const Bytes& file, std::string& problem);
