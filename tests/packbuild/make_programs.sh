#!/usr/bin/env bash
# Small Windows programs for the package builder's tests, made by the
# mingw-w64 compilers: program32.exe and another32.exe (PE32, i386; two
# different programs) and program64.exe (PE32+, x86-64). Stripped, so
# that each file ends where its PE image ends, as the uninstaller must.
# Usage: make_programs.sh OUT_DIR
set -euo pipefail
out=$1
mkdir -p "$out"
src=$(mktemp /tmp/pbprogram.XXXXXX.c)
trap 'rm -f "$src"' EXIT
printf 'int start(void) { return RESULT; }\n' >"$src"
build() {  # compiler entry result name
  "$1" -Os -nostdlib -s -Wl,-e,"$2" -Wl,--no-insert-timestamp -DRESULT="$3" -o "$out/$4" "$src"
}
build i686-w64-mingw32-gcc _start 0 program32.exe
build i686-w64-mingw32-gcc _start 7 another32.exe
build x86_64-w64-mingw32-gcc start 0 program64.exe
