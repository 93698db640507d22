/*
 * Checks that a .bmp file has the shape the installer reads and turns an accepted file into the
 * packed picture the wizard draws. check_bitmap_file reads the fixed header fields and rejects
 * anything whose colour table, pixel offset or row data does not line up. packed_dib runs that
 * check first, so the fields it reads again and the ranges it copies are known to lie inside the
 * file.
 */
#include "bitmap.h"

#include "core/package_format.h"

//   0  u16 "BM"          14 u32 biSize (40)      28 u16 biBitCount
//   2  u32 file size     18 i32 biWidth          30 u32 biCompression
//  10  u32 pixel offset  22 i32 biHeight         46 u32 biClrUsed
//                        26 u16 biPlanes
bool check_bitmap_file(const Bytes& f, std::string& problem) {
  // A file shorter than the two headers cannot hold the fields read below.
  const uint32_t kFileHeader = 14, kInfoHeader = 40;
  if (f.size() < kFileHeader + kInfoHeader || f[0] != 'B' || f[1] != 'M') {
    problem = "not a .bmp file";
    return false;
  }
  const uint8_t* p = f.data();
  if (get_u32(p + 14) != kInfoHeader) {
    // Version 4 and 5 headers are longer; the installer takes the colour
    // table to start right after 40 bytes.
    problem = "the bitmap header is not a 40-byte BITMAPINFOHEADER (write it with convert ... BMP3:file.bmp)";
    return false;
  }
  // A negative height marks top-down rows; the width has to be positive.
  int32_t width = (int32_t)get_u32(p + 18), height = (int32_t)get_u32(p + 22);
  uint32_t bits = get_u16(p + 28), compression = get_u32(p + 30), used = get_u32(p + 46);
  // INT32_MIN is rejected because its negation below would overflow; the 65535 limits keep the row
  // arithmetic small.
  if (width <= 0 || height == 0 || height == INT32_MIN || width > 65535 || height > 65535 ||
      height < -65535) {
    problem = "bad picture size";
    return false;
  }
  if (compression != 0) {
    problem = "compressed or bit-field pictures are not supported (BI_RGB only)";
    return false;
  }
  uint64_t table;
  if (bits == 1 || bits == 4 || bits == 8) {
    // A biClrUsed of 0 means the full table for the depth: an 8-bit picture with biClrUsed 0 has
    // 256 entries, one with 16 has 16.
    table = used ? used : 1u << bits;
    if (table > (1u << bits)) {
      problem = "colour table larger than the bit depth allows";
      return false;
    }
  } else if (bits == 16 || bits == 24 || bits == 32) {
    // Pictures of these depths are read without a colour table.
    if (used != 0) {
      problem = "a colour table in a picture of more than 8 bits per pixel";
      return false;
    }
    table = 0;
  } else {
    problem = "unsupported bit depth " + std::to_string(bits);
    return false;
  }
  // For example, an 8-bit picture with 256 entries has its pixels at 14 + 40 + 1024 = 1078.
  uint64_t pixels_at = kFileHeader + kInfoHeader + table * 4;
  if (get_u32(p + 10) != pixels_at) {
    problem = "the pixel rows do not follow the colour table directly";
    return false;
  }
  // Rows are padded to 4 bytes: a 3-pixel 24-bit row is (72 + 31) / 32 * 4 = 12 bytes.
  uint64_t row = ((uint64_t)width * bits + 31) / 32 * 4;
  uint64_t rows = (uint64_t)(height < 0 ? -(int64_t)height : height);
  // Bytes after the last row are allowed here; packed_dib leaves them out.
  if (pixels_at + row * rows > f.size()) {
    problem = "the file ends before its last pixel row";
    return false;
  }
  return true;
}

bool packed_dib(const Bytes& f, Bytes& dib, std::string& problem) {
  if (!check_bitmap_file(f, problem)) return false;
  const uint8_t* p = f.data();
  int32_t width = (int32_t)get_u32(p + 18), height = (int32_t)get_u32(p + 22);
  uint32_t bits = get_u16(p + 28), used = get_u32(p + 46);
  // The same table size check_bitmap_file derived; 16, 24 and 32-bit pictures have none.
  uint32_t table = bits <= 8 ? (used ? used : 1u << bits) : 0;
  uint64_t row = ((uint64_t)width * bits + 31) / 32 * 4;
  uint64_t rows = (uint64_t)(height < 0 ? -(int64_t)height : height);
  // Skips the 14-byte file header.
  const uint8_t* header = p + 14;
  const uint8_t* colours = header + 40;
  const uint8_t* pixels = colours + table * 4;
  dib.assign(header, colours);
  dib.insert(dib.end(), colours, pixels);
  // A 16-entry 8-bit table gets 240 zero entries (960 bytes); offset 32 in the packed header is
  // biClrUsed, and 0 there means the full 256.
  if (bits == 8 && table < 256) {
    dib.resize(dib.size() + (256 - table) * 4, 0);
    store_u32(dib, 32, 0);  // biClrUsed
  }
  dib.insert(dib.end(), pixels, pixels + row * rows);
  return true;
}
