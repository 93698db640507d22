#!/usr/bin/env bash
# A match started from the launcher's window in the sample game tree: the
# game stand-in receives the option text on its command line with the game
# root as working folder, and SAVE has written "user.ini".
set -u
. "$(dirname "$0")/lib.sh"
pitchwright=$1
standin=$2

game=$(make_sample_game "$pitchwright" "$standin") || exit 1
record="$game/standin.txt"
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1

# The record's third line: what followed the program name.
started_with() {  # button x, button y, what
  rm -f "$record"
  xdotool mousemove --window "$win" "$1" "$2" click 1
  for _ in $(seq 150); do [ -f "$record" ] && break; sleep 0.2; done
  [ -f "$record" ] || { fail "$3: the game was not started"; return; }
  tr -d '\r' <"$record" | sed -n 3p
}

wine "$game/PTWK/PW10/pitchwright.exe" >/dev/null 2>&1 &
launcher=$!
if win=$(wait_windows "$main_title" 1); then
  # First run: teams, stadium and lengths are the defaults over the sample
  # catalogues (first names alphabetically: Ashford Rovers, Harbour Stadium).
  args=$(started_with 314 96 "START")
  case "$args" in
    "     AUDIO=1 VIDEO=1 WINDOWED=0 "*) ;;  # separator, " ", slots 1 and 2
    *) fail "START: parameters begin '${args:0:40}'" ;;
  esac
  for line in HOME_TEAM=102 AWAY_TEAM=102 STADIUM=3 OPTIONS/CAMERA=8 SIDE_SELECT=-h; do
    grep -q " $line " <<<"$args" || fail "START: no $line"
  done
  [ "${args: -18}" = " HALF_SECONDS=240 " ] || fail "START: parameters end '${args: -18}'"
  cwd=$(tr -d '\r' <"$record" | sed -n 2p)
  expect_eq "$(winepath -w "$game" 2>/dev/null)" "${cwd%\\}" "working folder"
  grep -q $'^HOME_TEAM=102\r$' "$game/user.ini" || fail "user.ini lacks HOME_TEAM=102"

  args=$(started_with 624 73 "quick START")
  case "$args" in
    "  SKIP_FE=1    AUDIO=1 "*) ;;
    *) fail "quick START: parameters begin '${args:0:40}'" ;;
  esac
  wine taskkill /f /im fifa10demo.exe >/dev/null 2>&1
  wine taskkill /im pitchwright.exe >/dev/null 2>&1
  wait_exit $launcher || fail "the launcher did not end on a close request"
  [ -f "$game/user.ini" ] || fail "user.ini dropped on close with Save USER.INI ticked"
else
  fail "pitchwright.exe showed no window in the sample game"
  kill $launcher 2>/dev/null
fi
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1
rm -rf "$(dirname "$game")"

finish
