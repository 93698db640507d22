#include "setup_state.h"

#include <string.h>

void init_setup_state(SetupState& state) {
  memset(&state, 0, sizeof state);
  state.data_file = invalid_file();
}
