#!/usr/bin/env bash
# Both programs are real 32-bit Windows GUI executables that start and end
# under Wine; the installer stub stays small enough for its package scan.
# The launcher starts inside a sample game tree and ends on a close request.
set -u
. "$(dirname "$0")/lib.sh"
packsetup=$1
pitchwright=$2
standin=$3

for exe in "$packsetup" "$pitchwright"; do check_pe32_gui "$exe"; done

size=$(stat -c %s "$packsetup")
[ "$size" -lt 199000 ] || fail "packsetup.exe is $size bytes; the package must start within 200,000"

# The scan for the package must not stop inside the program itself.
python3 -c 'import sys; sys.exit(b"wwgT)H" in open(sys.argv[1], "rb").read())' "$packsetup" ||
  fail "packsetup.exe holds the package magic in its own image"

# A stub with no package behind it cannot install anything: exit code -1.
run_exe 60 "$packsetup"
expect_eq 255 $? "packsetup.exe without a package"

game=$(make_sample_game "$pitchwright" "$standin")
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1
wine "$game/PTWK/PW10/pitchwright.exe" >/dev/null 2>&1 &
launcher=$!
if wait_windows "$main_title" 1 >/dev/null; then
  [ -f "$game/bak_locale.ini" ] && [ ! -e "$game/locale.ini" ] || fail "locale.ini not moved aside"
  wine taskkill /im pitchwright.exe >/dev/null 2>&1
  wait_exit $launcher
  expect_eq 0 $? "pitchwright.exe after a close request"
  # The close steps stored the choices.
  wine reg query 'HKCU\Software\PTWK\PTW' /v cb7 2>/dev/null | grep -q 1024x768x32 ||
    fail "settings not stored on close"
else
  fail "pitchwright.exe showed no window in the sample game"
  kill $launcher 2>/dev/null
fi
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1
rm -rf "$(dirname "$game")"

finish
