// The installer builds libbzip2's tables at run time; they must equal the
// library's own, which this test program links.
#include <gtest/gtest.h>
#include <string.h>

#define BZ2_crc32Table built_crc32_table
#define BZ2_rNums built_rand_numbers
#define build_bzip2_tables build_tables_for_test
#include "../../setup/core/bzip2_tables.cpp"
#undef BZ2_crc32Table
#undef BZ2_rNums

extern "C" unsigned int BZ2_crc32Table[256];
extern "C" int BZ2_rNums[512];

TEST(Bzip2Tables, EqualTheLibrarys) {
  build_tables_for_test();
  EXPECT_EQ(0, memcmp(built_crc32_table, BZ2_crc32Table, sizeof built_crc32_table));
  EXPECT_EQ(0, memcmp(built_rand_numbers, BZ2_rNums, sizeof built_rand_numbers));
}
