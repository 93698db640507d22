// libbzip2's two constant tables, built at first use instead of carried in
// the installer's image (3 KiB of the stub; the randomisation numbers come
// packed from the library's own source). Linked before the library, so its
// tables are never pulled in.
#include "core/bzip2_tables.h"

#include "bzip2_rand_numbers.h"

extern "C" unsigned int BZ2_crc32Table[256];
extern "C" int BZ2_rNums[512];
unsigned int BZ2_crc32Table[256];
int BZ2_rNums[512];

void build_bzip2_tables() {
  if (BZ2_crc32Table[1]) return;
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = i << 24;
    for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    BZ2_crc32Table[i] = c;
  }
  for (unsigned i = 0, bit = 0; i < 512; ++i, bit += 10) {
    const unsigned char* p = kPackedRandNumbers + bit / 8;
    BZ2_rNums[i] = ((p[0] | p[1] << 8 | p[2] << 16) >> (bit % 8)) & 0x3FF;
  }
}
