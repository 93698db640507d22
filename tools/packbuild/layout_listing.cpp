/*
 * Describes a layout block and a page pictures block as indented text lines for package listings.
 * Every offset read from a block is checked with fits before any record there is read, and a bad
 * offset becomes a note in the text rather than a failure. describe_layout walks the header, then
 * each used page-table entry and its control lists; describe_page_pictures walks the offset table
 * and prints each picture's size and depth.
 */
#include "layout_listing.h"

#include <stdarg.h>
#include <stdio.h>

#include "core/package_format.h"

namespace {


// True when `count` records of `size` bytes fit at `offset`.
bool fits(const Bytes& c, uint64_t offset, uint64_t count, uint64_t size) {
  // Comparing against the bytes left after the offset avoids overflowing offset + count * size.
  return offset <= c.size() && count * size <= c.size() - offset;
}

std::string line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string line(const char* format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// "4 controls", or where they should be when they lie outside the block.
std::string controls(const Bytes& c, uint64_t offset, uint32_t count) {
  std::string s = std::to_string(count) + (count == 1 ? " control" : " controls");
  // An offset of 0 means no list, so a nonzero count with offset 0 is also reported outside.
  if (count && (offset == 0 || !fits(c, offset, count, kControlRecordSize)))
    s += " (outside the block)";
  return s;
}

}  // namespace

std::string describe_layout(const Bytes& c) {
  // With the header cut short nothing else is read.
  if (c.size() < kLayoutHeaderSize) return "\n      layout header cut short";
  const uint8_t* p = c.data();
  std::string out = line("\n      layout %dx%d, button bar %d px, ",
                         (int32_t)get_u32(p + kLayoutClientWidth),
                         (int32_t)get_u32(p + kLayoutClientHeight),
                         (int32_t)get_u32(p + kLayoutButtonBarHeight));
  out += controls(c, get_u32(p + kLayoutButtonBarControls), get_u32(p + kLayoutButtonBarCount));
  for (int n = 0; n < kPageTableUsed; ++n) {
    uint32_t at = get_u32(p + kLayoutPageTable + 4 * n);
    // Page-table entries of 0 have no page record.
    if (at == 0) continue;
    out += line("\n      page %d: ", n);
    if (!fits(c, at, 1, kPageRecordSize)) {
      out += "record outside the block";
      continue;
    }
    const uint8_t* r = p + at;
    uint32_t page_list = get_u32(r + 48), banner_list = get_u32(r + 52);
    // Control offsets count from the page record: a record at 200 with list offset 56 has its
    // controls at 256.
    out += controls(c, page_list ? (uint64_t)at + page_list : 0, get_u16(r + 44));
    out += line(", flags 0x%X", get_u32(r));
    // Side width at 16, side picture at 24, banner height at 28, banner picture at 40 in the page
    // record.
    int32_t side = (int32_t)get_u32(r + 16), banner = (int32_t)get_u32(r + 28);
    if (side) out += line(", side panel %d px, picture %d", side, (int32_t)get_u32(r + 24));
    if (banner)
      out += line(", banner %d px, picture %d, ", banner, (int32_t)get_u32(r + 40)) +
             controls(c, banner_list ? (uint64_t)at + banner_list : 0, get_u16(r + 46));
  }
  return out;
}

std::string describe_page_pictures(const Bytes& c) {
  if (c.size() < 4) return "\n      pictures cut short";
  uint32_t count = get_u32(&c[0]);
  std::string out = ": " + std::to_string(count) + (count == 1 ? " picture" : " pictures");
  for (uint32_t n = 1; n <= count; ++n) {
    // Offset n is at byte 4n; once one is missing, later ones are too, so the walk stops.
    if (!fits(c, 4ull * n, 1, 4)) return out + "\n      offsets cut short";
    uint32_t at = get_u32(&c[4 * n]);
    // 40 bytes: a BITMAPINFOHEADER, whose width, height and bit count sit at 4, 8 and 14.
    if (!fits(c, at, 1, 40)) {
      out += line("\n      picture %u: outside the block", n);
      continue;
    }
    const uint8_t* h = &c[at];
    out += line("\n      picture %u at %u: %dx%d", n, at, (int32_t)get_u32(h + 4),
                (int32_t)get_u32(h + 8));
    out += line(", %u bits", (unsigned)get_u16(h + 14));
  }
  return out;
}
