// Any bytes as the file list of a version, read through load_package; the
// records that pass the reader are then taken apart as the run does:
// strings, times, record positions, destinations and disk-space figures.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "actions/page_figures.h"
#include "core/file_record.h"
#include "core/install_variables.h"
#include "core/package_reader.h"
#include "core/path_utils.h"
#include "fuzz_package.h"

static void check_record(SetupState& state, uint8_t* record, const uint8_t* list_end) {
  uint32_t length = record_u32(record, kRecLength);
  if (length < kRecFixedSize || !within(record, length, record, list_end - record)) abort();
  int strings = record_u32(record, kRecType) == kDestNamedFolder ? kRecStringCount
                                                                  : kRecStringCount - 1;
  const char* first = file_record_string(record, 0);
  if (!within(first, 0, record + kRecFixedSize, length - kRecFixedSize)) abort();
  for (int k = 0; k < strings; ++k) {
    const char* s = file_record_string(record, k);
    if (!within(s, strlen(s) + 1, record, length)) abort();
  }
  const uint8_t* times = file_record_times(record);
  if (times && (!within(times, kRecTimesSize, record, length) || times + kRecTimesSize != (const uint8_t*)first))
    abort();
  destination_path(state, record);
  if (strlen(state.current_path) >= kMaxPath) abort();
  char target[kMaxPath];
  resolve_target_path(state, target, file_record_string(record, kStrPackagePath));
  if (strlen(target) >= kMaxPath) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = begin_package();
  put_empty_language(f);
  put_block(f, kTagFileList, data, (uint32_t)size);
  end_package(f);

  SetupState state;
  init_setup_state(state);
  copy_path(state.source_path, fuzz_package_path());
  if (load_package(state)) {
    copy_path(state.install_dir, "C:\\Program Files\\Pack");
    const uint8_t* list = state.file_lists[0];
    const uint8_t* list_end = list + state.file_list_sizes[0];
    uint32_t count = state.current_file_count;
    uint8_t* record = state.current_file_list;
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (file_record_at(state.current_file_list, i) != record) abort();
      check_record(state, record, list_end);
      bytes += record_u32(record, kRecSize);
      record += record_u32(record, kRecLength);
    }
    if (record > list_end) abort();
    // Whole clusters never take less room than the files' bytes.
    uint64_t least = (bytes + 0xFFFFF) >> 20;
    static const uint32_t kClusters[] = {1, 4, 64};
    for (uint32_t cluster_kib : kClusters)
      if (needed_megabytes(state.current_file_list, count, cluster_kib) < least) abort();
  }
  free_package(state);
  return 0;
}
