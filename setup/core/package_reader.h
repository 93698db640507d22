// Finding the package in the installer file and reading its blocks into
// SetupState (layout in package_format.h).
#pragma once
#include <stdint.h>

#include "core/setup_state.h"

struct BlockHead {
  uint16_t tag;
  uint16_t flags;
  uint32_t size;
};

// Results of read_block_body besides 0 (success).
enum {
  kBlockReadFailed = 1,
  kBlockNoMemory = 5,
  kBlockBadStream = 31,
};

const uint32_t kMaxBlockContent = 64u << 20;

// Scans the first 200,000 bytes of the file for the package magic and sets
// package_offset just after it.
bool locate_package(SetupState& state, FileHandle file);
// Reads the body of the block whose head was just read; on success the
// caller owns *content (mem_free). On failure nothing stays allocated.
int read_block_body(SetupState& state, FileHandle file, const BlockHead& head,
                    uint8_t** content, uint32_t* size);
// Reads every block of the package named by source_path, then selects the
// language. False when the package cannot be read, is incomplete or does
// not match its region digest (the latter two also show message (7, 31)
// when the package has that text).
bool load_package(SetupState& state);
// Frees every buffer load_package allocated.
void free_package(SetupState& state);

// Index of the screen size entry to use for a screen of width x height; -1
// when the table is empty.
int choose_screen_size(const uint32_t* pairs, uint32_t count, uint32_t width, uint32_t height);
