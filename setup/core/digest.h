// SHA-256 through the system's own implementation: Windows' CryptoAPI in
// the programs (advapi32, present since XP SP3), OpenSSL's libcrypto in the
// native build, its tests and fuzz targets. Used to verify the package and
// its separate data files against the digests packbuild wrote.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "core/file_io.h"

const uint32_t kDigestSize = 32;

// One digest being computed. A context starts zeroed; every one that
// digest_begin was given must go through digest_end, which frees it,
// whatever happened in between.
struct DigestContext {
  uintptr_t provider, hash;
};

bool digest_begin(DigestContext& context);
bool digest_add(DigestContext& context, const void* data, uint32_t size);
// Writes the digest to `out` (kDigestSize bytes) when the steps since
// digest_begin went well; frees the context in any case.
bool digest_end(DigestContext& context, uint8_t* out);

// True when the bytes [from, to) of `file` without the kDigestSize bytes
// at `hole` (a hole at or after `to` leaves out nothing) have `digest`.
// The file position is left anywhere.
bool file_has_digest(FileHandle file, uint32_t from, uint32_t to, uint32_t hole,
                     const uint8_t* digest);
// The digest of a buffer in memory.
bool digest_bytes(const void* data, size_t size, uint8_t* out);
