// Error codes: indexes of the failure messages in message group 7 of the
// current language. 0 means success.
#pragma once

enum ErrorCode {
  kErrNone = 0,
  kErrInvalidDirectory = 5,  // "Invalid directory."
  kErrFileInUse = 10,     // a must-not-be-in-use destination is locked (its path)
  kErrNotEnoughSpace = 11,
  kErrOutOfMemory = 12,   // "Out of memory!"
  kErrCancelled = 15,     // the user cancelled
  kErrCannotOpen = 16,    // "Cannot open the following file:\n%s"
  kErrCannotCreate = 17,  // the temporary copy cannot be created (its path)
  kErrCorrupt = 18,       // "File corrupt or unreadable:\n%s"
  kErrCannotWrite = 19,   // "Cannot write to the following file:\n%s"
  kErrDiskFull = 20,      // a write was short
  kErrChecksumDeclined = 21,  // size or checksum mismatch not accepted (destination)
  kErrCannotReplace = 22,     // the destination cannot be replaced (destination)
  kErrInvalidData = 31,   // "This file contains invalid data."
  kErrRequiredFileMissing = 35,  // the file the layout requires is absent
  kErrCopyFailed = 1000,  // an external file cannot be copied; system_error says why
};

// Message indexes used as prompts rather than failures.
enum MessageIndex {
  kMsgConfirmCancelRun = 13,  // "You are currently in the process of installing..."
  kMsgInsertDisk = 28,        // "Please insert disk number %d."
  kMsgNewerVersion = 29,      // replace a newer destination "%s"?
  kMsgOtherLanguage = 30,     // replace a destination in another language?
  kMsgChecksumMismatch = 32,  // size or checksum differ: install "%s" anyway?
};
