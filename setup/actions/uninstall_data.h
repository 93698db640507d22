// Uninstall data: blocks in the package block format appended to the
// installed uninstaller U, which the uninstaller reads back.
//
//   over U's last 8 bytes   head tag 4661 (file entries), size = body size
//     u32 count, then per entry: u16 n + folder ("." = the uninstall folder,
//     ".\sub" below it, else absolute; no trailing "\"), u16 n + name,
//     u8 flags (kEntry...)
//   [tag 4662 shortcut entries, appended by the shortcut module]
//   the uninstall key list of the language, as stored in the package
//   head tag 0x7F7F, flags 2, size 0: U ends with uninstall data
#pragma once
#include "setup_state.h"

enum UninstallEntryFlag : uint8_t {
  kEntryShared = 0x1,
  kEntryFont = 0x2,
  kEntrySelfRegistering = 0x4,
  kEntryNotInUse = 0x8,
};
const uint16_t kTagFileEntries = 4661;

// Appends the uninstall data to state.uninstaller_path (nothing when it is
// empty), has the shortcuts created (their entries go into the same file)
// and writes the uninstall entry. Write failures are not reported:
// the files are in place, only their removal would be incomplete.
void write_uninstall_data(SetupState& state);
