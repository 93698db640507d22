#include "patch.h"

#include "error_codes.h"
#include "file_record.h"
#include "package_format.h"

// No patch format is read yet: a patch record stops the run.
bool apply_patch(SetupState& state, const uint8_t* record, const char*, FileHandle&, int, int) {
  state.error_code = kErrInvalidData;
  copy_path(state.message_argument, file_record_string(record, kStrPackagePath));
  return false;
}
