// The version resource of a Windows program or library, read from its bytes
// on any machine: the fixed file version and the first translation entry,
// as the installer compares them with an installed file.
#pragma once
#include <stdint.h>

#include "byte_buffer.h"

struct FileVersion {
  uint32_t high, low;    // dwFileVersionMS, dwFileVersionLS
  uint32_t translation;  // first "\VarFileInfo\Translation" entry; 0 when none
};

// False when the bytes are no PE image or hold no version resource with a
// fixed part.
bool read_file_version(const Bytes& image, FileVersion& version);
