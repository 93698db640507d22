// Installing one file record: its bytes into a temporary copy beside the
// destination (".$$A"), checked, stamped and moved into place, or left for
// the next Windows start when the destination is in use.
#pragma once
#include <stdint.h>

#include "core/setup_state.h"

// Handles one record of the current file list. False stops the run, with
// error_code and message_argument set; the temporary copy is gone then.
bool install_file_record(SetupState& state, uint8_t* record, int progress_from,
                         int progress_to);
// Moves `temporary` onto `destination` and returns the outcome: 23 or 25;
// 500 (restart requested) or 23 (identical) when the destination is in use;
// 27 when it cannot be replaced at all (the temporary copy is left).
// `copy`, when given, is the copy still open with DELETE access: it is
// renamed through that handle where the system allows, and closed.
int move_into_place(SetupState& state, const uint8_t* record, const char* destination,
                    const char* temporary, FileHandle copy = invalid_file());
// Schedules `file` to replace `destination` at the next Windows start, or
// to be deleted when destination is null. True on success.
bool replace_at_reboot(SetupState& state, const char* destination, const char* file);
// False when the user declines to replace a newer destination, or one in
// another language (record flags kFileVersionCheck, kFileLanguageCheck).
bool check_installed_version(SetupState& state, const uint8_t* record, const char* destination);
// `path` with the extension of its name replaced by `extension` (".$$A"
// for temporary copies); while a file of that name exists, its last
// character counts up. False when no name is free or the name would not
// fit (it must never fall back onto the path itself). With `created`, each
// name is tried by creating the file new, which tests the name and takes it
// in one call; the file is left open there with DELETE access for writing
// and renaming, or invalid when it could not be created.
bool temporary_name(const char* path, char* temporary, const char* extension,
                    FileHandle* created = nullptr);
// After a record's file is unpacked: the bytes written against the record's
// size and checksum. A mismatch is accepted with /R or when the user agrees;
// otherwise returns 21 with the error set.
int check_unpacked(SetupState& state, const uint8_t* record, uint32_t written, uint32_t checksum,
                   const char* destination);
// The base of a patch record: the record at its base index in the file list
// of the language at its base list index; null when there is none.
const uint8_t* base_record(SetupState& state, const uint8_t* record);
// The temporary copy a deferred record (outcome 502) keeps for the finishing
// step, or null; forget_deferred_copy frees the name (not the file).
const char* deferred_copy(SetupState& state, const uint8_t* record);
void forget_deferred_copy(SetupState& state, const uint8_t* record);
