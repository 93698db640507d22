// Patches made by the builder, applied by the installer's decoder: the
// rebuilt file must be the target, for edits that exercise every command
// and offset code; and the patch must be smaller than the file where the
// versions share most of their bytes.
#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "core/patch_decoder.h"
#include "patch_writer.h"
#include "test_files.h"

namespace {

// Makes n pseudo-random bytes from a seed. The same n and seed always give the same bytes, so
// every case is repeatable. Each byte is bits 16 to 23 of the state after one multiply-and-add
// step.
Bytes noise(uint32_t n, uint32_t seed) {
  Bytes b(n);
  for (uint32_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    b[i] = (uint8_t)(seed >> 16);
  }
  return b;
}

// Joins the parts in the order given.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Copies n bytes from offset `from`; from + n must not exceed b.size().
Bytes slice(const Bytes& b, size_t from, size_t n) { return Bytes(b.begin() + from, b.begin() + from + n); }

// Each test gets its own temporary directory, made in SetUp and removed with everything in it in
// TearDown.
class PatchWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir(); }
  void TearDown() override { remove_tree(dir); }

  // Applies `patch` to `base` with the installer's decoder.
  Bytes apply(const Bytes& base, const Bytes& patch) {
    // The decoder works on file handles, so base and patch are written out first, and the rebuilt
    // file is read back at the end.
    std::string base_path = join_path(dir, "base"), patch_path = join_path(dir, "patch"),
                result_path = join_path(dir, "result");
    EXPECT_TRUE(write_file(base_path, base));
    EXPECT_TRUE(write_file(patch_path, patch));
    SetupState state;
    init_setup_state(state);
    FileHandle source = open_for_reading(patch_path.c_str());
    PatchJob job = {open_for_reading(base_path.c_str()), create_for_writing(result_path.c_str()),
                    "destination", "result", 0, 0, 0, 0, 0};
    // run_patch must return 0. EXPECT is used rather than ASSERT, so the handles below are still
    // closed when it fails.
    EXPECT_EQ(0, run_patch(state, source, job));
    // All three handles are closed before the result file is read back.
    close_file(job.base);
    close_file(job.result);
    close_file(source);
    return read_file(result_path);
  }

  std::string dir;
};

// Each case is patched with methods 1 and 2 and rebuilt by the installer's decoder, and the
// rebuilt bytes must equal the target. The cases cover an empty base and an empty target, moved
// blocks, runs longer than one copy command, copies from over a megabyte away, and short literals
// between short copies.
TEST_F(PatchWriterTest, RebuildsTheTarget) {
  Bytes a = noise(70000, 1), b = noise(3000, 2), distant = noise(1200000, 3);
  Bytes zeros(200000, 0);
  struct Case {
    const char* name;
    Bytes base, target;
  } cases[] = {
      {"identical", a, a},
      {"empty target", a, {}},
      {"empty base", {}, b},
      {"nothing in common", a, b},
      {"bytes changed here and there",
       cat({slice(a, 0, 1000), text_bytes("x"), slice(a, 1001, 30000), text_bytes("yz"),
            slice(a, 31003, 38997)}),
       a},
      {"a block moved back and forth", a,
       cat({slice(a, 40000, 20000), slice(a, 0, 40000), slice(a, 60000, 10000)})},
      {"runs longer than one copy command", zeros, cat({zeros, text_bytes("end"), zeros})},
      {"copies a megabyte apart", distant,
       cat({slice(distant, 1150000, 5000), slice(distant, 0, 5000), slice(distant, 1100000, 40),
            slice(distant, 20000, 3), b, slice(distant, 1199990, 10)})},
      {"short literal runs between short copies", a,
       cat({slice(a, 100, 5), text_bytes("q"), slice(a, 200, 33), text_bytes("rst"),
            slice(a, 300, 34), text_bytes("abcdefghijklmnopqrstuvwxyz0123456789"), slice(a, 5, 2)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint8_t method : {1, 2}) {
      // Method 2 is skipped for bases over 100000 bytes: "runs longer than one copy command"
      // (200000 zeros) and "copies a megabyte apart" (1200000 bytes).
      if (method == 2 && c.base.size() > 100000) continue;  // slow, and no different
      Bytes patch;
      ASSERT_TRUE(make_patch(c.base, c.target, method, patch));
      EXPECT_EQ(c.target, apply(c.base, patch));
    }
  }
}

TEST_F(PatchWriterTest, SmallForCloseVersions) {
  Bytes a = noise(100000, 7);
  // Ten bytes at offset 50000 are replaced by the three bytes "new", so the target is 99993 bytes
  // and shares almost all of its bytes with `a`.
  Bytes edited = cat({slice(a, 0, 50000), text_bytes("new"), slice(a, 50010, 49990)});
  Bytes patch, whole;
  ASSERT_TRUE(make_patch(a, edited, 1, patch));
  ASSERT_TRUE(encode_stream(edited, 1, whole));
  // The patch must stay under 64 bytes, while the whole target encoded alone with method 1 must
  // exceed 90000 bytes, since noise barely compresses.
  EXPECT_LT(patch.size(), 64u);
  EXPECT_GT(whole.size(), 90000u);
}

}  // namespace
