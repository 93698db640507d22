/*
 * Sets up the process-wide record and records failures of the run. set_error keeps the argument
 * text, cut to kMaxPath bytes, for the failure message.
 */
#include "core/setup_state.h"

#include <string.h>

#include "core/package_format.h"

void init_setup_state(SetupState& state) {
  memset(&state, 0, sizeof state);
  state.data_file = invalid_file();
  state.current_language = -1;
  state.forced_page = kNoForcedPage;
  state.current_page = -1;
  state.run_programs_at_end = true;
}

int set_error(SetupState& state, int code, const char* argument) {
  state.error_code = code;
  copy_path(state.message_argument, argument ? argument : "");
  return code;
}
