#include "patch_decoder.h"

#include <string.h>

#include "error_codes.h"
#include "memory.h"
#include "package_format.h"
#include "streams.h"

namespace {

struct Stream {
  uint8_t* bytes;  // null when empty
  uint32_t length;
};

// A little-endian u32 when `wide`, else a u16.
bool read_length(SetupState& state, FileHandle& source, bool wide, uint32_t& value) {
  uint8_t b[4] = {0, 0, 0, 0};
  bool ok = read_data(state, source, b, wide ? 4 : 2) == 0;
  value = get_u32(b);
  return ok;
}

// One stream into a buffer of its own. Returns a decoding result.
int read_stream(SetupState& state, FileHandle& source, Stream& s) {
  uint8_t flags;
  uint32_t packed = 0;
  if (read_data(state, source, &flags, 1) != 0 || !read_length(state, source, flags & 2, s.length) ||
      (s.length && (flags & 1) && !read_length(state, source, flags & 4, packed)))
    return kDecodeReadError;
  if (!s.length) return kDecodeOk;
  s.bytes = (uint8_t*)mem_alloc(s.length);
  if (!s.bytes) return kDecodeNoMemory;
  if (flags & 1) return decode_to_memory(state, s.bytes, source, s.length, packed);
  return read_data(state, source, s.bytes, s.length) ? kDecodeReadError : kDecodeOk;
}

// Reads the offset code at `c`; false when the command stream ends first.
bool read_offset(const uint8_t*& c, const uint8_t* end, int64_t& offset) {
  if (c >= end) return false;
  uint32_t v = *c++;
  // 0xxxxxxx: 15 bits, 10xxxxxx: 6 bits, 11xxxxxx: 22 bits.
  int extra = v < 0x80 ? 1 : v < 0xC0 ? 0 : 2;
  int shift = v < 0x80 ? 17 : v < 0xC0 ? 26 : 10;
  int32_t bias = v < 0x80 ? kPatchShortBias : v < 0xC0 ? 0 : kPatchLongBias;
  if (end - c < extra) return false;
  while (extra--) v = v << 8 | *c++;
  int32_t value = (int32_t)(v << shift) >> shift;
  if (shift == 10 && value == kPatchEscape) {
    if (end - c < 4) return false;
    for (int i = 0; i < 4; ++i) v = v << 8 | *c++;
    value = (int32_t)v;
  }
  offset = value >= 0 ? (int64_t)value + bias : (int64_t)value - bias;
  return true;
}

struct Run {
  SetupState& state;
  PatchJob& job;
  uint8_t* out;
  uint32_t fill;
};

int fail(SetupState& state, int code, const char* argument) {
  copy_path(state.message_argument, argument ? argument : "");
  return code;
}

// Writes the buffered bytes and counts them. Returns 0, 19 or 20.
int flush(Run& r) {
  int io = write_exact(r.job.result, r.out, r.fill);
  if (io == kIoWriteShort) return fail(r.state, kErrDiskFull, nullptr);
  if (io != kIoOk) return fail(r.state, kErrCannotWrite, r.job.result_name);
  r.job.checksum = rolling_checksum(r.job.checksum, r.out, r.fill);
  r.job.written += r.fill;
  r.fill = 0;
  // Copies read the base without the data reader, which would pump.
  if (r.state.callbacks.pump_messages) r.state.callbacks.pump_messages(r.state);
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
      return fail(r.state, kErrCorrupt, r.job.destination);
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

  const uint8_t* c = commands.bytes;
  const uint8_t* const end = c + commands.length;
  const uint8_t* literal = literals.bytes;
  uint32_t literals_left = literals.length;
  const int64_t base_size = file_size(job.base);
  int64_t position = 0;
  int shown = job.progress_from;
  while (code == 0 && c < end) {
    uint32_t h = *c++, take = 0, copy = 0;
    int64_t offset = 0;
    if (h & 0x80) {
      take = h >> 5 & 3;
      if (take) copy = (h & 0x1F) + 2;
      else take = (h & 0x1F) + 1;
    } else if (h) {
      copy = h + 1;
    } else if (end - c >= 2) {
      copy = (c[0] | c[1] << 8) + 129u;
      c += 2;
    }
    // A command cut short, or literals the literal stream does not hold.
    if ((!take && !copy) || (copy && !read_offset(c, end, offset)) || take > literals_left) {
      code = fail(state, kErrCannotWrite, job.result_name);
      break;
    }
    code = put(r, literal, take);
    literal += take;
    literals_left -= take;
    if (code == 0 && copy) {
      int64_t from = position + offset;
      code = from < 0 || from + copy > base_size || !seek_file(job.base, (uint32_t)from)
                 ? fail(state, kErrCorrupt, job.destination)
                 : put(r, nullptr, copy);
      position = from + copy;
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
