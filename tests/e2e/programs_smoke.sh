#!/usr/bin/env bash
# Both programs start and end under Wine (their format, imports and sizes
# are checked by products_static.sh). The launcher starts inside a sample
# game tree and ends on a close request; started again with libraries
# planted in its folder under system libraries' names, it loads none of them.
# Usage: programs_smoke.sh PACKSETUP PITCHWRIGHT GAME_STANDIN [PLANTED_DLL]
set -u
. "$(dirname "$0")/lib.sh"
packsetup=$1
pitchwright=$2
standin=$3
planted=${4:-}

# A stub with no package behind it cannot install anything: exit code -1.
run_exe 60 "$packsetup"
expect_eq 255 $? "packsetup.exe without a package"

game=$(make_sample_game "$pitchwright" "$standin") || exit 1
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

# The common controls and the blending library are not among the libraries
# Windows always takes from its system folder; Wine, told to prefer files
# for them as Windows does, finds planted ones beside the launcher.
if [ -n "$planted" ]; then
  drive_c="$WINEPREFIX/drive_c"
  rm -f "$drive_c/planted.txt"
  for name in comctl32.dll msimg32.dll; do cp "$planted" "$game/PTWK/PW10/$name"; done
  WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};comctl32,msimg32=n,b" \
    wine "$game/PTWK/PW10/pitchwright.exe" >/dev/null 2>&1 &
  launcher=$!
  wait_windows "$main_title" 1 >/dev/null || fail "no window with planted libraries"
  sleep 3  # the first pictures fade in
  wine taskkill /im pitchwright.exe >/dev/null 2>&1
  wait_exit $launcher
  [ -e "$drive_c/planted.txt" ] &&
    fail "the launcher loaded planted libraries: $(tr -d '\r' <"$drive_c/planted.txt")"
  rm -f "$drive_c/planted.txt"
fi
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1
rm -rf "$(dirname "$game")"

finish
