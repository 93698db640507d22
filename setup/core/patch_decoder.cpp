#include "core/patch_decoder.h"

#include <string.h>

#include "core/error_codes.h"
#include "core/memory.h"
#include "core/package_format.h"
#include "core/streams.h"

namespace {

// Longest command: h, u16 n, escaped offset code (3 + 4 bytes).
const uint32_t kCommandPadding = 10;

struct Stream {
  uint8_t* bytes;  // null when empty
  uint32_t length;
};

// One stream into a buffer of its own. Returns a decoding result.
int read_stream(SetupState& state, FileHandle& source, Stream& s) {
  // flags, then the length and (packed) the packed length, each u16 or u32
  uint8_t b[9] = {0};
  uint8_t& flags = b[0];
  if (read_data(state, source, b, 1) != 0 ||
      read_data(state, source, b + 1, flags & kPatchStreamLength32 ? 4 : 2) != 0)
    return kDecodeReadError;
  s.length = get_u32(b + 1);
  if (!s.length) return kDecodeOk;
  bool packed = flags & kPatchStreamPacked;
  if (packed && read_data(state, source, b + 5, flags & kPatchStreamPacked32 ? 4 : 2) != 0)
    return kDecodeReadError;
  uint32_t room = s.length + kCommandPadding;
  s.bytes = room > s.length ? (uint8_t*)mem_alloc(room) : nullptr;
  if (!s.bytes) return kDecodeNoMemory;
  if (packed) return decode_to_memory(state, s.bytes, source, s.length, get_u32(b + 5));
  return read_data(state, source, s.bytes, s.length) ? kDecodeReadError : kDecodeOk;
}

struct Run {
  SetupState& state;
  PatchJob& job;
  uint8_t* out;
  uint32_t fill;
};

// Writes the buffered bytes and counts them. Returns 0, 19 or 20.
int flush(Run& r) {
  int io = write_exact(r.job.result, r.out, r.fill);
  if (io != kIoOk) {
    bool full = io == kIoWriteShort;
    return set_error(r.state, full ? kErrDiskFull : kErrCannotWrite,
                     full ? nullptr : r.job.result_name);
  }
  r.job.checksum = rolling_checksum(r.job.checksum, r.out, r.fill);
  r.job.written += r.fill;
  r.fill = 0;
  return 0;
}

// Appends n bytes: the literal bytes, or (literal null) the base's bytes
// from its current position.
int put(Run& r, const uint8_t* literal, uint32_t n) {
  while (n > 0) {
    uint32_t room = kPatchOutputBuffer - r.fill, k = n < room ? n : room;
    if (literal) {
      memcpy(r.out + r.fill, literal, k);
      literal += k;
    } else if (read_exact(r.job.base, r.out + r.fill, k) != kIoOk) {
      return set_error(r.state, kErrCorrupt, r.job.destination);
    }
    r.fill += k;
    n -= k;
    if (r.fill == kPatchOutputBuffer) {
      int code = flush(r);
      if (code) return code;
    }
  }
  return 0;
}

// One command from `c`: `take` literal bytes, then a copy of `copy` base
// bytes (0: none) at `offset` from the base position. Commands are taken
// whole from the padded buffer and checked against its end afterwards.
const uint8_t* decode_command(const uint8_t* c, uint32_t& take, uint32_t& copy, uint32_t& offset) {
  uint32_t h = *c++;
  take = 0;
  copy = h + 1;
  if (h & 0x80) {
    take = h >> 5 & 3;
    copy = (h & 0x1F) + 2;
    if (!take) {
      take = copy - 1;
      copy = 0;
    }
  } else if (!h) {
    copy = (c[0] | c[1] << 8) + 129u;
    c += 2;
  }
  offset = 0;
  if (!copy) return c;
  // 0xxxxxxx b: 15 bits; 10xxxxxx: 6 bits; 11xxxxxx b b: 22 bits.
  uint32_t v = *c++, bias = 0;
  int shift = 26;
  if (v < 0x80) {
    v = v << 8 | *c++;
    shift = 17;
    bias = kPatchShortBias;
  } else if (v >= 0xC0) {
    v = v << 16 | c[0] << 8 | c[1];
    c += 2;
    shift = 10;
    bias = kPatchLongBias;
  }
  int32_t value = (int32_t)(v << shift) >> shift;
  if (shift == 10 && value == kPatchEscape) {
    value = (int32_t)((uint32_t)c[0] << 24 | c[1] << 16 | c[2] << 8 | c[3]);
    c += 4;
  }
  offset = value < 0 ? (uint32_t)value - bias : (uint32_t)value + bias;
  return c;
}

}  // namespace

int run_patch(SetupState& state, FileHandle& source, PatchJob& job) {
  job.written = job.checksum = 0;
  Stream commands = {nullptr, 0}, literals = {nullptr, 0};
  int result = read_stream(state, source, commands);
  if (result == kDecodeOk) result = read_stream(state, source, literals);
  Run r = {state, job, nullptr, 0};
  if (result == kDecodeOk && !(r.out = (uint8_t*)mem_alloc(kPatchOutputBuffer)))
    result = kDecodeNoMemory;
  int code = result == kDecodeOk
                 ? 0
                 : stream_error_to_error_code(state, result, state.package_path, nullptr);

  // The command buffer has kCommandPadding zero bytes after its end, so a
  // command is taken whole and checked afterwards.
  const uint8_t* c = commands.bytes;
  const uint8_t* const end = code ? c : c + commands.length;
  const uint8_t* literal = literals.bytes;
  uint32_t literals_left = literals.length;
  const uint32_t base_size = file_size(job.base);
  // Positions wrap around like the 32-bit offsets: a position before the
  // base start becomes one far beyond its end.
  uint32_t position = 0;
  int shown = job.progress_from;
  while (code == 0 && c < end) {
    uint32_t take, copy, offset;
    c = decode_command(c, take, copy, offset);
    // A command cut short, or literals the literal stream does not hold.
    if (c > end || take > literals_left) {
      code = set_error(state, kErrCannotWrite, job.result_name);
      break;
    }
    code = put(r, literal, take);
    literal += take;
    literals_left -= take;
    if (code == 0 && copy) {
      position += offset;
      code = position > base_size || copy > base_size - position ||
                     !seek_file(job.base, position)
                 ? set_error(state, kErrCorrupt, job.destination)
                 : put(r, nullptr, copy);
      position += copy;
    }
    if (job.progress_from != job.progress_to) {
      int percent = job.progress_from + (int)((job.written + r.fill) / 10000 + 1) *
                                            (job.progress_to - job.progress_from) /
                                            (int)(job.expected_size / 10000 + 1);
      if (percent != shown && state.callbacks.show_progress) state.callbacks.show_progress(state, percent);
      shown = percent;
    }
  }
  if (code == 0) code = flush(r);
  mem_free(r.out);
  mem_free(commands.bytes);
  mem_free(literals.bytes);
  return code;
}
