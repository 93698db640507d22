// Error codes: the index of the failure message in string group 7
// (string_entries.h names them kErr...), or one of these. 0 means success.
#pragma once

#include "core/string_entries.h"

enum ErrorCode {
  kErrNone = 0,
  kErrCopyFailed = 1000,  // an external file cannot be copied; system_error says why
};
