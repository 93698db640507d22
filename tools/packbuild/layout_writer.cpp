#include "layout_writer.h"

#include <string.h>

#include "package_writer.h"

namespace {

//   0 u32 page flags          24 i32 side picture      44 u16 page control count
//   4 u32 page colour         28 i32 banner height     46 u16 banner control count
//   8 u32 page text colour    32 u32 banner colour     48 u32 page controls
//  12 u32 edit colour         36 u32 banner text col.  52 u32 banner controls
//  16 i32 side panel width    40 i32 banner picture    (both from the record)
//  20 u32 side panel colour

void append_controls(Bytes& b, const std::vector<ControlRecord>& controls) {
  for (const ControlRecord& c : controls) append_bytes(b, encode_control_record(c));
}

// Appends an optional text and stores its offset (0 when absent).
void put_text(Bytes& b, uint32_t offset_at, const Text& text) {
  if (!text) return;
  store_u32(b, offset_at, (uint32_t)b.size());
  append_text(b, *text);
}

}  // namespace

//   0 u16 kind   4 u32 style     12 u32 control flags   20 i32 top     28 i32 bottom
//   2 u16 id     8 u32 exstyle   16 i32 left            24 i32 right
Bytes encode_control_record(const ControlRecord& c) {
  Bytes b;
  append_u16(b, c.kind);
  append_u16(b, c.id);
  append_u32(b, c.style);
  append_u32(b, c.exstyle);
  append_u32(b, c.flags);
  append_u32(b, (uint32_t)c.left);
  append_u32(b, (uint32_t)c.top);
  append_u32(b, (uint32_t)c.right);
  append_u32(b, (uint32_t)c.bottom);
  return b;
}

Bytes encode_page_record(const PageRecord& p) {
  Bytes b;
  append_u32(b, p.flags);
  append_u32(b, p.colour);
  append_u32(b, p.text_colour);
  append_u32(b, p.edit_colour);
  append_u32(b, (uint32_t)p.side_width);
  append_u32(b, p.side_colour);
  append_u32(b, (uint32_t)p.side_picture);
  append_u32(b, (uint32_t)p.banner_height);
  append_u32(b, p.banner_colour);
  append_u32(b, p.banner_text_colour);
  append_u32(b, (uint32_t)p.banner_picture);
  append_u16(b, (uint16_t)p.controls.size());
  append_u16(b, (uint16_t)p.banner_controls.size());
  // Offsets of absent lists stay 0.
  uint32_t banner_at = kPageRecordSize + kControlRecordSize * (uint32_t)p.controls.size();
  append_u32(b, p.controls.empty() ? 0 : kPageRecordSize);
  append_u32(b, p.banner_controls.empty() ? 0 : banner_at);
  return b;
}

Bytes encode_layout(const LayoutSettings& l) {
  Bytes b(kLayoutHeaderSize, 0);
  store_u32(b, kLayoutFlags, l.flags);
  store_u32(b, kLayoutColour1, l.colour1);
  store_u32(b, kLayoutColour2, l.colour2);
  store_u32(b, kLayoutClientWidth, (uint32_t)l.client_width);
  store_u32(b, kLayoutClientHeight, (uint32_t)l.client_height);
  store_u32(b, kLayoutButtonBarFlags, l.button_bar_flags);
  Bytes font = encode_logfont(l.font);
  memcpy(&b[kLayoutFont], font.data(), kLogFontSize);
  store_u32(b, kLayoutButtonBarColour, l.button_bar_colour);
  store_u32(b, kLayoutButtonBarHeight, (uint32_t)l.button_bar_height);
  store_u32(b, kLayoutInstalledRoot, l.installed_root);
  const LayoutDesign& d = l.design;
  store_u32(b, kLayoutButtonBarCount, (uint32_t)d.button_bar.size());
  if (!d.button_bar.empty()) store_u32(b, kLayoutButtonBarControls, (uint32_t)b.size());
  append_controls(b, d.button_bar);
  for (const PageRecord& p : d.pages) {
    store_u32(b, kLayoutPageTable + 4 * p.number, (uint32_t)b.size());
    append_bytes(b, encode_page_record(p));
    append_controls(b, p.controls);
    append_controls(b, p.banner_controls);
  }
  put_text(b, kLayoutInstalledKey, l.installed_key);
  put_text(b, kLayoutRequiredFile, l.required_file);
  put_text(b, kLayoutDataFilePrefix, l.data_file_prefix);
  return b;
}

Bytes encode_page_pictures(const std::vector<PagePicture>& pictures) {
  Bytes b;
  append_u32(b, (uint32_t)pictures.size());
  uint32_t at = 4 + 4 * (uint32_t)pictures.size();
  for (const PagePicture& p : pictures) {
    append_u32(b, at);
    at += (uint32_t)p.dib.size();
  }
  for (const PagePicture& p : pictures) append_bytes(b, p.dib);
  return b;
}
