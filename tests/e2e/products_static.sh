#!/usr/bin/env bash
# The programs of one Windows build, checked without running them (so also
# where this machine cannot run their code): the image format of the build's
# architecture, GUI or console, imports from system DLLs only, the installer
# stub within its size budget and free of the package magic; an installer
# built on the stub is listed as the kind it is. The uninstaller within its
# budget, its image ending where its file ends (the installer appends the
# uninstall data there, and the uninstaller looks for it there).
# Usage: products_static.sh x86|x64 BUDGET PACKSETUP PITCHWRIGHT PACKBUILD_EXE PACKBUILD
#          UNINSTALLER_BUDGET PACKUNSETUP
set -u
. "$(dirname "$0")/lib.sh"
arch=$1 budget=$2 packsetup=$3 pitchwright=$4 packbuild=$5 builder=$6
uninstaller_budget=$7 packunsetup=$8

check_pe "$packsetup" "$arch" 2
check_pe "$pitchwright" "$arch" 2
check_pe "$packbuild" "$arch" 3
check_pe "$packunsetup" "$arch" 2
# The installer runs from a Downloads folder, the uninstaller's working copy
# from the Temp folder, the launcher from a game's folder: they import only
# libraries Windows loads from the system folder whatever lies beside them.
for program in "$packsetup" "$packunsetup" "$pitchwright"; do
  for dll in $(objdump -p "$program" | awk '/DLL Name:/ {print tolower($3)}'); do
    grep -Eq '^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|msvcrt)\.dll$' <<<"$dll" ||
      fail "$(basename "$program") imports $dll, which Windows would look for beside it"
  done
done

size=$(stat -c %s "$packsetup")
echo "packsetup.exe ($arch): $size bytes (budget $budget)"
[ "$size" -le "$budget" ] || fail "packsetup.exe is $size bytes, over its budget of $budget"
# The scan for the package must not stop inside the program itself.
python3 -c 'import sys; sys.exit(b"wwgT)H" in open(sys.argv[1], "rb").read())' "$packsetup" ||
  fail "packsetup.exe holds the package magic in its own image"

size=$(stat -c %s "$packunsetup")
echo "packunsetup.exe ($arch): $size bytes (budget $uninstaller_budget)"
[ "$size" -le "$uninstaller_budget" ] ||
  fail "packunsetup.exe is $size bytes, over its budget of $uninstaller_budget"
image_end=$(python3 - "$packunsetup" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
pe, = struct.unpack_from("<I", d, 0x3C)
sections, = struct.unpack_from("<H", d, pe + 6)
optional, = struct.unpack_from("<H", d, pe + 20)
table = pe + 24 + optional
print(max(sum(struct.unpack_from("<II", d, table + 40 * i + 16)) for i in range(sections)))
PY
)
[ "$image_end" = "$size" ] || fail "packunsetup.exe: its image ends at $image_end, its file at $size"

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
