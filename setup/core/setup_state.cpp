#include "setup_state.h"

#include <string.h>

void init_setup_state(SetupState& state) {
  memset(&state, 0, sizeof state);
  state.data_file = invalid_file();
  state.current_language = -1;
  state.forced_page = 0xFFFF;
  state.current_page = -1;
  state.run_programs_at_end = true;
}
