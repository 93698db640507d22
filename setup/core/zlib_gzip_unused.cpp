// The installer inflates zlib-wrapped streams only (inflateInit), so zlib's
// gzip CRC is never computed. Defining it here keeps zlib's CRC tables
// (about 8 KB) out of the stub; the function only exists to satisfy the
// reference from inflate's gzip branch.
#include <zlib.h>

extern "C" uLong ZEXPORT crc32(uLong crc, const Bytef*, uInt) { return crc; }
