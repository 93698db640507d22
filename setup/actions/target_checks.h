// Checks of the installation folder before anything is written: the
// directory page runs them on Next, the installation run at its start when
// the page did not.
#pragma once
#include <stdint.h>

#include "core/setup_state.h"

const uint32_t kFreeSpaceUnknown = 0xFFFFFFFF;
const uint32_t kFreeSpaceHuge = 0xFFFFFFFE;  // 4 TiB or more

// Free space of the path's drive in KiB (kFreeSpaceUnknown, kFreeSpaceHuge);
// `cluster_kib`, when given, receives the cluster size in KiB (1 when
// unknown).
uint32_t free_disk_space(const char* path, uint32_t* cluster_kib);
// Makes install_dir a full path with a trailing backslash and creates it
// (after asking (7, 6) when that text exists). 0 when it exists now, -1 when
// the user declined, otherwise the index of the message to show
// (kErrInvalidDirectory).
int validate_directory(SetupState& state);

// True when the layout names no required file or the file exists; sets
// required_file_found then.
bool find_required_file(SetupState& state);

enum { kTargetNoSpace = 0x1, kTargetInUse = 0x2, kTargetTooLong = 0x4 };
// Space and in-use check of the current file list against install_dir:
// kTargetNoSpace, kTargetInUse with the file's path in message_argument,
// and kTargetTooLong when a destination does not fit a path (the folder is
// too deep for the package), found before anything is written.
// Sets write_protected_found.
int check_target(SetupState& state);
