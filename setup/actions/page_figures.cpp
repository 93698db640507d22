/*
 * Computes page figures without windows: record sizes rounded to clusters are summed into
 * megabytes, free KiB become megabytes, and long paths lose middle folders to "...".
 */
#include "actions/page_figures.h"

#include <string.h>

#include "core/file_record.h"
#include "core/package_format.h"

uint64_t whole_clusters(uint32_t size, uint32_t cluster) {
  // Example: size 5000 with 4096-byte clusters gives 1 + 1 = 2 clusters, 8192 bytes; size 0 gives
  // 0.
  return (uint64_t)(size / cluster + (size % cluster != 0)) * cluster;
}

uint32_t needed_megabytes(const uint8_t* first, uint32_t count, uint32_t cluster_kib) {
  uint32_t cluster = cluster_kib * 1024;
  uint64_t sum = 0;  // a large installation passes 4 GiB
  const uint8_t* record = first;
  for (uint32_t i = 0; record && i < count; ++i, record += record_u32(record, kRecLength))
    sum += whole_clusters(record_u32(record, kRecSize), cluster);
  // Adding 0xFFFFF before the shift rounds up, so a single byte counts as 1 MB.
  return (uint32_t)((sum + 0xFFFFF) >> 20);
}

uint32_t available_megabytes(uint32_t free_kib) {
  if (free_kib == 0xFFFFFFFF) return 0;
  return (uint32_t)(((uint64_t)free_kib + 1023) >> 10);
}

void shorten_path(char* text, int limit) {
  int length = (int)strlen(text);
  if (length <= limit) return;
  const char* first = strchr(text, '\\');
  const char* last = strrchr(text, '\\');
  if (!first || last - first < 4) return;
  int tail = length - (int)(last - text);
  const char* b = first;
  char* cut = (char*)first + 1;
  // Each pass keeps one more leading folder while it and the tail from the last backslash stay
  // under the limit.
  while ((int)(b - text) + tail < limit) {
    cut = (char*)b + 1;
    b = strchr(cut, '\\');
    if (!b || last - b < 4) break;
  }
  memmove(cut + 3, last, (size_t)tail + 1);
  memcpy(cut, "...", 3);
}
