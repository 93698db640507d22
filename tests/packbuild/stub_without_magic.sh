#!/usr/bin/env bash
# The installer stub must never hold the package magic: the installer takes
# the first one it finds from offset 1020 on, so one inside its own image
# would hide every package appended to it.
set -euo pipefail
stub=$1
python3 - "$stub" <<'PY'
import sys
image = open(sys.argv[1], "rb").read()
magic = bytes([0x77, 0x77]) + bytes(~b & 0xFF for b in (0x98, 0xAB, 0xD6, 0xB7))
at = image.find(magic)
if at >= 0:
    sys.exit(f"FAIL: {sys.argv[1]} holds the package magic at offset {at}")
if len(image) + len(magic) > 200000:
    sys.exit(f"FAIL: {sys.argv[1]} is {len(image)} bytes; the magic must end within 200,000")
print(f"stub_without_magic: ok ({len(image)} bytes)")
PY
