// Reading file records (layout in package_format.h). The reader refuses a
// file list whose records are not sound, so the accessors below trust their
// record.
#pragma once
#include <stdint.h>

#include "core/package_format.h"

// True when the fixed part, the optional blocks and the strings (nine, ten
// for destination type 8) all lie within the record's `length` bytes.
bool file_record_is_sound(const uint8_t* record, uint32_t length);
// String `index` of the record (index 9 only for destination type 8).
const char* file_record_string(const uint8_t* record, int index);
// The times block, or null when the record has none.
const uint8_t* file_record_times(const uint8_t* record);
// Record `index` of a list whose first record is `first`.
uint8_t* file_record_at(uint8_t* first, uint32_t index);

inline uint32_t record_u32(const uint8_t* record, uint32_t field) {
  return get_u32(record + field);
}
inline void set_record_u32(uint8_t* record, uint32_t field, uint32_t value) {
  for (int i = 0; i < 4; ++i) record[field + i] = (uint8_t)(value >> (8 * i));
}
inline uint16_t record_state(const uint8_t* record) {
  return (uint16_t)(record[4] | record[5] << 8);
}
inline void set_record_state(uint8_t* record, uint16_t value) {
  record[4] = (uint8_t)value;
  record[5] = (uint8_t)(value >> 8);
}
