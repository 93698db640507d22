// Files stored as patches against an earlier version: the command and
// literal streams that the installer's patch decoder reads (format in
// setup/core/patch_decoder.h).
#pragma once
#include <stdint.h>

#include "manifest.h"

// The patch record's stored stream that rebuilds `target` from `base`: copy
// commands for the runs of `target` found in `base` (located through a
// suffix array of `base`), literals for the rest. Each stream is stored
// packed with `method` (1 zlib, 2 bzip2) when that makes it smaller.
bool make_patch(const Bytes& base, const Bytes& target, uint8_t method, Bytes& stream);

// Resolves the "patch_base" of every file: checks that the base is a record
// with content that comes earlier in the package (the installer reads the
// data area forwards) and computes the patch stream.
bool resolve_patches(Manifest& manifest, BuildError& error);
