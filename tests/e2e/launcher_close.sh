#!/usr/bin/env bash
# Close requests of the platform, in the sample game tree. A log-off (or
# shutdown) runs the close steps like the close button: choices stored,
# "user.ini" dropped when "Save USER.INI" is clear, the tuning tool's
# settings stored too. While "Missing files ! Please re-install !" shows
# after a SAVE, the main window is its disabled owner, and a close request
# that reaches it runs no close steps: the program ends with the box.
set -u
. "$(dirname "$0")/lib.sh"
pitchwright=$1
standin=$2
driver=$3

game=$(make_sample_game "$pitchwright" "$standin") || exit 1
tool_title='Tuning Tool \.:: By Quillfen ::\.'
launcher=
win=
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1

# Once, in a loaded CI run, the first start showed no window within the
# bound (and never here since): what Wine said is kept, and the start is
# tried once more, saying so, before it counts as a failure.
start_launcher() {
  local attempt log
  for attempt in 1 2; do
    log=$(mktemp)
    wine "$game/PTWK/PW10/pitchwright.exe" >"$log" 2>&1 &
    launcher=$!
    if win=$(wait_windows "$main_title" 1); then
      rm -f "$log"
      return 0
    fi
    echo "launcher_close: no launcher window at start $attempt; Wine said:" >&2
    tail -20 "$log" >&2
    rm -f "$log"
    kill "$launcher" 2>/dev/null
    wine taskkill /f /im pitchwright.exe >/dev/null 2>&1
    wait "$launcher" 2>/dev/null
  done
  fail "no launcher window"
  return 1
}

click() {  # x y, in the main window
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool mousemove --window "$win" "$1" "$2" click 1
}

stored() {  # key [section]; "-" when absent
  local v
  v=$(wine reg query "HKCU\\Software\\PTWK\\${2:-PTW}" /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v k="$1" 'tolower($1) == tolower(k) { print $3 }')
  echo "${v:--}"
}

# ---- Log-off with the tuning tool open ----
printf 'KEEP=1\r\n' >"$game/user.ini"
if start_launcher; then
  click 22 100   # Save USER.INI off
  click 25 321   # Windowed on
  click 559 509  # the tuning tool; the main window hides
  if tt=$(wait_windows "$tool_title" 1); then
    # Sky Render off; without a window manager the frame is inside the X window.
    xdotool mousemove --window "$tt" $((30 + 3)) $((34 + 24 + 8 + 19)) click 1
    expect_eq agreed "$(wine "$driver" end-session 2>&1 | tr -d '\r')" "answer to the log-off"
    wait_exit "$launcher"
    rc=$?
    expect_eq 0 "$rc" "exit code after the log-off"
    [ "$rc" -eq 124 ] && kill "$launcher"
    expect_eq "0 1 0" "$(stored c2) $(stored c5) $(stored c2 TT)" "choices stored at log-off"
    [ -f "$game/user.ini" ] && fail "user.ini kept at log-off with Save USER.INI clear"
  else
    fail "the tuning tool did not open"
    kill "$launcher"
  fi
fi

# ---- A required file gone before SAVE ----
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1
wine reg add 'HKCU\Software\PTWK\PTW' /v c2 /d 0 /f >/dev/null 2>&1  # closing would drop user.ini
printf 'KEEP=1\r\n' >"$game/user.ini"
if start_launcher; then
  mv "$game/data/fifa.fat" "$game/data/fifa.fat.away"
  click 236 96  # SAVE
  if box=$(wait_windows Pitchwright 1); then
    expect_eq "PitchwrightForm1 0" "$(wine "$driver" box 2>&1 | tr -d '\r')" "owner of the message, main window enabled"
    # Alt+F4 or the task bar's Close, should one reach the main window.
    wine "$driver" close >/dev/null 2>&1 || fail "the close request was not handled"
    [ -n "$(windows_named "$main_title")" ] || fail "a close request ended the main window behind the message"
    if xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$box"; then
      click_ok "$box"
    else
      fail "a close request ended the message before it was answered"
    fi
    wait_exit "$launcher"
    expect_eq 0 $? "exit code after the message"
  else
    fail "no missing-files message"
    kill "$launcher"
  fi
  expect_eq "-" "$(stored c3)" "settings stored although the close steps must not run"
  [ -f "$game/user.ini" ] || fail "user.ini dropped although the close steps must not run"
  mv "$game/data/fifa.fat.away" "$game/data/fifa.fat"
fi
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1
rm -rf "$(dirname "$game")"

finish
