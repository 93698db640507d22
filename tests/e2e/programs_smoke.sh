#!/usr/bin/env bash
# Both programs are real 32-bit Windows GUI executables that start and end
# under Wine; the installer stub stays small enough for its package scan.
set -u
. "$(dirname "$0")/lib.sh"
packsetup=$1
pitchwright=$2

for exe in "$packsetup" "$pitchwright"; do check_pe32_gui "$exe"; done

size=$(stat -c %s "$packsetup")
[ "$size" -lt 199000 ] || fail "packsetup.exe is $size bytes; the package must start within 200,000"

# The scan for the package must not stop inside the program itself.
python3 -c 'import sys; sys.exit(b"wwgT)H" in open(sys.argv[1], "rb").read())' "$packsetup" ||
  fail "packsetup.exe holds the package magic in its own image"

# A stub with no package behind it cannot install anything: exit code -1.
run_exe 60 "$packsetup"
expect_eq 255 $? "packsetup.exe without a package"

run_exe 60 "$pitchwright"
expect_eq 0 $? "pitchwright.exe"

finish
