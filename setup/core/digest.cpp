/*
 * Checks SHA-256 digests using the digest_begin, digest_add and digest_end calls that each
 * platform supplies. file_has_digest streams a byte range of a file through a heap buffer and
 * skips one digest-sized hole. digest_bytes hashes memory in pieces. Both call digest_end on every
 * context, even after a failure.
 */
#include "core/digest.h"

#include <string.h>

#include "core/memory.h"

const uint32_t kDigestChunk = 16384;

bool file_has_digest(FileHandle file, uint32_t from, uint32_t to, uint32_t hole,
                     const uint8_t* digest) {
  DigestContext context = {};
  uint8_t* buffer = (uint8_t*)mem_alloc(kDigestChunk);
  bool ok = buffer && digest_begin(context) && seek_file(file, from);
  // Read straight through: the hole is read as a piece of its own and
  // left out of the digest.
  for (uint32_t at = from, n; ok && at < to; at += n) {
    n = to - at < kDigestChunk ? to - at : kDigestChunk;
    // A piece is cut short so that it ends at the hole, and the hole is read as its own piece of
    // kDigestSize bytes. Example: from 0, to 40000, hole 20000 gives pieces of 16384 and 3616,
    // then 32 bytes that are read but not hashed, then 16384 and 3584.
    if (at < hole && hole - at < n) n = hole - at;
    else if (at == hole && n > kDigestSize) n = kDigestSize;
    ok = read_exact(file, buffer, n) == kIoOk && (at == hole || digest_add(context, buffer, n));
  }
  mem_free(buffer);
  uint8_t got[kDigestSize];
  return digest_end(context, got) && ok && memcmp(got, digest, kDigestSize) == 0;
}

bool digest_bytes(const void* data, size_t size, uint8_t* out) {
  DigestContext context = {};
  bool ok = digest_begin(context);
  const uint8_t* p = (const uint8_t*)data;
  while (ok && size) {
    uint32_t n = size < (1u << 30) ? (uint32_t)size : 1u << 30;
    ok = digest_add(context, p, n);
    p += n;
    size -= n;
  }
  return digest_end(context, out) && ok;
}
