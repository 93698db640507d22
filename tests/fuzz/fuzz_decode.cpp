// Arbitrary bytes as a stored stream, decoded to memory and to a file.
//
// Input: u8 mode, u24 unpacked size (destination room), then the source
// file: method byte and compressed bytes. Mode bit 0 passes the packed size
// as unknown (0); bit 1 also decodes to a file.
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/streams.h"

static FileHandle memory_file(const uint8_t* data, size_t size) {
  int fd = memfd_create("stream", 0);
  if (fd < 0) abort();
  if (size && write(fd, data, size) != (ssize_t)size) abort();
  lseek(fd, 0, SEEK_SET);
  return (FileHandle)fd;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint8_t mode = data[0];
  uint32_t room = (data[1] | data[2] << 8 | data[3] << 16) & 0xFFFFF;  // 1 MiB at most
  data += 4;
  size -= 4;
  uint32_t packed = (mode & 1) ? 0 : (uint32_t)size;

  SetupState state;
  init_setup_state(state);
  uint8_t* destination = (uint8_t*)malloc(room ? room : 1);
  FileHandle source = memory_file(data, size);
  int r = decode_to_memory(state, destination, source, room, packed);
  if (r < 0 || r > 4) abort();
  close_file(source);

  if (mode & 2) {
    source = memory_file(data, size);
    FileHandle sink = memory_file(nullptr, 0);
    uint32_t written = 0, checksum = 0;
    r = decode_to_file(state, sink, source, packed, &written, &checksum);
    if (r < 0 || r > 4) abort();
    if (r == 0 && written != file_size(sink)) abort();
    close_file(sink);
    close_file(source);
  }
  free(destination);
  return 0;
}
