#!/usr/bin/env bash
# The launcher's only two messages, as the player meets them: an error box
# captioned "Pitchwright", after which the program ends without its close
# steps (no settings stored, the game's files left as they were).
set -u
. "$(dirname "$0")/lib.sh"
pitchwright=$1
standin=$2

game=$(make_sample_game "$pitchwright" "$standin") || exit 1
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1

# Expects a new message box from a launcher started as $2, presses OK and
# checks that the program ended with nothing stored.
expect_message_and_end() {  # what, exe
  local what=$1 pid box existing
  existing=$(windows_named Pitchwright)
  wine "$2" >/dev/null 2>&1 &
  pid=$!
  if box=$(wait_windows Pitchwright $(($(grep -c . <<<"$existing") + 1))); then
    [ -n "$existing" ] && box=$(grep -vxF "$existing" <<<"$box")
    kill -0 $pid 2>/dev/null || fail "$what: program ended before the message was answered"
    click_ok "$(head -1 <<<"$box")"
    wait_exit $pid
    expect_eq 0 $? "$what: exit code"
  else
    fail "$what: no message box"
    kill $pid 2>/dev/null
  fi
  wine reg query 'HKCU\Software\PTWK\PTW' >/dev/null 2>&1 && fail "$what: settings were stored"
}

# Missing files: a required file gone, and the launcher one level too deep.
mv "$game/data/fifa.fat" "$game/data/fifa.fat.away"
expect_message_and_end "missing data\\fifa.fat" "$game/PTWK/PW10/pitchwright.exe"
[ -f "$game/locale.ini" ] || fail "locale.ini moved although the start-up stopped"
mv "$game/data/fifa.fat.away" "$game/data/fifa.fat"
mkdir -p "$game/PTWK/PW100"
cp "$pitchwright" "$game/PTWK/PW100/pitchwright.exe"
expect_message_and_end "five-character folder" "$game/PTWK/PW100/pitchwright.exe"

# A second copy is refused while the first runs; the first stays.
wine "$game/PTWK/PW10/pitchwright.exe" >/dev/null 2>&1 &
first=$!
if wait_windows "$main_title" 1 >/dev/null; then
  expect_message_and_end "second instance" "$game/PTWK/PW10/pitchwright.exe"
  kill -0 $first 2>/dev/null || fail "the first launcher ended with the second"
  [ "$(windows_named "$main_title" | grep -c .)" -eq 1 ] || fail "the first launcher lost its window"
else
  fail "first launcher showed no window"
fi
wine taskkill /im pitchwright.exe >/dev/null 2>&1
wait_exit $first || fail "first launcher did not end on a close request"
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1
rm -rf "$(dirname "$game")"

finish
