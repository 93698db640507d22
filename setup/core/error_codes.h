// Error codes: indexes of the failure messages in message group 7 of the
// current language. 0 means success.
#pragma once

enum ErrorCode {
  kErrNone = 0,
  kErrOutOfMemory = 12,   // "Out of memory!"
  kErrCancelled = 15,     // the user cancelled
  kErrCannotOpen = 16,    // "Cannot open the following file:\n%s"
  kErrCorrupt = 18,       // "File corrupt or unreadable:\n%s"
  kErrCannotWrite = 19,   // "Cannot write to the following file:\n%s"
  kErrInvalidData = 31,   // "This file contains invalid data."
};

// Message indexes used as prompts rather than failures.
enum MessageIndex {
  kMsgConfirmCancelRun = 13,  // "You are currently in the process of installing..."
  kMsgInsertDisk = 28,        // "Please insert disk number %d."
};
