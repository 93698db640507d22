// SHA-256 as the installer computes it: natively through libcrypto, under
// Wine through the real CryptoAPI of Windows (the same test in both).
#include <gtest/gtest.h>
#include <stdio.h>

#include "core/digest.h"
#include "test_files.h"

namespace {

std::string hex(const uint8_t* digest) {
  std::string out;
  char two[3];
  for (uint32_t i = 0; i < kDigestSize; ++i) {
    snprintf(two, sizeof two, "%02x", digest[i]);
    out += two;
  }
  return out;
}

std::string digest_of(const Bytes& data) {
  uint8_t digest[kDigestSize];
  EXPECT_TRUE(digest_bytes(data.data(), data.size(), digest));
  return hex(digest);
}

// FIPS 180-2, appendix B, and the empty message.
TEST(Digest, KnownVectors) {
  struct Case {
    Bytes message;
    const char* digest;
  } cases[] = {
      {text_bytes(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {text_bytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {text_bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {Bytes(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.size());
    EXPECT_EQ(c.digest, digest_of(c.message));
  }
  // Fed in pieces, the same digest as in one go.
  DigestContext context = {};
  uint8_t digest[kDigestSize];
  ASSERT_TRUE(digest_begin(context));
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(digest_add(context, Bytes(1000, 'a').data(), 1000));
  ASSERT_TRUE(digest_end(context, digest));
  EXPECT_EQ("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0", hex(digest));
  // Ended at once: the digest of nothing.
  ASSERT_TRUE(digest_begin(context));
  ASSERT_TRUE(digest_end(context, digest));
  EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", hex(digest));
}

// A range of a file without the 32 bytes of its hole: the digest of exactly
// the bytes that remain, wherever the hole lies against the reading chunks.
TEST(Digest, FileRangesLeaveOutTheirHole) {
  Bytes data(40000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (uint8_t)(i * 7 + (i >> 9));
  std::string dir = make_temp_dir();
  std::string path = join_path(dir, "data.bin");
  ASSERT_TRUE(write_file(path, data));
  FileHandle file = open_for_reading(path.c_str());
  ASSERT_TRUE(is_valid(file));
  struct Case {
    uint32_t from, to, hole;
  } cases[] = {
      {0, 40000, 40000},   // no hole
      {0, 40000, 0},       // at the start
      {0, 40000, 16384},   // at a chunk boundary
      {0, 40000, 16370},   // across one
      {1020, 30000, 5000},
      {1020, 30000, 29968},  // its last 32 bytes
      {1020, 30000, 29990},  // reaching past the end: the rest goes
      {1020, 30000, 500},    // before the range: nothing left out
      {100, 100, 100},       // empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to) + " without " +
                 std::to_string(c.hole));
    Bytes expected;
    for (uint32_t i = c.from; i < c.to; ++i)
      if (i < c.hole || i >= c.hole + kDigestSize) expected.push_back(data[i]);
    uint8_t digest[kDigestSize];
    ASSERT_TRUE(digest_bytes(expected.data(), expected.size(), digest));
    EXPECT_TRUE(file_has_digest(file, c.from, c.to, c.hole, digest));
    digest[kDigestSize - 1] ^= 1;
    EXPECT_FALSE(file_has_digest(file, c.from, c.to, c.hole, digest));
  }
  // A range past the file's end cannot be read.
  uint8_t digest[kDigestSize];
  ASSERT_TRUE(digest_bytes(data.data(), data.size(), digest));
  EXPECT_TRUE(file_has_digest(file, 0, 40000, 40000, digest));
  EXPECT_FALSE(file_has_digest(file, 0, 40001, 40001, digest));
  close_file(file);
  remove_tree(dir);
}

}  // namespace
