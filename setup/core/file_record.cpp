/*
 * Reads variable-length file records: a fixed part, an optional version block, an optional times
 * block, then NUL-terminated strings. file_record_is_sound checks the bounds once, and the other
 * accessors then find fields through strings_offset with no checks.
 */
#include "core/file_record.h"

#include <string.h>

#include "core/package_format.h"

// Offset of the first string: after the fixed part and the blocks that the
// flags announce.
static uint32_t strings_offset(const uint8_t* record) {
  uint32_t flags = record_u32(record, kRecFlags);
  uint32_t at = kRecFixedSize;
  if (flags & (kFileVersionCheck | kFileLanguageCheck)) at += kRecVersionSize;
  if (flags & kFileTimes) at += kRecTimesSize;
  return at;
}

bool file_record_is_sound(const uint8_t* record, uint32_t length) {
  // Only the fixed part is known to lie in bounds before the flags and the type are read.
  if (length < kRecFixedSize) return false;
  uint32_t at = strings_offset(record);
  int count = record_u32(record, kRecType) == kDestNamedFolder ? kRecStringCount
                                                                : kRecStringCount - 1;
  for (int i = 0; i < count; ++i) {
    // This also catches optional blocks that reach past the end, and it keeps memchr from being
    // called with a zero length.
    if (at >= length) return false;
    const void* end = memchr(record + at, 0, length - at);
    if (!end) return false;
    at = (uint32_t)((const uint8_t*)end - record) + 1;
  }
  return true;
}

const char* file_record_string(const uint8_t* record, int index) {
  const char* s = (const char*)record + strings_offset(record);
  while (index-- > 0) s += strlen(s) + 1;
  return s;
}

const uint8_t* file_record_times(const uint8_t* record) {
  uint32_t flags = record_u32(record, kRecFlags);
  if (!(flags & kFileTimes)) return nullptr;
  return record + strings_offset(record) - kRecTimesSize;
}

uint8_t* file_record_at(uint8_t* first, uint32_t index) {
  while (index-- > 0) first += record_u32(first, kRecLength);
  return first;
}
