/*
 * Implements the digest calls with OpenSSL's EVP interface: provider holds the EVP_MD_CTX pointer,
 * and hash is only a 0/1 flag that is set once SHA-256 was started.
 */
#include <openssl/evp.h>

#include "core/digest.h"

bool digest_begin(DigestContext& c) {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  c.provider = (uintptr_t)context;
  c.hash = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
  return c.hash != 0;
}

bool digest_add(DigestContext& c, const void* data, uint32_t size) {
  return c.hash && EVP_DigestUpdate((EVP_MD_CTX*)c.provider, data, size) == 1;
}

bool digest_end(DigestContext& c, uint8_t* out) {
  EVP_MD_CTX* context = (EVP_MD_CTX*)c.provider;
  unsigned size = 0;
  // A digest of any length other than 32 bytes is a failure.
  bool ok = c.hash && EVP_DigestFinal_ex(context, out, &size) == 1 && size == kDigestSize;
  EVP_MD_CTX_free(context);
  c.provider = c.hash = 0;
  return ok;
}
