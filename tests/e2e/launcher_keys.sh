#!/usr/bin/env bash
# The launcher from the keyboard, in the sample game tree: Tab and
# Shift+Tab reach every control of the main window, its picture buttons and
# links, and every control of the tuning tool and the About box. Space and
# the arrow keys change controls (the arrows also move between the side
# buttons); Space and Enter on a picture button or link run what a click
# runs, and its focus shows. Elsewhere Enter starts the match or saves the
# tool, Escape closes the tool and the About box. Texts longer than any
# fixed buffer survive a keystroke whole.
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

click() {  # x y, in the main window
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool mousemove --window "$win" "$1" "$2" click 1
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

# Another program (the game, the browser) took the activation: a click
# into CHEAT brings the keys back.
back_to_cheat() { click_into 200 52 "PitchwrightForm1 1201"; }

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

# Checksums of rectangles ("X Y W H") of window $1 as the screen shows
# them, one a line; one screen grab for all.
shot() {  # window rectangle...
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  shift
  import -display "$DISPLAY" -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" -depth 8 rgb:- |
    python3 -c '
import hashlib, sys
pixels, width = sys.stdin.buffer.read(), int(sys.argv[1])
for r in sys.argv[2:]:
    x, y, w, h = map(int, r.split())
    rows = (pixels[((y + j) * width + x) * 3:((y + j) * width + x + w) * 3] for j in range(h))
    print(hashlib.md5(b"".join(rows)).hexdigest())' "$WIDTH" "$@"
}

# The checksums once two readings 0.3 s apart agree (bounded): a window
# just shown may still be painting.
steady_shot() {  # window rectangle...
  local a b
  b=$(shot "$@")
  for _ in $(seq 10); do
    sleep 0.3
    a=$b
    b=$(shot "$@")
    [ "$a" = "$b" ] && break
  done
  echo "$b"
}

# Waits (bounded) until the rectangle looks other than every checksum given
# (op "!=") or like the first one (op "=="): painting follows a key a moment
# later.
wait_shot() {  # op what window rectangle sum...
  local op=$1 what=$2 window=$3 at=$4 got
  shift 4
  for _ in $(seq 25); do
    got=$(shot "$window" "$at")
    if [ "$op" = "==" ]; then
      [ "$got" = "$1" ] && return 0
    else
      grep -qx "$got" <(printf '%s\n' "$@") || return 0
    fi
    sleep 0.2
  done
  fail "$what"
  return 1
}

# The Tab order of the main window, from the first control on. Ids:
# CHEAT, "Save USER.INI", SAVE 1301 and START 1302, the lists and boxes of
# the left column, "Penalty MODE", quick START 1303, the ticked side button
# only, the right column (the modifier fields are greyed), the tuning tool
# 1304, the links bar 1400 to 1405, minimise 1399 and close 1300.
main_order=(1201 1002 1301 1302 1114 1107 1112 1108 1116 1110 1003 1004 1005 1006 1007 1022
  1011 1028 1013 1016 1026 1021 1025 1012 1008 1009 1010 1018 1017 1019 1014 1015 1029 1303 1210
  1101 1102 1103 1104 1105 1106 1109 1070 1111 1113 1117 1115 1119 1304 1400 1401 1402 1403 1404
  1405 1399 1300)

# The painted parts: "ID X Y W H" of the rectangle a pixel check reads (the
# whole picture of a button; of a link, the row above its text, where its
# focus frame runs, and the start of its text). A point 2 pixels inside the
# bottom right corner hovers it.
parts=("1301 199 85 75 22" "1302 277 85 75 22" "1303 587 62 75 22" "1304 539 489 40 40"
  "1400 12 542 20 12" "1401 56 542 20 12" "1402 98 542 20 12" "1403 142 542 20 12"
  "1404 195 542 20 12" "1405 254 542 20 12" "1399 675 5 19 18" "1300 699 5 19 18")
declare -A part_at rest_look hover_look
for p in "${parts[@]}"; do part_at[${p%% *}]=${p#* }; done

# Tab or Shift+Tab, the shorter way along main_order, from the control
# with the focus to the one with id $1 (the side buttons share one place).
tab_to() {  # id
  local from i n=${#main_order[@]} a=-1 b=-1 d
  from=$(focus | cut -d' ' -f2)
  case "$from" in 121?) from=1210 ;; esac
  for i in "${!main_order[@]}"; do
    [ "${main_order[i]}" = "$from" ] && a=$i
    [ "${main_order[i]}" = "$1" ] && b=$i
  done
  [ "$a" -ge 0 ] && [ "$b" -ge 0 ] || { fail "Tab from '$from' to $1: not in the Tab order"; return 1; }
  d=$(((b - a + n) % n))
  if [ "$d" -gt $((n / 2)) ]; then
    keys $(yes shift+Tab | head -n $((n - d)))
  elif [ "$d" -gt 0 ]; then
    keys $(yes Tab | head -n "$d")
  fi
  wait_focus "PitchwrightForm1 $1" "Tab to $1"
}

# Web addresses open in a stand-in for this test; the prefix's own handler
# comes back at the end.
browser="$game/browser"
mkdir -p "$browser"
cp "$game/fifa10demo.exe" "$browser/browser.exe"
http_key='HKLM\Software\Classes\http\shell\open\command'
old_http=$(wine reg query "$http_key" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
wine reg add "$http_key" /ve /d "\"$(winepath -w "$browser/browser.exe")\" %1" /f >/dev/null 2>&1
launcher_folder=$(winepath -w "$game/PTWK/PW10" 2>/dev/null)

# Waits for the browser stand-in and checks the address it got and its
# working folder (the launcher's folder); then ends it.
expect_opened() {  # address what
  if wait_file "$browser/standin.txt"; then
    expect_eq " $1" "$(tr -d '\r' <"$browser/standin.txt" | sed -n 3p)" "$2: address"
    expect_eq "$launcher_folder" "$(tr -d '\r' <"$browser/standin.txt" | sed -n 2p)" "$2: working folder"
  else
    fail "$2: no address opened"
  fi
  wine taskkill /f /im browser.exe >/dev/null 2>&1
  rm -f "$browser/standin.txt"
}

# ---- The main window: every control, picture button and link in turn ----
if start_launcher; then
  wait_focus "PitchwrightForm1 1201" "focus at start"
  # How each painted part looks at rest and under the mouse.
  xdotool mousemove 0 0
  ids=("${!part_at[@]}")
  rects=()
  for id in "${ids[@]}"; do rects+=("${part_at[$id]}"); done
  mapfile -t looks < <(steady_shot "$win" "${rects[@]}")
  for i in "${!ids[@]}"; do rest_look[${ids[i]}]=${looks[i]}; done
  for id in "${ids[@]}"; do
    set -- ${part_at[$id]}
    xdotool mousemove --window "$win" $(($1 + $3 - 2)) $(($2 + $4 - 2))
    wait_shot "!=" "$id does not follow the mouse" "$win" "$*" "${rest_look[$id]}" &&
      hover_look[$id]=$(shot "$win" "$*")
  done
  xdotool mousemove 0 0
  xdotool windowfocus --sync "$win" 2>/dev/null
  n=0
  previous=
  for id in "${main_order[@]}"; do
    n=$((n + 1))
    wait_focus "PitchwrightForm1 $id" "Tab order of the main window, stop $n" || break
    # A focused part looks neither at rest nor hovered (its frame shows);
    # the one before it is back at rest.
    if [ -n "${part_at[$id]:-}" ]; then
      wait_shot "!=" "no focus shows on $id" "$win" "${part_at[$id]}" "${rest_look[$id]}" "${hover_look[$id]:-none}"
    fi
    if [ -n "$previous" ] && [ -n "${part_at[$previous]:-}" ]; then
      wait_shot "==" "$previous still looks focused after Tab" "$win" "${part_at[$previous]}" "${rest_look[$previous]}"
    fi
    previous=$id
    keys Tab
  done
  wait_focus "PitchwrightForm1 1201" "Tab after the last stop"
  # Back with Shift+Tab, checked at each painted part and at the first
  # control.
  for ((i = ${#main_order[@]} - 1; i >= 0; i--)); do
    keys shift+Tab
    id=${main_order[i]}
    if [ -n "${part_at[$id]:-}" ] || [ "$i" -eq 0 ]; then
      wait_focus "PitchwrightForm1 $id" "Shift+Tab order of the main window" || break
    fi
  done

  # ---- SAVE: Space and Enter write what a click writes ----
  rm -f "$game/user.ini"
  click 236 96
  keys Tab  # handled after the click: then the click's SAVE is done
  wait_focus "PitchwrightForm1 1002" "Tab after a click on SAVE"
  if [ -f "$game/user.ini" ]; then
    cp "$game/user.ini" "$game/clicked.ini"
    for key in space Return; do
      rm -f "$game/user.ini"
      tab_to 1301
      keys "$key" Tab
      wait_focus "PitchwrightForm1 1302" "Tab after $key on SAVE"
      cmp -s "$game/clicked.ini" "$game/user.ini" || fail "$key on SAVE: user.ini not as a click writes it"
    done
  else
    fail "a click on SAVE wrote no user.ini"
  fi

  # ---- START with Space, quick START with Enter ----
  rm -f "$record"
  keys space
  if wait_file "$record"; then
    case "$(tr -d '\r' <"$record" | sed -n 3p)" in "     AUDIO=1 "*) ;;
      *) fail "Space on START: parameters '$(tr -d '\r' <"$record" | sed -n 3p)'" ;; esac
  else
    fail "Space on START started no game"
  fi
  wine taskkill /f /im fifa10demo.exe >/dev/null 2>&1
  rm -f "$record"
  back_to_cheat
  tab_to 1303
  keys Return
  if wait_file "$record"; then
    case "$(tr -d '\r' <"$record" | sed -n 3p)" in "  SKIP_FE=1 "*) ;;
      *) fail "Enter on quick START: parameters '$(tr -d '\r' <"$record" | sed -n 3p)'" ;; esac
  else
    fail "Enter on quick START started no game"
  fi
  wine taskkill /f /im fifa10demo.exe >/dev/null 2>&1

  # Down picks "Number" in "Player Marker"; Space clears "Save USER.INI";
  # Enter on a control starts the match, which then leaves "user.ini" alone.
  rm -f "$record" "$game/user.ini"
  back_to_cheat
  tab_to 1119
  keys Down
  tab_to 1002
  keys space Return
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

  # ---- The tuning tool, opened with Space: Tab, Space, typing, Space on
  # its SAVE and Enter elsewhere save, Escape closes ----
  wine reg delete 'HKCU\Software\PTWK\TT' /f >/dev/null 2>&1
  back_to_cheat
  tab_to 1304
  keys space
  if tt=$(wait_windows "$tool_title" 1); then
    wait_focus "PitchwrightTT 201" "focus when the tool opens"
    xdotool mousemove 0 0
    # Its SAVE (90, 330); the frame is drawn inside the X window: 3 pixels
    # of border, a 16-pixel tool caption.
    save_at="93 349 75 22"
    xdotool windowfocus --sync "$tt" 2>/dev/null
    keys Tab space  # Sky Render off
    wait_focus "PitchwrightTT 202" "Tab in the tool"
    tool_rest=$(steady_shot "$tt" "$save_at")
    keys shift+Tab shift+Tab
    wait_focus "PitchwrightTT 230" "Shift+Tab from the tool's first box"
    wait_shot "!=" "no focus shows on the tool's SAVE" "$tt" "$save_at" "$tool_rest"
    keys shift+Tab
    wait_focus "PitchwrightTT 220" "Shift+Tab from the tool's SAVE"
    wait_shot "==" "the tool's SAVE still looks focused" "$tt" "$save_at" "$tool_rest"
    keys 5 Tab  # Shift+Tab selected the rate text: 5 replaces it
    wait_focus "PitchwrightTT 230" "Tab from the rate text"
    # Space on SAVE saves; so does Enter in the rate text. "KEYS|RATE".
    for step in "space|5" "shift+Tab 7 Return|7"; do
      keys ${step%|*}
      if box=$(wait_windows Pitchwright 1); then
        for q in h m l; do
          for line in SKY_RENDER=0 "RENDER_RATE_MODE=${step#*|}"; do
            grep -qxF "$line"$'\r' "$game/data/cmn/cfg_pc_$q.ini" ||
              fail "'${step%|*}' in the tool: cfg_pc_$q.ini lacks $line"
          done
        done
        click_ok "$box"
      else
        fail "'${step%|*}' in the tool did not save"
      fi
      xdotool windowfocus --sync "$tt" 2>/dev/null
    done
    keys Escape
    wait_windows "$main_title" 1 >/dev/null || fail "Escape did not close the tool"
    expect_eq "0 7" "$(stored c2 TT) $(stored tr TT)" "tool settings stored by Escape"
    wait_focus "PitchwrightForm1 1304" "focus back in the main window"
  else
    fail "Space on the tuning tool button opened no tool"
  fi

  # ---- Links: Enter on "> Home", Space on "> About"; the About box's
  # links with Tab, Shift+Tab and Enter ----
  xdotool windowfocus --sync "$win" 2>/dev/null
  tab_to 1403
  keys Return
  expect_opened "http://www.quillfen.example/" "Enter on > Home"
  back_to_cheat
  tab_to 1405
  keys space
  if about=$(wait_windows "$about_title" 1); then
    xdotool windowfocus --sync "$about" 2>/dev/null
    wait_focus "PitchwrightAB 0" "focus when the About box opens"
    badge_at="23 169 101 36"  # Image3 (20, 150), inside the frame
    about_rest=$(steady_shot "$about" "$badge_at")
    n=0
    for step in "Tab 100" "Tab 101" "Tab 102" "Tab 100" "shift+Tab 102" "shift+Tab 101"; do
      n=$((n + 1))
      keys ${step% *}
      wait_focus "PitchwrightAB ${step#* }" "About box, key $n" || break
      [ $n -eq 1 ] && wait_shot "!=" "no focus shows on the About box's first link" "$about" "$badge_at" "$about_rest"
    done
    wait_shot "==" "the About box's first link still looks focused" "$about" "$badge_at" "$about_rest"
    keys Return
    expect_opened "http://www.goalmouth.example/" "Enter on the About box's second link"
    # Back from the browser with a click on the background (10, 100): the
    # link keeps the focus.
    for _ in 1 2 3 4 5; do
      xdotool mousemove --window "$about" 13 119 click 1
      for _ in $(seq 10); do [ "$(focus)" = "PitchwrightAB 101" ] && break 2; sleep 0.2; done
    done
    wait_focus "PitchwrightAB 101" "focus in the About box after a visit to the browser"
    keys Escape
    for _ in $(seq 50); do [ -z "$(windows_named "$about_title")" ] && break; sleep 0.2; done
    [ -z "$(windows_named "$about_title")" ] || fail "Escape with a link focused did not close the About box"
  else
    fail "Space on > About opened no About box"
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

  # ---- Enter on the close button: SAVE, then the close steps ----
  back_to_cheat
  tab_to 1300
  keys Return
  wait_exit "$launcher" || { fail "Enter on the close button did not end the launcher"; kill "$launcher"; }
  expect_eq 0 "$(stored c2)" "Save USER.INI stored by the close button's close steps"
fi

# ---- Space on the minimise button ----
if start_launcher; then
  wait_focus "PitchwrightForm1 1201" "focus at start"
  xdotool windowfocus --sync "$win" 2>/dev/null
  keys shift+Tab shift+Tab
  if wait_focus "PitchwrightForm1 1399" "Shift+Tab, Shift+Tab from the first control"; then
    keys space
    for _ in $(seq 25); do [ "$(wine "$driver" state 2>/dev/null | tr -d '\r')" = minimised ] && break; sleep 0.2; done
    expect_eq minimised "$(wine "$driver" state 2>/dev/null | tr -d '\r')" "main window after Space on minimise"
  fi
  wine "$driver" close >/dev/null 2>&1
  wait_exit "$launcher" || { fail "the launcher did not end"; kill "$launcher"; }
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
    keys shift+Tab shift+Tab
    wait_focus "PitchwrightTT 220" "Shift+Tab, Shift+Tab to the rate text"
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
# No stand-in outlives the test, whatever step failed.
wine taskkill /f /im fifa10demo.exe >/dev/null 2>&1
wine taskkill /f /im browser.exe >/dev/null 2>&1
if [ -n "$old_http" ]; then
  wine reg add "$http_key" /ve /d "$old_http" /f >/dev/null 2>&1
else
  wine reg delete "$http_key" /f >/dev/null 2>&1
fi
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1
rm -rf "$(dirname "$game")"

finish
