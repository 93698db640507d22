// Arbitrary command lines through the switch parser.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "core/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char* text = (char*)malloc(size + 1);
  memcpy(text, data, size);
  text[size] = 0;
  SetupState state;
  init_setup_state(state);
  parse_command_line(state, text);
  if (strlen(state.source_path) >= kMaxPath) abort();
  if (state.resume_language < 0 || state.resume_language > 99) abort();
  free(text);
  return 0;
}
