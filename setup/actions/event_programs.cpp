#include "event_programs.h"

// Nothing is run yet.
void run_event_programs(SetupState&, int, int, bool) {}
bool remove_previous_version(SetupState&, int, bool) { return false; }
