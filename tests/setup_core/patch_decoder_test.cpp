// Patch streams against a real base file: every command form, every offset
// code with its bias, the position rule, packed and wide stream heads, and
// the data errors with the file each one names.
#include <bzlib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "core/error_codes.h"
#include "core/patch_decoder.h"
#include "core/streams.h"
#include "test_files.h"

namespace {

// Must exceed 0x100000 + 16416 so the escaped-offset cases stay inside the base. It also leaves
// room for the 1050616 bytes that the large-output test reads.
const uint32_t kBaseSize = 1100000;  // reaches the escaped offsets

// Top byte of a multiplicative hash of the position, so neighbouring base bytes differ and a copy
// from a wrong offset shows up as a mismatch.
uint8_t base_byte(uint32_t i) { return (uint8_t)((i * 2654435761u) >> 24); }

// Reads two hex digits at a time and skips spaces, so inputs are written as whole byte pairs.
Bytes hex(const char* text) {
  Bytes b;
  unsigned v;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    sscanf(p, "%2x", &v);
    b.push_back((uint8_t)v);
    p += 2;
  }
  return b;
}

void put_u16(Bytes& b, uint32_t v) {
  b.push_back((uint8_t)v);
  b.push_back((uint8_t)(v >> 8));
}

// Stream head and bytes; `wide` bit 1 = u32 length, bit 2 = u32 packed length.
Bytes stream(const Bytes& content, uint8_t method = 0, uint8_t wide = 0) {
  // Bit 0 marks a packed stream and is ORed with the wide bits. The length after the head is
  // always the unpacked size, little-endian.
  Bytes out = {(uint8_t)((method ? 1 : 0) | wide)};
  (wide & 2) ? put_u32(out, (uint32_t)content.size()) : put_u16(out, (uint32_t)content.size());
  // An empty stream is only the head and its zero length: no packed length and no method byte
  // follow.
  if (content.empty()) return out;
  if (!method) {
    out.insert(out.end(), content.begin(), content.end());
    return out;
  }
  // Leaves room for compressor output larger than its input. The first byte is the method, and the
  // packed length written below counts it.
  Bytes packed(content.size() * 2 + 700);
  packed[0] = method;
  if (method == 1) {
    uLongf n = (uLongf)packed.size() - 1;
    EXPECT_EQ(Z_OK, compress2(&packed[1], &n, content.data(), (uLong)content.size(), 9));
    packed.resize(1 + n);
  } else {
    unsigned n = (unsigned)packed.size() - 1;
    EXPECT_EQ(BZ_OK, BZ2_bzBuffToBuffCompress((char*)&packed[1], &n, (char*)content.data(),
                                              (unsigned)content.size(), 9, 0, 0));
    packed.resize(1 + n);
  }
  (wide & 4) ? put_u32(out, (uint32_t)packed.size()) : put_u16(out, (uint32_t)packed.size());
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

// A piece of the expected result: base bytes [at, at + length), or text.
struct Piece {
  uint32_t at, length;
  const char* text;
};

// Each test gets a fresh temporary folder holding a base file of kBaseSize hash bytes. The package
// path is set to setup.exe, the name that stream-level errors must report.
class PatchDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_setup_state(state);
    dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    base_path = join_path(dir, "base.$$A");
    result_path = join_path(dir, "base.$AA");
    copy_path(state.package_path, "setup.exe");
    Bytes base(kBaseSize);
    for (uint32_t i = 0; i < kBaseSize; ++i) base[i] = base_byte(i);
    ASSERT_TRUE(write_file(base_path, base));
  }
  void TearDown() override { remove_tree(dir); }

  // Runs the patch held by `patch_bytes`; `result` receives the new file.
  int run(const Bytes& patch_bytes, Bytes& result, int from = 0, int to = 0,
          bool writable = true) {
    // The patch goes to patch.bin and is opened as the source. With writable false, an empty
    // result file is opened for reading only, so every write to it fails. The job carries a
    // display name for the destination, the result path, an expected size of 100000, the progress
    // range and two trailing zeros.
    std::string source_path = join_path(dir, "patch.bin");
    EXPECT_TRUE(write_file(source_path, patch_bytes));
    if (!writable) write_file(result_path, {});
    FileHandle source = open_for_reading(source_path.c_str());
    job = {open_for_reading(base_path.c_str()),
           writable ? create_for_writing(result_path.c_str()) : open_for_reading(result_path.c_str()),
           "C:\\Game\\game.exe", result_path.c_str(), 100000, from, to, 0, 0};
    int code = run_patch(state, source, job);
    // All three handles are closed before the result is read back, so everything written is on
    // disk.
    close_file(job.base);
    close_file(job.result);
    close_file(source);
    result = read_file(result_path);
    return code;
  }

  SetupState state;
  PatchJob job;
  std::string dir, base_path, result_path;
};

// Text pieces stand for literals; the others are runs of base bytes starting at at.
Bytes expected_from(const std::vector<Piece>& pieces) {
  Bytes out;
  for (const Piece& p : pieces) {
    if (p.text) {
      out.insert(out.end(), p.text, p.text + strlen(p.text));
    } else {
      for (uint32_t i = 0; i < p.length; ++i) out.push_back(base_byte(p.at + i));
    }
  }
  return out;
}

struct GoodCase {
  const char* name;
  const char* commands;  // hex
  const char* literals;
  std::vector<Piece> expected;
};

// A copy offset is relative to the base position just after the previous copy. In the one-byte
// case, 31 from 0 copies bytes 31 and 32, so -1 then starts at 32, and -32 from 34 lands on 2.
// Literals do not move that position, as the literals-first case shows with +31 from 2 giving 33.
const GoodCase kGood[] = {
    {"literal runs of 1 and 32", "80 9F", "abcdefghijklmnopqrstuvwxyz0123456",
     {{0, 0, "abcdefghijklmnopqrstuvwxyz0123456"}}},
    {"shortest copy, offset 0", "01 80", "", {{0, 2, nullptr}}},
    {"0x7F copies 128, 0x00 with n = 0 copies 129", "7F 80 00 00 00 80", "",
     {{0, 128, nullptr}, {128, 129, nullptr}}},
    {"0x00 with n = 0xFFFF copies 65664", "00 FF FF 80", "", {{0, 65664, nullptr}}},
    {"literals come before the copy of the same command", "A0 80 FF 9F", "xyzw",
     {{0, 0, "x"}, {0, 2, nullptr}, {0, 0, "yzw"}, {33, 33, nullptr}}},
    {"one-byte offsets 31, -1 and -32", "01 9F 01 BF 01 A0", "",
     {{31, 2, nullptr}, {32, 2, nullptr}, {2, 2, nullptr}}},
    {"15-bit offsets: 16383 + 32, -16384 - 32, 0 + 32, -1 - 32", "01 3F FF 01 40 00 01 00 00 01 7F FF",
     "", {{16415, 2, nullptr}, {1, 2, nullptr}, {35, 2, nullptr}, {4, 2, nullptr}}},
    {"22-bit offsets: 0 + 16416 and -1 - 16416", "01 C0 00 00 01 FF FF FF", "",
     {{16416, 2, nullptr}, {1, 2, nullptr}}},
    {"22-bit offset just below the escape", "01 CF FF FF", "", {{0xFFFFF + 16416, 2, nullptr}}},
    {"escaped offsets 0x100000 + 16416 and back to 0",
     "01 D0 00 00 00 10 00 00 01 D0 00 00 FF EF FF FE", "",
     {{0x100000 + 16416, 2, nullptr}, {0, 2, nullptr}}},
    {"a copy that ends at the end of the base", "01 D0 00 00 00 10 88 BE", "",
     {{kBaseSize - 2, 2, nullptr}}},
    {"no commands at all", "", "", {}},
};

// Each good case is a raw command stream followed by a raw literal stream. Besides the output
// bytes, the job must count them and fold them into the rolling checksum, starting from zero.
TEST_F(PatchDecoderTest, CommandsAndOffsetCodes) {
  for (const GoodCase& c : kGood) {
    SCOPED_TRACE(c.name);
    Bytes literals(c.literals, c.literals + strlen(c.literals)), result;
    Bytes patch = stream(hex(c.commands));
    Bytes lit = stream(literals);
    patch.insert(patch.end(), lit.begin(), lit.end());
    ASSERT_EQ(0, run(patch, result));
    Bytes expected = expected_from(c.expected);
    EXPECT_EQ(expected, result);
    EXPECT_EQ(expected.size(), job.written);
    EXPECT_EQ(rolling_checksum(0, expected.data(), (uint32_t)expected.size()), job.checksum);
  }
}

TEST_F(PatchDecoderTest, PackedAndWideStreamHeads) {
  // The rows cover both pack methods on each stream, a u32 length alone, a u32 packed length
  // alone, and both at once (wide 6).
  const struct {
    uint8_t command_method, command_wide, literal_method, literal_wide;
  } kHeads[] = {{1, 0, 2, 0}, {2, 6, 1, 2}, {0, 2, 1, 4}, {1, 6, 0, 2}};
  // The literals-before-copy case is used because it fills both streams.
  const GoodCase& c = kGood[4];
  for (const auto& h : kHeads) {
    SCOPED_TRACE(testing::Message() << (int)h.command_method << (int)h.command_wide
                                    << (int)h.literal_method << (int)h.literal_wide);
    Bytes patch = stream(hex(c.commands), h.command_method, h.command_wide), result;
    Bytes lit = stream(text_bytes(c.literals), h.literal_method, h.literal_wide);
    patch.insert(patch.end(), lit.begin(), lit.end());
    ASSERT_EQ(0, run(patch, result));
    EXPECT_EQ(expected_from(c.expected), result);
  }
}

TEST_F(PatchDecoderTest, LargeOutputPassesThroughTheBufferInOrder) {
  // 16 copies of 65664, every second one after a literal and one byte
  // back: many 32 KiB blocks.
  Bytes commands, literals;
  std::vector<Piece> pieces;
  uint32_t p = 0;
  for (int i = 0; i < 16; ++i) {
    // The odd command is one literal and then a 65664-byte copy at offset -1, so p steps back one
    // to reread the last base byte. The output totals 16 x 65664 + 8 = 1050632 bytes, and the last
    // copy ends at base byte 1050616, inside the base.
    Bytes cmd = hex(i % 2 ? "80 00 FF FF BF" : "00 FF FF 80");
    commands.insert(commands.end(), cmd.begin(), cmd.end());
    if (i % 2) {
      literals.push_back('L');
      pieces.push_back({0, 0, "L"});
      p -= 1;
    }
    pieces.push_back({p, 65664, nullptr});
    p += 65664;
  }
  // Only the command stream is zlib-packed; the literals stay raw.
  Bytes patch = stream(commands, 1), lit = stream(literals), result;
  patch.insert(patch.end(), lit.begin(), lit.end());
  ASSERT_EQ(0, run(patch, result));
  EXPECT_EQ(expected_from(pieces), result);
}

struct BadCase {
  const char* name;
  Bytes patch;
  int code;
  const char* argument;  // "result", "destination", "package"
};

// Builds a patch from a raw command stream and a raw literal stream, with the literal text taken
// through text_bytes.
Bytes two(const char* commands, const char* literals) {
  Bytes patch = stream(hex(commands)), lit = stream(text_bytes(literals));
  patch.insert(patch.end(), lit.begin(), lit.end());
  return patch;
}

TEST_F(PatchDecoderTest, DataErrorsNameTheirFile) {
  // There are three groups. Copies outside the base name the destination display name. Commands or
  // literals that run out mid-command fail as a write error on the result. Broken heads or packing
  // name the package: 01 0A 00 40 00 01 78 9C announces 10 bytes with 64 packed ones, of which
  // only three are present.
  const BadCase kBad[] = {
      {"a copy past the end of the base", two("01 D0 00 00 00 10 88 BF", ""), kErrCorrupt,
       "destination"},
      {"a copy before the start of the base", two("01 BF", ""), kErrCorrupt, "destination"},
      {"the literal stream runs out", two("82", "ab"), kErrCannotWrite, "result"},
      {"literals wanted from an empty literal stream", two("A0 80", ""), kErrCannotWrite, "result"},
      {"0x00 without its length", two("00 05", ""), kErrCannotWrite, "result"},
      {"a copy without its offset code", two("01", ""), kErrCannotWrite, "result"},
      {"a 15-bit offset code cut short", two("01 00", ""), kErrCannotWrite, "result"},
      {"an escape cut short", two("01 D0 00 00 00 10", ""), kErrCannotWrite, "result"},
      {"no stream at all", {}, kErrCorrupt, "package"},
      {"a length cut short", hex("00 05"), kErrCorrupt, "package"},
      {"no literal stream", stream(hex("01 80")), kErrCorrupt, "package"},
      {"a raw stream longer than its bytes", hex("00 0A 00 01 80 80"), kErrCorrupt, "package"},
      {"a packed length longer than its bytes", hex("01 0A 00 40 00 01 78 9C"), kErrCorrupt,
       "package"},
      {"a packed stream that does not unpack", hex("01 0A 00 05 00 01 01 02 03 04"),
       kErrInvalidData, "package"},
      {"a packed stream of an unknown method", hex("01 0A 00 05 00 07 01 02 03 04"),
       kErrInvalidData, "package"},
  };
  for (const BadCase& c : kBad) {
    SCOPED_TRACE(c.name);
    Bytes result;
    // Preset, so a case that fails without setting the name is caught.
    copy_path(state.message_argument, "untouched");
    EXPECT_EQ(c.code, run(c.patch, result));
    std::string expected = strcmp(c.argument, "result") == 0        ? result_path
                           : strcmp(c.argument, "destination") == 0 ? "C:\\Game\\game.exe"
                                                                    : "setup.exe";
    EXPECT_EQ(expected, state.message_argument);
  }
}

TEST_F(PatchDecoderTest, AFailedWriteNamesTheResult) {
  Bytes result;
  // The result is opened read-only, so writing its one literal fails.
  EXPECT_EQ(kErrCannotWrite, run(two("80", "a"), result, 0, 0, false));
  EXPECT_EQ(result_path, state.message_argument);
}

// The progress callback takes no user pointer, so the collected percentages go through this
// global.
std::vector<int>* g_reported;
void record_progress(SetupState&, int percent) { g_reported->push_back(percent); }

TEST_F(PatchDecoderTest, ProgressRisesOnceForEachChangeUpToTheEnd) {
  std::vector<int> reported;
  g_reported = &reported;
  state.callbacks.show_progress = record_progress;
  // 100,000 bytes (the expected size) in copies of 128.
  Bytes commands;
  // 781 x 128 = 99968 bytes plus a 32-byte copy makes exactly 100000, the expected size given to
  // the job.
  for (int i = 0; i < 781; ++i) commands.insert(commands.end(), {0x7F, 0x80});
  commands.insert(commands.end(), {0x1F, 0x80});
  Bytes result;
  ASSERT_EQ(0, run(two("", ""), result, 10, 30));  // nothing written: nothing reported
  EXPECT_TRUE(reported.empty());
  Bytes patch = stream(commands), lit = stream({});
  patch.insert(patch.end(), lit.begin(), lit.end());
  ASSERT_EQ(0, run(patch, result, 10, 30));
  ASSERT_EQ(100000u, result.size());
  // from + (written / 10000 + 1) * 20 / 11: 11 to 30, each value once.
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(30, reported.back());
  for (size_t i = 1; i < reported.size(); ++i) EXPECT_LT(reported[i - 1], reported[i]);
  reported.clear();
  // With from equal to to there is no range to move through, and nothing is reported.
  ASSERT_EQ(0, run(patch, result, 40, 40));
  EXPECT_TRUE(reported.empty());
}

}  // namespace
