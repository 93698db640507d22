// Any bytes as a language record, read through load_package beside a
// second, empty record; every string the installer can ask for must lie
// inside the record that passed the reader, whichever version is current.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "core/package_reader.h"
#include "core/path_utils.h"
#include "core/string_table.h"
#include "fuzz_package.h"

static void check_texts(const SetupState& state) {
  const uint8_t* record = state.current_language_record;
  uint32_t size = state.current_language_size;
  for (uint32_t field : kLanguageTextOffsets) {
    const char* text = record_text(record, field);
    if (*text && !within(text, strlen(text) + 1, record, size)) abort();
  }
  char out[16];
  for (int g = -1; g <= kStringGroupCount; ++g) {
    uint32_t offset = g >= 0 && g < kStringGroupCount ? get_u32(record + kLangStringGroups + 4 * g) : 0;
    int count = offset ? get_u16(record + offset) : 0;
    // The first entries, the last, one past the end and far past it.
    int indexes[] = {0, 1, 2, 31, count - 1, count, count + 1, 65535, -1};
    for (int i : indexes) {
      const char* text = string_at(state, g, i);
      if (i < 0 || i >= count) {
        if (*text) abort();
      } else if (!within(text, strlen(text) + 1, record, size)) {
        abort();
      }
      format_with_argument(out, sizeof out, text, "%s%s");
      if (strlen(out) >= sizeof out) abort();
    }
  }
  if (strlen(state.install_dir) >= kMaxPath) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = begin_package();
  put_block(f, kTagLanguage, data, (uint32_t)size);
  put_empty_language(f);
  end_package(f);

  SetupState state;
  init_setup_state(state);
  copy_path(state.source_path, fuzz_package_path());
  if (load_package(state)) {
    // An empty block is skipped, which leaves the empty record alone.
    int count = size ? 2 : 1;
    if (state.language_count != count) abort();
    static const int kOrder[] = {0, 1, 0, 2, -1};
    int current = 0;
    for (int index : kOrder) {
      select_language(state, index);
      if (index >= 0 && index < count) current = index;
      if (state.current_language_record != state.languages[current]) abort();
      check_texts(state);
    }
  }
  free_package(state);
  return 0;
}
