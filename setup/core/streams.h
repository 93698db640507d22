// Stored streams and the data area.
//
// A stored stream is one method byte followed by compressed bytes:
//   1 = zlib stream (RFC 1950), 2 = bzip2 stream; anything else is invalid.
// "Packed size" always counts the method byte; 0 means unknown, in which case
// the decoder reads no further than the end of the source file.
//
// The data area follows the package's end block and may continue in disk
// files named after the installer with ".D01", ".D02", ...:
//
//   installer file   @data_size_offset  u32 D0   data bytes held here
//                    @data_area_offset  D0 bytes of data
//   disk file k      @0                 u32 Dk
//                    @4                 Dk bytes of data
//
// A data-area offset is logical: it counts from the first data byte and runs
// on through the disk files in order.
#pragma once
#include <stdint.h>

#include "core/setup_state.h"

// Decoding results.
enum {
  kDecodeOk = 0,
  kDecodeInvalid = 1,    // not a valid stream, or an unknown method
  kDecodeNoMemory = 2,
  kDecodeReadError = 3,  // the compressed input could not be read
  kDecodeWriteError = 4,
};

// High parts of last_stream_error; the low byte is the decoder's own code.
enum {
  kZlibInitFile = 0x1000,
  kZlibDecodeFile = 0x1100,
  kBzip2InitFile = 0x2000,
  kBzip2DecodeFile = 0x2100,
  kZlibInitMemory = 0x3000,
  kZlibDecodeMemory = 0x3100,
  kBzip2InitMemory = 0x4000,
  kBzip2DecodeMemory = 0x4100,
};

enum {
  kStreamChunk = 8192,      // input read per refill
  kOutputBuffer = 32768,    // output written per decoder call (to a file)
  kPumpInterval = 4096,     // bytes read between message pumps
  kChecksumChunk = 16384,
};

// c = rotate-left(c, 1) + byte, over the bytes in order.
uint32_t rolling_checksum(uint32_t c, const void* data, uint32_t n);

// Decodes one stored stream into `destination` (exactly `unpacked_size`
// bytes of room; a stream that yields more is invalid).
int decode_to_memory(SetupState& state, void* destination, FileHandle& source,
                     uint32_t unpacked_size, uint32_t packed_size);

// Decodes one stored stream into `output`. `written` and `checksum`, when
// given, receive the byte count and rolling checksum of what was written.
int decode_to_file(SetupState& state, FileHandle output, FileHandle& source,
                   uint32_t packed_size, uint32_t* written, uint32_t* checksum);

// Opens the installer file and positions it at the first data byte. On
// failure sets error 16 with the path and returns false.
bool open_data_area(SetupState& state);
// Positions data_file at a logical data-area offset, moving on to later disk
// files as needed. Returns 0, 15 (cancelled while asking for a disk) or 18.
int seek_data(SetupState& state, uint32_t offset);
// Reads n bytes; from data_file it crosses into the next disk files and
// updates `source`. Returns 0 or 1 (failure).
int read_data(SetupState& state, FileHandle& source, void* buffer, uint32_t n);
// Closes data_file and opens the next disk file as data_file.
FileHandle open_next_disk(SetupState& state);

// Records the failure a decoding result stands for (set_error) and returns
// its error code; after a cancelled disk prompt, which recorded itself, the
// code is 15.
int stream_error_to_error_code(SetupState& state, int result, const char* read_name,
                               const char* write_name);

// Rolling checksum of the file from its current position to its end; 0 when
// no buffer can be had.
uint32_t file_checksum(FileHandle file);
