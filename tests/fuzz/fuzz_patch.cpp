// Arbitrary patch streams applied to an arbitrary base file.
//
// Input: u16 base size (cut to what follows), the base file's bytes, then
// the patch record's stored stream (command stream, literal stream). The
// result must come out whole or fail with one of the patch's error codes;
// a success must have written exactly the bytes it counted.
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/error_codes.h"
#include "core/patch_decoder.h"

static FileHandle memory_file(const uint8_t* data, size_t size) {
  int fd = memfd_create("patch", 0);
  if (fd < 0) abort();
  if (size && write(fd, data, size) != (ssize_t)size) abort();
  lseek(fd, 0, SEEK_SET);
  return (FileHandle)fd;
}

// Skips one stream head and its bytes; false when it announces more than
// the fuzzer's memory limit allows (the allocation would fail in the
// product, with error 12).
static bool fits(const uint8_t*& p, const uint8_t* end) {
  if (p >= end) return true;
  uint8_t flags = *p++;
  int width = flags & 2 ? 4 : 2;
  if (end - p < width) return true;
  uint32_t length = 0;
  for (int i = width - 1; i >= 0; --i) length = length << 8 | p[i];
  p += width;
  if (length > (1u << 22)) return false;
  if (!length) return true;
  uint32_t stored = length;
  if (flags & 1) {
    width = flags & 4 ? 4 : 2;
    if (end - p < width) return true;
    stored = 0;
    for (int i = width - 1; i >= 0; --i) stored = stored << 8 | p[i];
    p += width;
  }
  p = (uint64_t)(end - p) < stored ? end : p + stored;
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t base_size = data[0] | data[1] << 8;
  data += 2;
  size -= 2;
  if (base_size > size) base_size = size;
  const uint8_t* patch = data + base_size;
  size_t patch_size = size - base_size;
  const uint8_t* p = patch;
  if (!fits(p, patch + patch_size) || !fits(p, patch + patch_size)) return 0;

  SetupState state;
  init_setup_state(state);
  FileHandle source = memory_file(patch, patch_size);
  PatchJob job = {memory_file(data, base_size), memory_file(nullptr, 0), "destination", "result",
                  (uint32_t)patch_size, 0, 100, 0, 0};
  int code = run_patch(state, source, job);
  switch (code) {
    case 0:
      if (job.written != file_size(job.result)) abort();
      break;
    case kErrOutOfMemory: case kErrCorrupt: case kErrCannotWrite: case kErrInvalidData:
      break;
    default:
      abort();
  }
  close_file(job.base);
  close_file(job.result);
  close_file(source);
  return 0;
}
