/*
 * Checks the figures shown on a setup page: paths shortened to fit a width, the disk space a file
 * list needs, free space in megabytes, and rounding to whole clusters. Each test runs a table of
 * inputs through one function and compares exact results. Many cases sit at the limits where
 * rounding or the 32-bit range could go wrong.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "actions/page_figures.h"
#include "package_fixture.h"

namespace {

TEST(PageFigures, ShortenPath) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"C:\\Program Files\\Some Vendor\\Product\\data\\file.dat",
       "C:\\Program Files\\...\\file.dat"},
      {"C:\\Program Files\\Produc\\file.dat", "C:\\Program Files\\...\\file.dat"},
      {"C:\\abcdefghijklmnopqrstuv\\x.d", "C:\\abcdefghijklmnopqrstuv\\x.d"},  // 29: as it is
      {"C:\\abcdefghijklmnopqrstuvw\\x.d", "C:\\abcdefghijklmnopqrstuvw\\x.d"},  // 30
      {"C:\\abcdefghijklmnopqrstuvwx\\y.d", "C:\\...\\y.d"},                   // 31
      {"abcdefghijklmnopqrstuvwxyz0123456789.dat", "abcdefghijklmnopqrstuvwxyz0123456789.dat"},
      {"C:\\a very long file name without folders.dat",  // one backslash
       "C:\\a very long file name without folders.dat"},
      {"C:\\ab\\a very long file name in a folder.dat",  // last too near first
       "C:\\ab\\a very long file name in a folder.dat"},
      {"C:\\abc\\a very long file name in a folder.dat", "C:\\...\\a very long file name in a folder.dat"},
      // The next folder would fit but lies too near the file name.
      {"C:\\Program Files\\xy\\file1234.dat", "C:\\...\\file1234.dat"},
      {"\\\\server\\share\\folder\\deeper\\file.txt", "\\\\server\\share\\...\\file.txt"},
  };
  for (const Case& c : cases) {
    char text[300];
    strcpy(text, c.text);
    // The path is shortened in place to at most 30 characters, and the 29, 30 and 31 cases bracket
    // that limit. Keeping the first folder can still be too long: "C:\Program
    // Files\...\file1234.dat" would be 33 characters. The result then falls back to the drive and
    // the file name.
    shorten_path(text, 30);
    EXPECT_STREQ(c.expected, text) << c.text;
  }
}

TEST(PageFigures, SpaceNeededCountsWholeClustersOfEveryRecord) {
  struct Case {
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> flags;
    uint32_t cluster_kib;
    uint32_t expected;
  } cases[] = {
      {{1, 4097, 8192}, {}, 4, 1},               // 4096 + 8192 + 8192 bytes
      {{}, {}, 4, 0},
      {{0x100000}, {}, 1, 1},                     // exactly one megabyte
      {{0x100001}, {}, 1, 2},
      {{0x100000, 1}, {0, 0x300}, 64, 2},         // flags do not matter here
      {{0xFFFFF000, 0xFFFFF000}, {}, 4, 8192},    // past 4 GiB
      {{0xFFFFFFFF}, {}, 32, 4096},               // its last cluster ends at 4 GiB
  };
  for (const Case& c : cases) {
    std::vector<TestFileRecord> records(c.sizes.size());
    for (size_t i = 0; i < records.size(); ++i) {
      records[i].size = c.sizes[i];
      if (i < c.flags.size()) records[i].flags = c.flags[i];
      // Each record gets a one-string name so file_list can build it; only sizes and flags vary.
      records[i].strings = {"f"};
    }
    Bytes list = file_list(records);
    // The first four bytes of the file_list output come before the records and are skipped. The
    // first case sums 4096 + 8192 + 8192 = 20480 bytes, which rounds up to one megabyte. The 4 GiB
    // cases need the sum kept wider than 32 bits.
    EXPECT_EQ(c.expected, needed_megabytes(list.data() + 4, (uint32_t)records.size(), c.cluster_kib))
        << c.sizes.size() << " records";
  }
  // With no list and no records the result is zero.
  EXPECT_EQ(0u, needed_megabytes(nullptr, 0, 4));
}

TEST(PageFigures, AvailableMegabytesRoundUp) {
  struct Case {
    uint32_t kib, expected;
  } cases[] = {
      {0, 0},           {1, 1},           {1024, 1}, {1025, 2},
      {0xFFFFFFFF, 0},  // unknown
      {0xFFFFFFFE, 4194304},  // 4 TiB or more
      {0xFFFFFBFF, 4194303},
  };
  // Kilobytes round up to whole megabytes, so 1025 gives 2. The two cases near the top check that
  // the rounding does not wrap in 32 bits: 0xFFFFFBFF / 1024 is just under 4194303.
  for (const Case& c : cases) EXPECT_EQ(c.expected, available_megabytes(c.kib)) << c.kib;
}

TEST(PageFigures, WholeClusters) {
  EXPECT_EQ(0u, whole_clusters(0, 4096));
  EXPECT_EQ(4096u, whole_clusters(1, 4096));
  EXPECT_EQ(8192u, whole_clusters(4097, 4096));
  EXPECT_EQ(0xFFFFF000u, whole_clusters(0xFFFFEFFF, 4096));
  // The result is wider than 32 bits: rounding 0xFFFFFFFF up to a 4096-byte cluster gives exactly
  // 4 GiB.
  EXPECT_EQ(0x100000000u, whole_clusters(0xFFFFFFFF, 4096));
}

}  // namespace
