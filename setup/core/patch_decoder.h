// Binary patches: a new file made of byte runs copied from a base file and
// new (literal) bytes.
//
// A patch record's stored stream holds two streams back to back, the
// command stream and then the literal stream, each:
//   u8 flags       bit 0 packed, bit 1 length is u32 (else u16),
//                  bit 2 packed length is u32 (else u16)
//   length         bytes of the stream; 0 = empty, nothing follows
//   packed length  only when packed: size of the stored stream (method
//                  byte included) that unpacks into `length` bytes
//   bytes
//
// Commands, by their first byte h:
//   0x80-0x9F    (h & 0x1F) + 1 literal bytes
//   0xA0-0xFF    (h >> 5) & 3 literal bytes, then a copy of (h & 0x1F) + 2
//   0x00 u16 n   a copy of n + 129
//   0x01-0x7F    a copy of h + 1
// Every copy is followed by an offset code: a signed distance from the
// base position P, which starts at 0. A copy of L bytes reads the base at
// P + offset, then P = P + offset + L.
//   0xxxxxxx b      15-bit two's complement v: v + 32 (v >= 0), v - 32
//   10xxxxxx        6-bit two's complement: -32 to 31, as it is
//   11xxxxxx b b    22-bit two's complement v (the value 0x100000 is
//                   followed by 4 bytes, high first, a 32-bit v):
//                   v + 16416 (v >= 0), v - 16416
// Integers of the stream heads are little-endian; the offset codes are
// written high byte first.
#pragma once
#include <stdint.h>

#include "core/setup_state.h"

// Stream head flags.
enum {
  kPatchStreamPacked = 0x1,
  kPatchStreamLength32 = 0x2,
  kPatchStreamPacked32 = 0x4,  // the packed length is u32
};

enum {
  kPatchOutputBuffer = 32768,
  kPatchShortBias = 32,       // 15-bit codes
  kPatchLongBias = 0x4020,    // 22-bit codes and the escape
  kPatchEscape = 0x100000,    // 22-bit value announcing a 32-bit one
  kPatchLongestCopy = 65664,  // 0x00 with n = 0xFFFF
};

struct PatchJob {
  FileHandle base;           // open for reading
  FileHandle result;         // open for writing
  const char* destination;   // named when the base cannot be read
  const char* result_name;   // named when the result cannot be written
  uint32_t expected_size;    // scales the progress
  int progress_from, progress_to;
  uint32_t written;          // out: bytes written to the result
  uint32_t checksum;         // out: their rolling checksum
};

// Reads both streams from `source` (the data area or a fetched data file)
// and writes the new file. Returns 0, or the error code it recorded
// (set_error): 12 (memory), 18 (the streams cannot be read, with
// the package path; or the base, with the destination), 19 (a data error
// or a failed write: the result's name), 20 (disk full), 31 (a packed
// stream that does not unpack).
int run_patch(SetupState& state, FileHandle& source, PatchJob& job);
