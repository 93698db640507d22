// Decoding of stored streams: results, composed error codes, output, byte
// counts and checksums, for streams made by other encoders.
#include <gtest/gtest.h>
#include <string.h>

#include "core/error_codes.h"
#include "core/streams.h"
#include "test_files.h"

namespace {

const uint32_t kUntouched = 0xABCD;  // preset to see whether a decoding set the code

class StreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_setup_state(state);
    state.last_stream_error = kUntouched;
    dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { remove_tree(dir); }

  // Writes method byte + stream into a source file and opens it.
  FileHandle source_with(uint8_t method, const Bytes& stream, const Bytes& trailer = {}) {
    // The method byte goes first and is counted in the packed size the tests pass, hence size + 1
    // throughout.
    Bytes file = {method};
    file.insert(file.end(), stream.begin(), stream.end());
    file.insert(file.end(), trailer.begin(), trailer.end());
    std::string path = join_path(dir, "source.bin");
    EXPECT_TRUE(write_file(path, file));
    return open_for_reading(path.c_str());
  }

  int to_memory(uint8_t method, const Bytes& stream, Bytes& out, uint32_t room,
                uint32_t packed) {
    FileHandle src = source_with(method, stream);
    // The output is zero-filled to the room, which decode_to_memory takes as its output limit.
    out.assign(room, 0);
    int r = decode_to_memory(state, out.data(), src, room, packed);
    close_file(src);
    return r;
  }

  int to_file(uint8_t method, const Bytes& stream, uint32_t packed, Bytes& out,
              uint32_t* written, uint32_t* checksum) {
    FileHandle src = source_with(method, stream);
    std::string out_path = join_path(dir, "out.bin");
    FileHandle dst = create_for_writing(out_path.c_str());
    // decode_to_file accepts null written and checksum pointers, which several tests pass.
    int r = decode_to_file(state, dst, src, packed, written, checksum);
    close_file(dst);
    close_file(src);
    out = read_file(out_path);
    return r;
  }

  SetupState state;
  std::string dir;
};

uint32_t checksum_of(const Bytes& b) { return rolling_checksum(0, b.data(), (uint32_t)b.size()); }

struct StreamCase {
  const char* name;      // fixture base name
  const char* encoded;   // fixture extension
  uint8_t method;
};

// Every raw fixture is decoded from its zlib and bz2 forms; text also comes in the bz2cli form.
const StreamCase kStreams[] = {
    {"text", "zlib", 1},   {"random", "zlib", 1}, {"empty", "zlib", 1}, {"runs", "zlib", 1},
    {"text", "bz2", 2},    {"random", "bz2", 2},  {"empty", "bz2", 2},  {"runs", "bz2", 2},
    {"text", "bz2cli", 2},
};

TEST_F(StreamsTest, RealStreamsDecodeToMemoryAndFile) {
  for (const StreamCase& c : kStreams) {
    SCOPED_TRACE(std::string(c.name) + "." + c.encoded);
    Bytes raw = fixture(std::string(c.name) + ".raw");
    Bytes stream = fixture(std::string(c.name) + "." + c.encoded);
    ASSERT_FALSE(stream.empty()) << "fixture missing; FIXTURE_DIR=" << fixture_dir();
    uint32_t packed = (uint32_t)stream.size() + 1;

    state.last_stream_error = kUntouched;
    Bytes out;
    EXPECT_EQ(kDecodeOk, to_memory(c.method, stream, out, (uint32_t)raw.size(), packed));
    EXPECT_EQ(raw, out);
    // A zlib success clears the code; a bzip2 success leaves it alone.
    EXPECT_EQ(c.method == 1 ? 0u : kUntouched, state.last_stream_error);

    // Preset, so the test sees both outputs overwritten.
    uint32_t written = 77, checksum = 77;
    EXPECT_EQ(kDecodeOk, to_file(c.method, stream, packed, out, &written, &checksum));
    EXPECT_EQ(raw, out);
    EXPECT_EQ(raw.size(), written);
    EXPECT_EQ(checksum_of(raw), checksum);
  }
}

TEST_F(StreamsTest, UnknownPackedSizeReadsToTheEndOfTheSource) {
  for (const StreamCase& c : kStreams) {
    SCOPED_TRACE(std::string(c.name) + "." + c.encoded);
    Bytes raw = fixture(std::string(c.name) + ".raw");
    Bytes out;
    // A packed size of 0 means unknown, so decoding runs to the end of the source file.
    EXPECT_EQ(kDecodeOk, to_file(c.method, fixture(std::string(c.name) + "." + c.encoded), 0,
                                 out, nullptr, nullptr));
    EXPECT_EQ(raw, out);
  }
}

TEST_F(StreamsTest, MethodByteDecidesAndUnknownMethodsFail) {
  Bytes stream = fixture("text.zlib"), out;
  // Only 1 (zlib) and 2 (bzip2) are accepted, in memory and to a file alike.
  for (uint8_t method : {0, 3, 0xFF}) {
    SCOPED_TRACE(method);
    EXPECT_EQ(kDecodeInvalid, to_memory(method, stream, out, 300000, (uint32_t)stream.size() + 1));
    EXPECT_EQ(kDecodeInvalid, to_file(method, stream, (uint32_t)stream.size() + 1, out,
                                      nullptr, nullptr));
  }
  // A zlib stream announced as bzip2 is bad data for the bzip2 decoder.
  EXPECT_EQ(kDecodeInvalid, to_memory(2, stream, out, 300000, (uint32_t)stream.size() + 1));
  // 0x41 is the bzip2 file prefix 0x21 plus the 0x2000 that decoding to memory adds, as the
  // damaged-stream test checks.
  EXPECT_EQ(0x4100u, state.last_stream_error & 0xFF00);
}

TEST_F(StreamsTest, MethodByteAloneDecodesToNothing) {
  for (uint8_t method : {1, 2, 7}) {
    SCOPED_TRACE(method);
    Bytes out = {1, 2, 3};
    uint32_t written = 5, checksum = 5;
    // A packed size of 1 covers only the method byte. Nothing is decoded, even for the unknown
    // method 7, and the zlib bytes after it are not read.
    EXPECT_EQ(kDecodeOk, to_file(method, fixture("text.zlib"), 1, out, &written, &checksum));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(0u, written);
    EXPECT_EQ(0u, checksum);
  }
}

TEST_F(StreamsTest, MissingMethodByteIsInvalid) {
  std::string path = join_path(dir, "empty.bin");
  ASSERT_TRUE(write_file(path, {}));
  FileHandle src = open_for_reading(path.c_str());
  uint8_t buffer[4];
  // The empty source has no method byte, though the packed size claims 10 bytes.
  EXPECT_EQ(kDecodeInvalid, decode_to_memory(state, buffer, src, 4, 10));
  close_file(src);
}

TEST_F(StreamsTest, DestinationSizeBoundsMemoryDecoding) {
  Bytes text = fixture("text.raw"), out;
  const uint32_t n = (uint32_t)text.size();
  struct Case {
    const char* stream;
    uint8_t method;
    uint32_t room;
    int result;
    uint32_t error_prefix;  // 0: only check the result
  } cases[] = {
      {"text.zlib", 1, n + 100, kDecodeOk, 0},  // less than the room is fine
      {"text.zlib", 1, n - 1, kDecodeInvalid, kZlibDecodeMemory},
      {"text.zlib", 1, 0, kDecodeInvalid, kZlibDecodeMemory},
      {"text.bz2", 2, n + 100, kDecodeOk, 0},
      {"text.bz2", 2, n - 1, kDecodeInvalid, kBzip2DecodeMemory},
      {"text.bz2", 2, 0, kDecodeInvalid, kBzip2DecodeMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stream) + " room " + std::to_string(c.room));
    Bytes stream = fixture(c.stream);
    state.last_stream_error = kUntouched;
    EXPECT_EQ(c.result, to_memory(c.method, stream, out, c.room, (uint32_t)stream.size() + 1));
    if (c.result == kDecodeOk) {
      // Only the first n bytes are compared; the rest of the room holds the zeros from to_memory.
      EXPECT_TRUE(std::equal(text.begin(), text.end(), out.begin()));
    }
    if (c.error_prefix) {
      // Only the prefix byte of the composed code is checked here.
      EXPECT_EQ(c.error_prefix, state.last_stream_error & 0xFF00);
    }
  }
}

TEST_F(StreamsTest, DamagedStreamsFailWithComposedCodes) {
  struct Case {
    const char* what;
    const char* stream;
    uint8_t method;
    size_t keep;         // bytes of the stream kept (truncation); 0 = all
    long flip;           // byte to corrupt; -1 = none
    uint32_t file_code;  // last_stream_error decoding to a file
  } cases[] = {
      // Z_BUF_ERROR (-5) from the finishing call: input ended early.
      {"zlib cut in half", "text.zlib", 1, 16000, -1, 0x11FB},
      {"zlib cut before check value", "text.zlib", 1, 33100, -1, 0x11FB},
      // Z_DATA_ERROR (-3).
      {"zlib bad header", "text.zlib", 1, 0, 0, 0x11FD},
      {"zlib bad check value", "text.zlib", 1, 0, 33102, 0x11FD},
      // BZ_UNEXPECTED_EOF (-7): input used up before the end of stream.
      {"bzip2 cut in half", "text.bz2", 2, 10000, -1, 0x21F9},
      {"bzip2 cut before trailer", "text.bz2", 2, 21730, -1, 0x21F9},
      // BZ_DATA_ERROR_MAGIC (-5) and BZ_DATA_ERROR (-4).
      {"bzip2 bad magic", "text.bz2", 2, 0, 0, 0x21FB},
      {"bzip2 bad block", "text.bz2", 2, 0, 5000, 0x21FC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream = fixture(c.stream);
    if (c.keep) stream.resize(c.keep);
    // XOR with 0x55 changes every byte value, so the chosen byte always differs afterwards.
    if (c.flip >= 0) stream[(size_t)c.flip] ^= 0x55;
    Bytes out;
    state.last_stream_error = kUntouched;
    EXPECT_EQ(kDecodeInvalid, to_file(c.method, stream, (uint32_t)stream.size() + 1, out,
                                      nullptr, nullptr));
    // The low byte is the library's return code as an unsigned byte, so -5 becomes 0xFB and -7
    // becomes 0xF9. The high byte is 0x11 for zlib and 0x21 for bzip2 decoding to a file.
    EXPECT_EQ(c.file_code, state.last_stream_error);
    // The same stream into memory carries the memory prefix. (Garbage from a
    // damaged block may overflow the room first, so only the prefix counts.)
    state.last_stream_error = kUntouched;
    EXPECT_EQ(kDecodeInvalid, to_memory(c.method, stream, out, 300000,
                                        (uint32_t)stream.size() + 1));
    EXPECT_EQ((c.file_code & 0xFF00) + 0x2000, state.last_stream_error & 0xFF00);
  }
}

TEST_F(StreamsTest, SourceShorterThanPackedSizeIsAReadError) {
  for (const char* name : {"random.zlib", "random.bz2"}) {
    SCOPED_TRACE(name);
    Bytes stream = fixture(name);
    uint8_t method = strstr(name, "zlib") ? 1 : 2;
    // Half the stream is on disk while the packed size still claims all of it, so the source ends
    // early.
    Bytes cut(stream.begin(), stream.begin() + stream.size() / 2), out;
    EXPECT_EQ(kDecodeReadError,
              to_file(method, cut, (uint32_t)stream.size() + 1, out, nullptr, nullptr));
  }
}

TEST_F(StreamsTest, UnwritableOutputIsAWriteError) {
  for (const char* name : {"text.zlib", "text.bz2"}) {
    SCOPED_TRACE(name);
    Bytes stream = fixture(name);
    FileHandle src = source_with(strstr(name, "zlib") ? 1 : 2, stream);
    std::string out_path = join_path(dir, "readonly.bin");
    ASSERT_TRUE(write_file(out_path, {}));
    FileHandle dst = open_for_reading(out_path.c_str());  // writes fail
    EXPECT_EQ(kDecodeWriteError,
              decode_to_file(state, dst, src, (uint32_t)stream.size() + 1, nullptr, nullptr));
    close_file(dst);
    close_file(src);
  }
}

TEST_F(StreamsTest, DecodingStopsAtItsPackedSize) {
  // Two streams back to back: each decoding reads only its own bytes.
  Bytes a = fixture("text.zlib"), b = fixture("runs.bz2");
  Bytes file;
  file.reserve(a.size() + b.size() + 2);
  // Each stream keeps its own method byte, and each packed size below counts it.
  file.push_back(1);
  file.insert(file.end(), a.begin(), a.end());
  file.push_back(2);
  file.insert(file.end(), b.begin(), b.end());
  std::string path = join_path(dir, "two.bin");
  ASSERT_TRUE(write_file(path, file));
  FileHandle src = open_for_reading(path.c_str());
  Bytes text = fixture("text.raw"), runs = fixture("runs.raw");
  Bytes out1(text.size()), out2(runs.size());
  // Both calls share src, and the second starts where the first stopped. That works only if the
  // first reads exactly a.size() + 1 bytes.
  EXPECT_EQ(kDecodeOk, decode_to_memory(state, out1.data(), src, (uint32_t)out1.size(),
                                        (uint32_t)a.size() + 1));
  EXPECT_EQ(kDecodeOk, decode_to_memory(state, out2.data(), src, (uint32_t)out2.size(),
                                        (uint32_t)b.size() + 1));
  EXPECT_EQ(text, out1);
  EXPECT_EQ(runs, out2);
  close_file(src);
}

TEST(RollingChecksum, KnownValues) {
  // The values fit rotating the sum left one bit and adding each byte: 0 gives 97, then 194 + 98 =
  // 292, then 584 + 99 = 683.
  EXPECT_EQ(683u, rolling_checksum(0, "abc", 3));
  EXPECT_EQ(0u, rolling_checksum(0, "", 0));
  // The top bit wraps round to bit 0.
  EXPECT_EQ(1u + 0x10u, rolling_checksum(0x80000000u, "\x10", 1));
  // Order matters.
  EXPECT_NE(rolling_checksum(0, "ab", 2), rolling_checksum(0, "ba", 2));
  // Folding in pieces equals folding at once.
  Bytes text = fixture("text.raw");
  uint32_t whole = rolling_checksum(0, text.data(), (uint32_t)text.size());
  // 12345 splits the text mid-chunk; the first sum is carried into the second call as its start.
  uint32_t parts = rolling_checksum(0, text.data(), 12345);
  parts = rolling_checksum(parts, text.data() + 12345, (uint32_t)text.size() - 12345);
  EXPECT_EQ(whole, parts);
}

TEST_F(StreamsTest, FileChecksumCoversTheRestOfTheFile) {
  Bytes text = fixture("text.raw");  // several 16 KiB chunks and a tail
  std::string path = join_path(dir, "sum.bin");
  ASSERT_TRUE(write_file(path, text));
  FileHandle f = open_for_reading(path.c_str());
  // file_checksum reads from the current position to the end of the file, so after seeking to 100
  // it skips the first 100 bytes.
  EXPECT_EQ(checksum_of(text), file_checksum(f));
  seek_file(f, 100);
  EXPECT_EQ(rolling_checksum(0, text.data() + 100, (uint32_t)text.size() - 100), file_checksum(f));
  close_file(f);
}

TEST_F(StreamsTest, StreamErrorsMapToMessagesAndNames) {
  struct Case {
    int result;
    const char* read_name;
    const char* write_name;
    int code;
    const char* argument;
  } cases[] = {
      {kDecodeNoMemory, "in.dat", "out.dat", kErrOutOfMemory, "in.dat"},
      {kDecodeReadError, "in.dat", "out.dat", kErrCorrupt, "in.dat"},
      {kDecodeWriteError, "in.dat", "out.dat", kErrCannotWrite, "out.dat"},
      {kDecodeInvalid, "in.dat", "out.dat", kErrInvalidData, "in.dat"},
      {kDecodeWriteError, "in.dat", nullptr, kErrCannotWrite, ""},
      {kDecodeReadError, nullptr, "out.dat", kErrCorrupt, ""},
  };
  for (const Case& c : cases) {
    // Preset, so each case must overwrite the argument.
    copy_path(state.message_argument, "stale");
    // Memory, read and data errors name the read file, and write errors name the written one. A
    // missing name leaves an empty argument rather than the stale one.
    EXPECT_EQ(c.code, stream_error_to_error_code(state, c.result, c.read_name, c.write_name));
    EXPECT_STREQ(c.argument, state.message_argument);
  }
}

}  // namespace
