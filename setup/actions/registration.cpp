#include "registration.h"

// Nothing is registered yet; every call succeeds without effect.
void add_font(SetupState&, const char*) {}
void remove_font(SetupState&, const char*) {}
void increment_shared_count(SetupState&, const char*) {}
bool register_file(SetupState&, const uint8_t*) { return true; }
bool call_registration(SetupState&, const char*, bool) { return true; }
