// Language records: the string table of the current record, message boxes,
// switching versions and each version's default installation folder.
//
// A string group is a u16 count followed by that many NUL-terminated texts.
// Entry (g, i) is text i of group g of the current language record.
#pragma once
#include <stdint.h>

#include "core/setup_state.h"
#include "core/string_entries.h"

// Message box styles used by the installer.
enum {
  kStyleInfo = 64,        // OK, information icon
  kStyleQuestion = 36,    // Yes and No, question icon
  kStyleOkCancel = 65,    // OK and Cancel, information icon
};
const int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;

// Never fails: an empty text for a missing group or entry.
const char* string_at(const SetupState& state, int group, int index);
// A message box captioned with (7, 0), owned by the wizard or main window.
// `index`: the message's in group 7, which callbacks.message_box answers.
int show_message(SetupState& state, const char* text, unsigned style, int index);
// Copies text into out (size bytes, cut to fit), with every "%s" replaced
// by argument. Nothing else is interpreted: package texts are no format
// strings.
void format_with_argument(char* out, uint32_t size, const char* text, const char* argument);
// Asks (7, question) with Yes/No; an empty question counts as Yes. After a
// Yes, shows (7, information) when the index is not 0 and the text exists.
bool confirm(SetupState& state, int question, int information);
// Makes record `index` current; the folder chosen for the previous one is
// kept for when the user comes back to it. Out-of-range indexes are ignored.
void select_language(SetupState& state, int index);
// Sets install_dir to the record's default folder (registry, INI or text).
void compute_default_folder(SetupState& state, const uint8_t* record, uint32_t size);

// A text field of a record (offset field at `field`), or "" when absent.
const char* record_text(const uint8_t* record, uint32_t field);
// True when the record's header, texts and string groups all lie within
// its size; the reader refuses records that do not.
bool language_record_is_sound(const uint8_t* record, uint32_t size);
