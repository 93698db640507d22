/*
 * Reads the package's data area, which runs through the installer file and its numbered disk
 * files, and decodes stored zlib or bzip2 streams from it or from any other file into memory or
 * into a file. seek_data and read_data keep disk_data_base, disk_data_size and disk_remaining in
 * step, so that a logical offset maps to a position in the current disk file. When disk_remaining
 * runs out, read_data opens the next disk and passes the new handle back through `source`. decode
 * reads the method byte, settles the compressed length, allocates buffers and hands off to
 * inflate_stream or bunzip_stream. Both decoders share refill, emit and finish through one
 * Decoding record. open_data_area has to run before the first seek_data or read_data on the data
 * area.
 */
#include "core/streams.h"

#include <bzlib.h>
#include <string.h>
#include <zlib.h>

#include "core/error_codes.h"
#ifdef SETUP_BZIP2_TABLES_AT_RUN_TIME
#include "core/bzip2_tables.h"
#endif
#include "core/memory.h"

#ifdef _WIN32
// libbzip2 is built without stdio for the installer; its internal
// consistency checks land here. Decoding goes on and fails by result code.
extern "C" void bz_internal_error(int) {}
#endif

// Worked example: c = 0x80000000 and byte 5. The rotation moves the top bit down to bit 0, giving
// 1, and adding 5 gives 6.
uint32_t rolling_checksum(uint32_t c, const void* data, uint32_t n) {
  const uint8_t* p = (const uint8_t*)data;
  for (uint32_t i = 0; i < n; ++i) c = ((c << 1) | (c >> 31)) + p[i];
  return c;
}

// ---------------------------------------------------------------------------
// Data area

static void count_bytes_read(SetupState& state, uint32_t n) {
  // The countdown is reset to kPumpInterval instead of carrying the overshoot forward. For
  // example, at 100 a read of 8192 bytes pumps once and restarts at 4096.
  state.read_countdown -= (int32_t)n;
  if (state.read_countdown <= 0) {
    state.read_countdown = kPumpInterval;
    if (state.callbacks.pump_messages) state.callbacks.pump_messages(state);
  }
}

bool open_data_area(SetupState& state) {
  // Disk file names are later made from package_path by replacing its extension, so it starts as
  // the source path.
  copy_path(state.package_path, state.source_path);
  state.data_file = open_for_reading(state.package_path);
  if (!is_valid(state.data_file)) {
    set_error(state, kErrCannotOpen, state.package_path);
    return false;
  }
  // Disk index 0 is the installer file itself.
  state.disk_index = 0;
  seek_file(state.data_file, state.data_area_offset);
  return true;
}

// Opens disk file disk_index and reads its data size; invalid when it is
// missing or too short to hold the size.
static FileHandle open_disk_file(SetupState& state) {
  look_up_path(state.package_path);
  FileHandle h = open_for_reading(state.package_path);
  if (!is_valid(h)) return h;
  uint32_t size;
  // The first 4 bytes of a disk file hold its data size Dk.
  if (read_exact(h, &size, 4) != kIoOk) {
    close_file(h);
    return h;
  }
  // disk_remaining counts the bytes of this disk's data that are still unread from the current
  // position.
  state.disk_data_size = state.disk_remaining = size;
  return h;
}

// ".D" and the disk number with at least two digits: ".D01", ".D02", ...
static const char* disk_extension(int number, char* ext) {
  // Digits are collected lowest first, and the loop runs at least twice. So 3 gives ".D03" and 123
  // gives ".D123".
  char digits[12];
  int n = 0;
  do {
    digits[n++] = (char)('0' + number % 10);
    number /= 10;
  } while (number > 0 || n < 2);
  char* p = ext;
  *p++ = '.';
  *p++ = 'D';
  while (n > 0) *p++ = digits[--n];
  *p = 0;
  return ext;
}

FileHandle open_next_disk(SetupState& state) {
  char ext[16];
  close_file(state.data_file);
  state.disk_index++;
  replace_extension(state.package_path, disk_extension(state.disk_index, ext));
  // The new disk's logical offsets start after all earlier disks. For example, if the installer
  // holds D0 = 1000, disk 1 starts at 1000. Its size stays 0 until open_disk_file reads it, so a
  // failed open leaves an empty disk.
  state.disk_data_base += state.disk_data_size;
  state.disk_data_size = state.disk_remaining = 0;

  for (;;) {
    FileHandle h = open_disk_file(state);
    // When not running from a copy, a missing disk is not prompted for: data_file becomes the
    // invalid handle and the caller sees the failure.
    if (is_valid(h) || !state.copy_mode) {
      state.data_file = h;
      return h;
    }
    // Running from a copy: the disk can be changed, so ask for it.
    SetupCallbacks& cb = state.callbacks;
    // The prompt gets disk_index + 1, so file ".D01" is asked for as disk 2. A true answer retries
    // the same file name.
    if (cb.ask_for_disk && cb.ask_for_disk(state, state.disk_index + 1)) continue;
    state.page_result = kPageResultEnd;
    state.error_code = kErrCancelled;
    if (cb.abort_installation) cb.abort_installation(state);
    // The cancelled flag is what stream_error_to_error_code checks first, so a later decoding
    // failure reports the cancellation.
    state.cancelled = true;
    return invalid_file();
  }
}

int seek_data(SetupState& state, uint32_t offset) {
  while (offset >= state.disk_data_base + state.disk_data_size) {  // in 64 bits
    state.disk_remaining = 0;
    if (!is_valid(open_next_disk(state))) {
      // In copy mode the failure is the cancelled prompt, which open_next_disk already recorded,
      // so no set_error is called here.
      if (state.copy_mode) return kErrCancelled;
      return set_error(state, kErrCorrupt, state.package_path);
    }
  }
  uint32_t local = (uint32_t)(offset - state.disk_data_base);
  // On the installer file the data begins after the u32 at data_size_offset; on every disk the +4
  // skips that u32. Example: offset 1500 on disk 1 with base 1000 gives local 500 and target 504
  // in ".D01".
  if (state.disk_index == 0) local += state.data_size_offset;
  uint32_t target = local + 4;
  uint32_t from = file_position(state.data_file);
  if (!seek_file(state.data_file, target))
    return set_error(state, kErrCorrupt, state.package_path);
  // disk_remaining drops by the distance moved. For example, a disk just opened at position 4 and
  // seeked to 504 is left with Dk - 500.
  state.disk_remaining -= target - from;
  return 0;
}

int read_data(SetupState& state, FileHandle& source, void* buffer, uint32_t n) {
  if (source != state.data_file) {
    // Other files are read in one go with no disk crossing, but the bytes still count toward the
    // message pump.
    if (read_exact(source, buffer, n) != kIoOk) return 1;
    count_bytes_read(state, n);
    return 0;
  }
  uint8_t* p = (uint8_t*)buffer;
  uint32_t wanted = n;
  while (wanted > 0) {
    // Reads no more than this disk still holds, and the rest comes from the following disk files.
    uint32_t here = wanted <= state.disk_remaining ? wanted : state.disk_remaining;
    if (here > 0) {
      if (read_exact(source, p, here) != kIoOk) return 1;
      state.disk_remaining -= here;
      p += here;
      wanted -= here;
      count_bytes_read(state, here);
    }
    if (wanted > 0) {
      // The reference `source` and state.data_file both move to the new disk. If that disk holds 0
      // bytes, the loop simply opens the one after it.
      source = open_next_disk(state);
      if (!is_valid(source)) return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Decoding
//
// One driver per decoder: refill the 8 KiB input buffer from the source when
// the decoder has used it up, call the decoder, and (to a file) write what it
// produced through the 32 KiB output buffer. Read, write and data failures
// stay apart so the caller can name the right file.

namespace {

struct Decoding {
  SetupState& state;
  FileHandle& source;
  // Decoders loop until this reaches 0 and the input buffer is drained.
  uint32_t left;       // compressed bytes not yet read into `input`
  uint8_t* input;
  FileHandle output;   // invalid when decoding to memory
  uint8_t* out_buffer;
  // written and checksum are optional, and only emit updates them.
  uint32_t* written;
  uint32_t* checksum;
  // read_failed and write_failed let finish report which side failed, whatever code the decoder
  // ended with.
  bool read_failed;
  bool write_failed;
};

bool refill(Decoding& d, const uint8_t** next, uint32_t* avail) {
  // Takes at most kStreamChunk (8192) bytes. A failed read marks the Decoding, and the caller
  // stops.
  uint32_t n = d.left < kStreamChunk ? d.left : kStreamChunk;
  if (read_data(d.state, d.source, d.input, n) != 0) {
    d.read_failed = true;
    return false;
  }
  d.left -= n;
  *next = d.input;
  *avail = n;
  return true;
}

bool emit(Decoding& d, uint32_t produced) {
  if (produced == 0) return true;
  if (write_exact(d.output, d.out_buffer, produced) != kIoOk) {
    d.write_failed = true;
    return false;
  }
  if (d.written) *d.written += produced;
  // The checksum covers exactly the bytes written, in order.
  if (d.checksum) *d.checksum = rolling_checksum(*d.checksum, d.out_buffer, produced);
  return true;
}

bool to_file(const Decoding& d) { return is_valid(d.output); }

int finish(Decoding& d, int outcome) {
  mem_free(d.input);
  mem_free(d.out_buffer);
  // A read failure wins over a write failure, and both win over the decoder's outcome.
  if (d.read_failed) return kDecodeReadError;
  if (d.write_failed) return kDecodeWriteError;
  return outcome;
}

void* zlib_alloc(void*, unsigned items, unsigned size) {
  // Refuses a request whose byte count would overflow 32 bits, so zlib sees an allocation failure.
  // For example, 0x10000 items of 0x10001 bytes exceed 0xFFFFFFFF / 0x10001 = 0xFFFF.
  if (size && items > 0xFFFFFFFFu / size) return nullptr;
  return mem_alloc((size_t)items * size);
}
void zlib_free(void*, void* p) { mem_release(p); }
void* bzip2_alloc(void*, int items, int size) {
  // bzip2 passes signed counts: negative ones and products above 0x7FFFFFFF are refused.
  if (items < 0 || size < 0 || (size && (unsigned)items > 0x7FFFFFFFu / (unsigned)size))
    return nullptr;
  return mem_alloc((size_t)items * size);
}
void bzip2_free(void*, void* p) { mem_release(p); }

// Keeps negative decoder codes in one byte, so Z_DATA_ERROR (-3) is recorded as 0xFD.
uint32_t low_byte(int code) { return (uint32_t)code & 0xFF; }

int inflate_stream(Decoding& d, uint8_t* destination, uint32_t destination_size) {
  SetupState& state = d.state;
  z_stream z;
  memset(&z, 0, sizeof z);
  z.zalloc = zlib_alloc;
  z.zfree = zlib_free;
  int code = inflateInit(&z);
  if (code != Z_OK) {
    state.last_stream_error = (to_file(d) ? kZlibInitFile : kZlibInitMemory) | low_byte(code);
    return finish(d, code == Z_MEM_ERROR ? kDecodeNoMemory : kDecodeInvalid);
  }
  const uint32_t decode_error = to_file(d) ? kZlibDecodeFile : kZlibDecodeMemory;
  uint8_t spare;  // zlib wants an output pointer even for an empty buffer
  if (!to_file(d)) {
    // To memory, the output window is the whole destination, set once, and zlib writes straight
    // into it.
    z.next_out = destination ? destination : &spare;
    z.avail_out = destination_size;
  }

  bool failed = false;
  // Runs while compressed bytes are unread or still buffered.
  while (d.left > 0 || z.avail_in > 0) {
    if (z.avail_in == 0 && !refill(d, (const uint8_t**)&z.next_in, &z.avail_in)) {
      failed = true;
      break;
    }
    if (to_file(d)) {
      // To a file, each call gets a fresh 32 KiB window, and emit writes out what it filled.
      z.next_out = d.out_buffer;
      z.avail_out = kOutputBuffer;
    }
    code = inflate(&z, Z_NO_FLUSH);
    if (to_file(d) && !emit(d, kOutputBuffer - z.avail_out)) {
      failed = true;
      break;
    }
    // A stream end stops decoding even if compressed bytes remain unread.
    if (code == Z_STREAM_END) break;
    // A memory destination that fills before the stream ends also stops here, as any code other
    // than Z_OK.
    if (code != Z_OK) {
      state.last_stream_error = decode_error | low_byte(code);
      failed = true;
      break;
    }
  }
  // The input is used up (or the end was seen): let zlib finish and check.
  while (!failed) {
    if (to_file(d)) {
      z.next_out = d.out_buffer;
      z.avail_out = kOutputBuffer;
    }
    // Z_OK from Z_FINISH means more output is pending for the file buffer, so the loop calls
    // again. A truncated stream returns another code, which is recorded.
    code = inflate(&z, Z_FINISH);
    if (to_file(d) && !emit(d, kOutputBuffer - z.avail_out)) break;
    if (code == Z_OK) continue;
    if (code != Z_STREAM_END) state.last_stream_error = decode_error | low_byte(code);
    break;
  }
  inflateEnd(&z);
  // Success needs the stream end and no failed read or write, and it clears any earlier stream
  // error.
  if (code == Z_STREAM_END && !d.read_failed && !d.write_failed) {
    state.last_stream_error = 0;
    return finish(d, kDecodeOk);
  }
  return finish(d, code == Z_MEM_ERROR ? kDecodeNoMemory : kDecodeInvalid);
}

int bunzip_stream(Decoding& d, uint8_t* destination, uint32_t destination_size) {
  SetupState& state = d.state;
  bz_stream b;
  memset(&b, 0, sizeof b);
  b.bzalloc = bzip2_alloc;
  b.bzfree = bzip2_free;
#ifdef SETUP_BZIP2_TABLES_AT_RUN_TIME
  build_bzip2_tables();
#endif
  // Verbosity 0 and the normal (not small) memory mode.
  int code = BZ2_bzDecompressInit(&b, 0, 0);
  if (code != BZ_OK) {
    state.last_stream_error = (to_file(d) ? kBzip2InitFile : kBzip2InitMemory) | low_byte(code);
    return finish(d, code == BZ_MEM_ERROR ? kDecodeNoMemory : kDecodeInvalid);
  }
  char spare;
  if (!to_file(d)) {
    b.next_out = destination ? (char*)destination : &spare;
    b.avail_out = destination_size;
  }
  for (;;) {
    // Refills only when the buffer is empty and input remains. After that the decoder is called
    // again to drain its pending output.
    if (b.avail_in == 0 && d.left > 0 &&
        !refill(d, (const uint8_t**)&b.next_in, &b.avail_in)) {
      break;
    }
    if (to_file(d)) {
      b.next_out = (char*)d.out_buffer;
      b.avail_out = kOutputBuffer;
    }
    // For a file, avail_out was just reset to kOutputBuffer, so out_before is always 32768 there.
    unsigned in_before = b.avail_in, out_before = b.avail_out;
    code = BZ2_bzDecompress(&b);
    if (to_file(d) && !emit(d, kOutputBuffer - b.avail_out)) break;
    // BZ_STREAM_END also leaves the loop here.
    if (code != BZ_OK) break;
    if (b.avail_in == in_before && b.avail_out == out_before) {
      // No progress: the input ended before the stream did, or (to memory)
      // the stream holds more than the destination.
      code = b.avail_out == 0 ? BZ_OUTBUFF_FULL : BZ_UNEXPECTED_EOF;
      break;
    }
  }
  BZ2_bzDecompressEnd(&b);
  // With a read or write failure, finish returns kDecodeReadError or kDecodeWriteError whatever
  // outcome is passed.
  if (d.read_failed || d.write_failed) return finish(d, kDecodeInvalid);
  if (code == BZ_STREAM_END) return finish(d, kDecodeOk);
  // The BZ_OUTBUFF_FULL and BZ_UNEXPECTED_EOF set for a stalled stream are recorded too.
  state.last_stream_error = (to_file(d) ? kBzip2DecodeFile : kBzip2DecodeMemory) | low_byte(code);
  return finish(d, code == BZ_MEM_ERROR ? kDecodeNoMemory : kDecodeInvalid);
}

// The common part: method byte, compressed length, buffers, dispatch.
int decode(Decoding& d, uint32_t packed_size, uint8_t* destination, uint32_t destination_size) {
  uint8_t method;
  // A failed read of the method byte is reported as kDecodeInvalid, not kDecodeReadError.
  if (read_data(d.state, d.source, &method, 1) != 0) return kDecodeInvalid;
  if (packed_size != 0) {
    // The packed size counts the method byte, so a packed size of 100 leaves 99 compressed bytes.
    d.left = packed_size - 1;
  } else if (d.source == d.state.data_file) {
    // An unknown size on the data area reaches only to the end of the current disk file.
    d.left = d.state.disk_remaining;
  } else {
    // Unknown size: no further than the end of the source file.
    d.left = file_size(d.source) - file_position(d.source);
  }
  // An empty stream succeeds before the method byte is checked.
  if (d.left == 0) return kDecodeOk;
  if (method != 1 && method != 2) return kDecodeInvalid;

  d.input = (uint8_t*)mem_alloc(kStreamChunk);
  if (to_file(d)) d.out_buffer = (uint8_t*)mem_alloc(kOutputBuffer);
  // finish frees whichever buffer was obtained.
  if (!d.input || (to_file(d) && !d.out_buffer)) return finish(d, kDecodeNoMemory);
  return method == 1 ? inflate_stream(d, destination, destination_size)
                     : bunzip_stream(d, destination, destination_size);
}

}  // namespace

int decode_to_memory(SetupState& state, void* destination, FileHandle& source,
                     uint32_t unpacked_size, uint32_t packed_size) {
  // The source is passed by reference, so crossing disks updates the caller's handle.
  Decoding d = {state, source, 0, nullptr, invalid_file(), nullptr, nullptr, nullptr, false, false};
  return decode(d, packed_size, (uint8_t*)destination, unpacked_size);
}

int decode_to_file(SetupState& state, FileHandle output, FileHandle& source,
                   uint32_t packed_size, uint32_t* written, uint32_t* checksum) {
  // Zeroed first, so a failure before any output still leaves 0 in both.
  if (written) *written = 0;
  if (checksum) *checksum = 0;
  Decoding d = {state, source, 0, nullptr, output, nullptr, written, checksum, false, false};
  return decode(d, packed_size, nullptr, 0);
}

int stream_error_to_error_code(SetupState& state, int result, const char* read_name,
                               const char* write_name) {
  // A disk prompt the user cancelled ends the read: that is the outcome,
  // not a damaged file.
  if (state.cancelled) return kErrCancelled;
  // kDecodeInvalid and any unlisted result name the read file as invalid data.
  int code = kErrInvalidData;
  const char* name = read_name;
  if (result == kDecodeNoMemory) {
    code = kErrOutOfMemory;
  } else if (result == kDecodeReadError) {
    code = kErrCorrupt;
  } else if (result == kDecodeWriteError) {
    code = kErrCannotWrite;
    name = write_name;
  }
  return set_error(state, code, name);
}

uint32_t file_checksum(FileHandle file) {
  uint8_t* buffer = (uint8_t*)mem_alloc(kChecksumChunk);
  if (!buffer) return 0;
  uint32_t c = 0;
  uint32_t position = file_position(file), size = file_size(file);
  // A position at or past the end gives no bytes and a checksum of 0. A failed read ends the loop
  // and returns the checksum so far.
  uint32_t left = size > position ? size - position : 0;
  while (left > 0) {
    uint32_t n = left < kChecksumChunk ? left : kChecksumChunk;
    if (read_exact(file, buffer, n) != kIoOk) break;
    c = rolling_checksum(c, buffer, n);
    left -= n;
  }
  mem_free(buffer);
  return c;
}
