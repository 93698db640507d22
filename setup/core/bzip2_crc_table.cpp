// libbzip2's CRC table, built at first use instead of carried in the
// installer's image (1 KiB of the stub). Linked before the library, so its
// own table is never pulled in.
#include "bzip2_crc_table.h"

extern "C" unsigned int BZ2_crc32Table[256];
unsigned int BZ2_crc32Table[256];

void build_bzip2_crc_table() {
  if (BZ2_crc32Table[1]) return;
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = i << 24;
    for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    BZ2_crc32Table[i] = c;
  }
}
