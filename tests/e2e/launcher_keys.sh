#!/usr/bin/env bash
# The launcher from the keyboard, in the sample game tree: Tab and
# Shift+Tab reach every control of the main window and of the tuning tool,
# Space and the arrow keys change them (the arrows also move between the
# side buttons), Enter starts the match or saves the tool, Escape closes the
# tool and the About box. Texts longer than any fixed buffer survive a
# keystroke whole.
set -u
. "$(dirname "$0")/lib.sh"
pitchwright=$1
standin=$2
driver=$3

game=$(make_sample_game "$pitchwright" "$standin") || exit 1
record="$game/standin.txt"
tool_title='Tuning Tool \.:: By Quillfen ::\.'
about_title='Pitchwright 1\.0 \| ABOUT'
launcher=
win=
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1

start_launcher() {
  wine "$game/PTWK/PW10/pitchwright.exe" >/dev/null 2>&1 &
  launcher=$!
  win=$(wait_windows "$main_title" 1) || { fail "no launcher window"; return 1; }
}

# "CLASS ID" of the control with the keyboard focus.
focus() { wine "$driver" focus 2>/dev/null | tr -d '\r'; }

# Waits (bounded) until the focus is on $1: keys reach the program a moment
# after xdotool has sent them.
wait_focus() {  # "CLASS ID" what
  local got
  for _ in $(seq 25); do
    got=$(focus)
    [ "$got" = "$1" ] && return 0
    sleep 0.2
  done
  fail "$2: expected the focus on '$1', got '$got'"
  return 1
}

keys() { xdotool key --delay 60 "$@"; }

stored() {  # key [section]
  wine reg query "HKCU\\Software\\PTWK\\${2:-PTW}" /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v k="$1" 'tolower($1) == tolower(k) { print $3 }'
}

# Like expect_eq, for texts too long to print whole.
expect_text() {  # expected actual what
  [ "$1" = "$2" ] || fail "$3: expected ${#1} characters ending '${1: -8}', got ${#2} ending '${2: -8}'"
}

wait_file() {  # file
  for _ in $(seq 150); do [ -f "$1" ] && return 0; sleep 0.2; done
  return 1
}

# Clicks a control of the main window until it has the focus (bounded):
# a window just shown may spend the first click on its activation.
click_into() {  # x y "CLASS ID"
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool mousemove --window "$win" "$1" "$2" click 1
    for _ in $(seq 10); do [ "$(focus)" = "$3" ] && return 0; sleep 0.2; done
  done
  fail "a click at $1,$2 did not reach '$3'"
  return 1
}

# The close button: SAVE, then the close steps. A window shown again may
# spend a click on its activation, so it is clicked again (bounded).
close_launcher() {
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool mousemove --window "$win" 708 14 click 1
    for _ in $(seq 15); do kill -0 "$launcher" 2>/dev/null || break 2; sleep 0.2; done
  done
  wait_exit "$launcher" || { fail "the close button did not end the launcher"; kill "$launcher"; }
}

# ---- The main window: every control in turn, from the first one on ----
# Ids: CHEAT, "Save USER.INI", the lists and boxes of the left column, the
# ticked side button only, the right column; the modifier fields are greyed.
main_order="1201 1002 1114 1107 1112 1108 1116 1110 1003 1004 1005 1006 1007 1022 1011 1028
  1013 1016 1026 1021 1025 1012 1008 1009 1010 1018 1017 1019 1014 1015 1029 1210 1101 1102
  1103 1104 1105 1106 1109 1070 1111 1113 1117 1115 1119"
if start_launcher; then
  wait_focus "PitchwrightForm1 1201" "focus at start"
  xdotool windowfocus --sync "$win" 2>/dev/null
  n=0
  for id in $main_order; do
    n=$((n + 1))
    wait_focus "PitchwrightForm1 $id" "Tab order of the main window, control $n" || break
    keys Tab
  done
  wait_focus "PitchwrightForm1 1201" "Tab after the last control"
  keys shift+Tab
  wait_focus "PitchwrightForm1 1119" "Shift+Tab from the first control"

  # Down picks "Number" in "Player Marker"; Space clears "Save USER.INI";
  # Enter starts the match, which then leaves "user.ini" alone.
  rm -f "$record" "$game/user.ini"
  keys Down Tab Tab space
  wait_focus "PitchwrightForm1 1002" "focus after Tab, Tab"
  keys Return
  if wait_file "$record"; then
    args=$(tr -d '\r' <"$record" | sed -n 3p)
    grep -q ' OPTIONS/PLAYER_MARKER=1 ' <<<"$args" || fail "Down in Player Marker did not reach the game"
    [ -f "$game/user.ini" ] && fail "Space left Save USER.INI ticked"
  else
    fail "Enter did not start the game"
  fi
  wine taskkill /f /im fifa10demo.exe >/dev/null 2>&1

  # The side buttons: the arrow keys move among them, and only among them;
  # Space chooses.
  if click_into 387 97 "PitchwrightForm1 1210"; then
    rm -f "$record"
    keys Right Right
    wait_focus "PitchwrightForm1 1212" "Right, Right from the home side button"
    keys Right
    wait_focus "PitchwrightForm1 1210" "Right from the away side button"
    keys Left space Return
    if wait_file "$record"; then
      grep -q ' SIDE_SELECT=-a ' <<<"$(tr -d '\r' <"$record" | sed -n 3p)" ||
        fail "the arrow keys did not choose the away side"
    else
      fail "Enter did not start the game"
    fi
    wine taskkill /f /im fifa10demo.exe >/dev/null 2>&1
  fi

  # ---- The tuning tool: Tab, Space, typing, Enter saves, Escape closes ----
  wine reg delete 'HKCU\Software\PTWK\TT' /f >/dev/null 2>&1
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool mousemove --window "$win" 559 509 click 1
  if tt=$(wait_windows "$tool_title" 1); then
    wait_focus "PitchwrightTT 201" "focus when the tool opens"
    xdotool windowfocus --sync "$tt" 2>/dev/null
    keys Tab space  # Sky Render off
    wait_focus "PitchwrightTT 202" "Tab in the tool"
    keys shift+Tab shift+Tab
    wait_focus "PitchwrightTT 220" "Shift+Tab from the tool's first box"
    keys 5 Return  # Tab selected the rate text: 5 replaces it
    if box=$(wait_windows Pitchwright 1); then
      for q in h m l; do
        for line in RMCONFIG_DATA/SKY_RENDER=0 RENDER_RATE_MODE=5; do
          grep -qxF "${line#*/}"$'\r' "$game/data/cmn/cfg_pc_$q.ini" || fail "Enter in the tool: cfg_pc_$q.ini lacks $line"
        done
      done
      click_ok "$box"
    else
      fail "Enter in the tool did not save"
    fi
    xdotool windowfocus --sync "$tt" 2>/dev/null
    keys Escape
    wait_windows "$main_title" 1 >/dev/null || fail "Escape did not close the tool"
    expect_eq "0 5" "$(stored c2 TT) $(stored tr TT)" "tool settings stored by Escape"
    wait_focus "PitchwrightForm1 1212" "focus back in the main window"
  else
    fail "the tuning tool did not open"
  fi

  # ---- The About box goes with Escape ----
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool mousemove --window "$win" 262 549 click 1
  if about=$(wait_windows "$about_title" 1); then
    xdotool windowfocus --sync "$about" 2>/dev/null
    keys Escape
    for _ in $(seq 50); do [ -z "$(windows_named "$about_title")" ] && break; sleep 0.2; done
    [ -z "$(windows_named "$about_title")" ] || fail "Escape did not close the About box"
  else
    fail "> About opened no About box"
  fi
  close_launcher
fi

# ---- Long texts: one keystroke at the end keeps everything before it ----
long() { head -c "$1" /dev/zero | tr '\0' "$2"; }
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1
yc="LONG=$(long 1500 c)" cb7="R$(long 1500 r)" c71=$(long 1500 1) tr=$(long 400 2)
wine reg add 'HKCU\Software\PTWK\PTW' /v YC /d "$yc" /f >/dev/null 2>&1
wine reg add 'HKCU\Software\PTWK\PTW' /v cb7 /d "$cb7" /f >/dev/null 2>&1
wine reg add 'HKCU\Software\PTWK\PTW' /v c70 /d 1 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\PTWK\PTW' /v c71 /d "$c71" /f >/dev/null 2>&1
wine reg add 'HKCU\Software\PTWK\TT' /v tr /d "$tr" /f >/dev/null 2>&1
if start_launcher; then
  for field in "200 52 1201" "60 191 1107" "685 337 1202"; do  # CHEAT, Resolution, ZOOM MODIFIER
    set -- $field
    click_into "$1" "$2" "PitchwrightForm1 $3" && keys End 7
  done
  xdotool mousemove --window "$win" 559 509 click 1
  if tt=$(wait_windows "$tool_title" 1); then
    wait_focus "PitchwrightTT 201" "focus when the tool opens again"
    xdotool windowfocus --sync "$tt" 2>/dev/null
    keys shift+Tab
    wait_focus "PitchwrightTT 220" "Shift+Tab to the rate text"
    keys End 7 Escape
    wait_windows "$main_title" 1 >/dev/null || fail "the main window did not come back"
    expect_text "${tr}7" "$(stored tr TT)" "rate text after a keystroke"
  else
    fail "the tuning tool did not open"
  fi
  close_launcher
  expect_text "${yc}7" "$(stored YC)" "CHEAT after a keystroke"
  expect_text "${cb7}7" "$(stored cb7)" "Resolution after a keystroke"
  expect_text "${c71}7" "$(stored c71)" "ZOOM MODIFIER after a keystroke"
  grep -qxF "${yc}7"$'\r' "$game/user.ini" || fail "user.ini lacks the whole CHEAT token"
fi
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1
rm -rf "$(dirname "$game")"

finish
