#include <windows.h>
// After windows.h:
#include <wincrypt.h>

#include "core/digest.h"

static_assert(sizeof(HCRYPTPROV) == sizeof(uintptr_t) && sizeof(HCRYPTHASH) == sizeof(uintptr_t),
              "the context holds CryptoAPI handles");

// The AES provider type is the one that has SHA-256 (XP SP3 and later); a
// verify-only context needs no key container.
bool digest_begin(DigestContext& c) {
  return CryptAcquireContextA((HCRYPTPROV*)&c.provider, NULL, NULL, PROV_RSA_AES,
                              CRYPT_VERIFYCONTEXT) &&
         CryptCreateHash(c.provider, CALG_SHA_256, 0, 0, (HCRYPTHASH*)&c.hash);
}

bool digest_add(DigestContext& c, const void* data, uint32_t size) {
  return CryptHashData(c.hash, (const BYTE*)data, size, 0);
}

bool digest_end(DigestContext& c, uint8_t* out) {
  DWORD size = kDigestSize;
  bool ok = CryptGetHashParam(c.hash, HP_HASHVAL, out, &size, 0);
  if (c.hash) CryptDestroyHash(c.hash);
  if (c.provider) CryptReleaseContext(c.provider, 0);
  c.provider = c.hash = 0;
  return ok;
}
