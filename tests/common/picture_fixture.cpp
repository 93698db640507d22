#include "picture_fixture.h"

static void put_u16(Bytes& b, uint16_t v) {
  b.push_back((uint8_t)v);
  b.push_back((uint8_t)(v >> 8));
}

Bytes packed_dib(const TestPicture& p) {
  Bytes b;
  put_u32(b, p.header_size);
  put_u32(b, (uint32_t)p.width);
  put_u32(b, (uint32_t)p.height);
  put_u16(b, p.planes);
  put_u16(b, p.bits);
  put_u32(b, p.compression);
  put_u32(b, 0);  // image size
  put_u32(b, 0);
  put_u32(b, 0);
  put_u32(b, p.colours_used);
  put_u32(b, 0);
  uint32_t entries = p.table_entries;
  if (entries == ~0u) entries = p.colours_used ? p.colours_used : p.bits <= 8 ? 1u << p.bits : 0;
  for (uint32_t i = 0; i < entries; ++i) put_u32(b, p.fill);
  int64_t stride = ((int64_t)p.width * p.bits + 31) / 32 * 4;
  int64_t rows = p.height < 0 ? -(int64_t)p.height : p.height;
  int64_t bytes = p.row_bytes >= 0 ? p.row_bytes : stride * rows;
  for (int64_t i = 0; i < bytes; ++i) {
    int pixel_bytes = p.bits / 8;
    b.push_back(pixel_bytes >= 3 ? (uint8_t)(p.fill >> (8 * ((i % stride) % pixel_bytes))) : 0);
  }
  return b;
}

Bytes page_pictures_block(const std::vector<Bytes>& pictures) {
  Bytes b;
  put_u32(b, (uint32_t)pictures.size());
  uint32_t offset = 4 + 4 * (uint32_t)pictures.size();
  for (const Bytes& p : pictures) {
    put_u32(b, p.empty() ? 0 : offset);
    offset += (uint32_t)p.size();
  }
  for (const Bytes& p : pictures) b.insert(b.end(), p.begin(), p.end());
  return b;
}
