#!/usr/bin/env bash
# The programs of one Windows build, checked without running them (so also
# where this machine cannot run their code): the image format of the build's
# architecture, GUI or console, imports from system DLLs only, the installer
# stub within its size budget and free of the package magic; an installer
# built on the stub is listed as the kind it is.
# Usage: products_static.sh x86|x64 BUDGET PACKSETUP PITCHWRIGHT PACKBUILD_EXE PACKBUILD
set -u
. "$(dirname "$0")/lib.sh"
arch=$1 budget=$2 packsetup=$3 pitchwright=$4 packbuild=$5 builder=$6

check_pe "$packsetup" "$arch" 2
check_pe "$pitchwright" "$arch" 2
check_pe "$packbuild" "$arch" 3

size=$(stat -c %s "$packsetup")
echo "packsetup.exe ($arch): $size bytes (budget $budget)"
[ "$size" -le "$budget" ] || fail "packsetup.exe is $size bytes, over its budget of $budget"
# The scan for the package must not stop inside the program itself.
python3 -c 'import sys; sys.exit(b"wwgT)H" in open(sys.argv[1], "rb").read())' "$packsetup" ||
  fail "packsetup.exe holds the package magic in its own image"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo '{"layout": {}, "languages": [{"product_name": "Kind", "pages": [0]}]}' >"$work/manifest.json"
case "$arch" in x86) kind='the 32-bit installer (PE32, i386)' ;; x64) kind='the 64-bit installer (PE32+, x86-64)' ;; esac
if "$builder" --stub "$packsetup" -o "$work/setup.exe" "$work/manifest.json" >/dev/null; then
  listed=$("$builder" --list "$work/setup.exe" | head -1)
  grep -qF "on $kind" <<<"$listed" || fail "--list names another kind: $listed"
else
  fail "packbuild cannot build on $packsetup"
fi

finish
