// Entries of a language record's string table, written (group, index). The
// index is what the installer relies on; the text is the package's. The
// pages' groups carry the page numbers (package_format.h: kPageWelcome ...).
#pragma once

enum StringGroup {
  kGroupMessages = 7,
  kGroupCaptions = 8,
};

// Every page's group: the banner's title and subtitle, then the texts of
// controls 1000 to 1003.
enum PageEntry {
  kEntryTitle = 0,
  kEntrySubtitle = 1,
  kEntryText1 = 2,
  kEntryText2 = 3,
  kEntryText3 = 4,
  kEntryText4 = 5,
};
// The pages' own entries. The information page's second text doubles as
// the Next caption when it is not empty; the confirmation page's second
// text is a format whose "%s" takes the installation folder; the progress
// page's first text labels the file being written.
enum LicenceEntry {
  kEntryAgree = 4,
  kEntryDisagree = 5,
};
enum DirectoryEntry {
  kEntrySpaceNeededLabel = 6,
  kEntrySpaceAvailableLabel = 7,
  kEntryMegabytes = 8,  // "%d" takes the figure
};
enum ProgressEntry {
  kEntryDownloadSubtitle = 4,  // while files are fetched: the banner's subtitle
  kEntryDownloadText = 5,      // and the second text
};
enum EndEntry {
  kEntryFailure = 5,  // "%s" takes the reason
  kEntryDocumentsButton = 6,
  kEntryProgramsCheckBox = 7,
  kEntryRestartQuestion = 8,
  kEntryAlwaysRestart = 9,  // not empty: every successful run asks for a restart
};

// Group 7, the messages. Those named kErr... are failure messages:
// error_code holds their index (error_codes.h), message_argument their "%s".
enum MessageIndex {
  kMsgTitle = 0,  // the installer's title: caption of the main window and of every box
  kMsgBrowseTitle = 1,
  kMsgDirectoryName = 2,
  kMsgDrives = 3,
  kMsgChecking = 4,
  kErrInvalidDirectory = 5,
  kMsgCreateDirectory = 6,     // question: create the missing folder?
  kMsgOverwriteReadOnly = 7,   // question: replace read-only files?
  kMsgFailureHeading = 8,
  kMsgAccessDenied = 9,
  kErrFileInUse = 10,          // a must-not-be-in-use destination is locked (its path)
  kErrNotEnoughSpace = 11,     // also asked: install anyway?
  kErrOutOfMemory = 12,
  kMsgConfirmCancelRun = 13,   // question: stop the installation under way?
  kMsgConfirmExit = 14,        // question: leave the wizard?
  kErrCancelled = 15,          // the user cancelled; also the notice after confirming
  kErrCannotOpen = 16,         // "%s": the file
  kErrCannotCreate = 17,       // the temporary copy cannot be created (its path)
  kErrCorrupt = 18,            // "%s": the file that cannot be read
  kErrCannotWrite = 19,        // "%s": the file
  kErrDiskFull = 20,           // a write was short
  kErrChecksumDeclined = 21,   // size or checksum mismatch not accepted (destination)
  kErrCannotReplace = 22,      // the destination cannot be replaced (destination)
  kMsgUpdated = 23,            // the texts of the outcomes of the same numbers
  kMsgRemoved = 24,
  kMsgInstalled = 25,
  kMsgCannotRemove = 26,
  kMsgReplaceDenied = 27,
  kMsgInsertDisk = 28,         // "%d": the disk number
  kMsgNewerVersion = 29,       // question: replace a newer destination "%s"?
  kMsgOtherLanguage = 30,      // question: replace a destination in another language?
  kErrInvalidData = 31,
  kMsgChecksumMismatch = 32,   // question: size or checksum differ, install "%s" anyway?
  kMsgRunProgram = 33,         // question: run "%s"?
  kMsgViewDocument = 34,       // question: open "%s"?
  kErrRequiredFileMissing = 35,  // the file the layout requires is absent
};

// Group 8, the button captions.
enum ButtonCaption {
  kCaptionBack = 0,
  kCaptionNext = 1,
  kCaptionExit = 2,
  kCaptionStart = 3,
  kCaptionOk = 4,
  kCaptionCancel = 5,
  kCaptionRestart = 6,
};
