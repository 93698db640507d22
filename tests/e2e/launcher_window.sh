#!/usr/bin/env bash
# The launcher's window as a player uses it, with the mouse, in the sample
# game tree: placement, SAVE, both STARTs, F12, the tuning tool, settings
# kept over a restart, stored indexes beyond the catalogue, team logos (the
# restored ones at start-up too), advert clicks and the About box's links.
set -u
. "$(dirname "$0")/lib.sh"
pitchwright=$1
standin=$2

game=$(make_sample_game "$pitchwright" "$standin") || exit 1
record="$game/standin.txt"
launcher=
win=
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1

start_launcher() {
  wine "$game/PTWK/PW10/pitchwright.exe" >/dev/null 2>&1 &
  launcher=$!
  win=$(wait_windows "$main_title" 1) || { fail "no launcher window"; return 1; }
}

# Focused first: a started game takes the focus, and a click on a window
# that is not active may be spent on activating it.
click() {  # x y, in the main window
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool mousemove --window "$win" "$1" "$2" click 1
}

# The close button: SAVE, then the close steps.
close_launcher() {
  click 708 14
  wait_exit "$launcher" || { fail "the close button did not end the launcher"; kill "$launcher"; }
}

wait_file() {  # file
  for _ in $(seq 150); do [ -f "$1" ] && return 0; sleep 0.2; done
  return 1
}

# Clicks a START and prints the stand-in's parameter text.
start_args() {  # x y what
  rm -f "$record"
  click "$1" "$2"
  wait_file "$record" || { fail "$3: the game was not started"; return; }
  tr -d '\r' <"$record" | sed -n 3p
}

# Clicks a point of the tuning tool's client area. Without a window manager
# Wine draws the frame inside the X window: 3 pixels of border, a 16-pixel
# tool caption.
tool_click() {  # x y
  xdotool mousemove --window "$tt" $(($1 + 3)) $(($2 + 19)) click 1
}

# The profile functions rewrite the whole file for every entry, so a reader
# may catch it half written. Clicks are handled in order: once the tuning
# tool opened after a SAVE, that SAVE is done. The tool is closed again.
after_save() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  click 559 509
  tt=$(wait_windows 'Tuning Tool \.:: By Quillfen ::\.' 1) || { fail "the tuning tool did not open"; return; }
  eval "$(xdotool getwindowgeometry --shell "$tt")"
  xdotool mousemove --window "$tt" $((WIDTH - 12)) 10 click 1
  wait_windows "$main_title" 1 >/dev/null || fail "the main window did not come back"
  wait_ready
}

# F12 held long enough for the 100 ms poll, with a Wine window focused.
press_f12() {
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool keydown F12
  sleep 0.3
  xdotool keyup F12
}

# Picks entry `letter` of a pick list by typing its first letter.
choose() {  # x y letter
  click "$1" "$2"
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool key "$3" Return
}

# Colour of a screen pixel as rrggbb.
pixel() {  # x y, in the main window
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$win")"
  import -display "$DISPLAY" -window root -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'A-F' 'a-f'
}

# Waits (bounded) until the pixel is near rrggbb.
wait_pixel_near() {  # x y rrggbb
  local got want=$3
  for _ in $(seq 50); do
    got=$(pixel "$1" "$2")
    if [ -n "$got" ] && python3 -c "import sys; a,b=sys.argv[1],sys.argv[2]; sys.exit(0 if all(abs(int(a[i:i+2],16)-int(b[i:i+2],16))<24 for i in (0,2,4)) else 1)" "$got" "$want"; then
      return 0
    fi
    sleep 0.2
  done
  echo "$got"
  return 1
}

# A window just shown again may miss the first click. It takes clicks once
# it shows the hover picture of the START button under the mouse.
wait_ready() {
  xdotool mousemove --window "$win" 300 96
  wait_pixel_near 281 88 e7bd42 >/dev/null || fail "the main window does not follow the mouse"
}

# ---- Placement, SAVE and the two STARTs ----
if start_launcher; then
  eval "$(xdotool getwindowgeometry --shell "$win")"
  screen=$(xdpyinfo -display "$DISPLAY" | awk '/dimensions:/ {print $2}')
  expect_eq "725x591" "${WIDTH}x${HEIGHT}" "window size"
  expect_eq "$(((${screen%x*} - 725) / 2)),$(((${screen#*x} - 591) / 2))" "$X,$Y" "window position"

  rm -f "$game/user.ini"
  click 236 96  # SAVE
  after_save
  [ -f "$game/user.ini" ] || fail "SAVE wrote no user.ini"
  for line in AUDIO=1 WINDOWED=0 HOME_TEAM=102 STADIUM=3 RESOLUTION=1024x768x32 \
    CAMERA_BIG_ZOOM_MODIFIER=0.15 SIDE_SELECT=-h HALF_SECONDS=240 \
    '[OPTIONS]' CAMERA=8 DIFFICULTY_LEVEL=4; do
    grep -qxF "$line"$'\r' "$game/user.ini" || fail "user.ini lacks $line"
  done

  args=$(start_args 314 96 "START")
  case "$args" in "     AUDIO=1 VIDEO=1 WINDOWED=0 SPEECH=1 "*" HALF_SECONDS=240 ") ;;
    *) fail "START parameters: '$args'" ;; esac
  args=$(start_args 624 73 "quick START")
  case "$args" in "  SKIP_FE=1    AUDIO=1 VIDEO=1 "*" HALF_SECONDS=240 ") ;;
    *) fail "quick START parameters: '$args'" ;; esac

  # ---- F12: the last of two games goes, the other stays ----
  mkdir -p "$game/second"
  cp "$game/fifa10demo.exe" "$game/second/fifa10demo.exe"
  wine "$game/second/fifa10demo.exe" >/dev/null 2>&1 &
  first=$!
  wait_file "$game/second/standin.txt" || fail "the first extra game did not start"
  rm -f "$record"
  wine "$game/fifa10demo.exe" >/dev/null 2>&1 &
  last=$!
  wait_file "$record" || fail "the second extra game did not start"
  press_f12
  wait_exit "$last"
  [ $? -eq 124 ] && fail "F12 left the game that came last running"
  kill -0 "$first" 2>/dev/null || fail "F12 ended more than one game"
  wine taskkill /f /im fifa10demo.exe >/dev/null 2>&1
  wait_exit "$first"

  # ---- Choices kept over a restart: Windowed ticked, Shader Low ----
  click 25 321   # Windowed
  close_launcher
  expect_eq 1 "$(wine reg query 'HKCU\Software\PTWK\PTW' /v c5 2>/dev/null | awk '/c5/ {print $3}' | tr -d '\r')" "stored c5"
  wine reg add 'HKCU\Software\PTWK\PTW' /v c70 /d 1 /f >/dev/null 2>&1
fi

if start_launcher; then
  args=$(start_args 314 96 "START after restart")
  grep -q ' WINDOWED=1 ' <<<"$args" || fail "restart: Windowed not restored"
  wine taskkill /f /im fifa10demo.exe >/dev/null 2>&1

  # ---- Camera modifiers (enabled by the stored c70): digits, "-" and "." only ----
  click 685 337  # ZMO
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool key End BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 50 '1x.5a'
  click 236 96  # SAVE
  after_save
  grep -qxF $'CAMERA_ZOOM_MODIFIER=1.5\r' "$game/user.ini" ||
    fail "ZOOM MODIFIER '1x.5a' gave '$(grep '^CAMERA_ZOOM' "$game/user.ini" | tr -d '\r')'"
  grep -qxF $'CAMERA_HEIGHT_MODIFIER=0.5\r' "$game/user.ini" || fail "HEIGHT MODIFIER lost"

  # The invisible presets right of the CHEAT field.
  for preset in "353 71 AUDIO=0 WINDOWED=1 RESOLUTION=640x480x32" \
    "300 70 AUDIO=1 WINDOWED=0 RESOLUTION=1024x768x32"; do
    set -- $preset
    click "$1" "$2"
    args=$(start_args 314 96 "START after a preset")
    for line in "$3" "$4" "$5"; do
      grep -q " $line " <<<"$args" || fail "preset at $1,$2: no $line"
    done
    wine taskkill /f /im fifa10demo.exe >/dev/null 2>&1
  done

  # "> Help" without the help document: readme.txt in Notepad.
  click 105 549
  if notepad=$(wait_windows '.*readme.*' 1); then
    wine taskkill /f /im notepad.exe >/dev/null 2>&1
  else
    fail "> Help opened no readme.txt"
  fi
  wait_ready

  # ---- F12 before any START ends "drc.exe", whatever its case ----
  mkdir -p "$game/other"
  cp "$game/fifa10demo.exe" "$game/other/DRC.EXE"
  close_launcher
fi

if start_launcher; then
  wine "$game/other/DRC.EXE" >/dev/null 2>&1 &
  drc=$!
  wait_file "$game/other/standin.txt" || fail "DRC.EXE did not start"
  press_f12
  wait_exit "$drc"
  [ $? -eq 124 ] && { fail "F12 before START left DRC.EXE running"; kill "$drc"; }

  # ---- The tuning tool: same entries in the three files ----
  wine reg delete 'HKCU\Software\PTWK\TT' /f >/dev/null 2>&1
  click 559 509
  if tt=$(wait_windows 'Tuning Tool \.:: By Quillfen ::\.' 1); then
    for _ in $(seq 50); do [ -z "$(windows_named "$main_title")" ] && break; sleep 0.2; done
    [ -z "$(windows_named "$main_title")" ] || fail "the main window stayed visible beside the tool"
    tool_click 30 $((34 + 2 * 24 + 8))  # Player Shadow off
    tool_click 30 $((34 + 6 * 24 + 8))  # Crowd Render off
    tool_click 127 341                  # SAVE
    if box=$(wait_windows Pitchwright 1); then click_ok "$box"; else fail "no 'Save changes' message"; fi
    for q in h m l; do
      f="$game/data/cmn/cfg_pc_$q.ini"
      for line in SHADOWS=1 RENDER_RATE=2 PLAYERSHADOW_ENABLED=0 CROWD_RENDER=0 CROWD_ANIMATION=0 \
        DISABLE_DOF=1 IGNORE_DOF_DISABLE=1 DISABLE_POSTFX=0 RENDER_RATE_MODE=2; do
        grep -qxF "$line"$'\r' "$f" || fail "cfg_pc_$q.ini lacks $line"
      done
    done
    cmp -s "$game/data/cmn/cfg_pc_h.ini" "$game/data/cmn/cfg_pc_m.ini" &&
      cmp -s "$game/data/cmn/cfg_pc_h.ini" "$game/data/cmn/cfg_pc_l.ini" ||
      fail "the three configuration files differ"
    wine reg query 'HKCU\Software\PTWK\TT' >/dev/null 2>&1 && fail "tool settings stored before closing"
    eval "$(xdotool getwindowgeometry --shell "$tt")"
    xdotool mousemove --window "$tt" $((WIDTH - 12)) 10 click 1  # the close box
    wait_windows "$main_title" 1 >/dev/null || fail "the main window did not come back"
    expect_eq 0 "$(wine reg query 'HKCU\Software\PTWK\TT' /v c7 2>/dev/null | awk '/c7/ {print $3}' | tr -d '\r')" "stored tool c7"
  else
    fail "the tuning tool did not open"
  fi
  close_launcher
fi

# ---- A stored team beyond the catalogue; a team without a logo ----
wine reg add 'HKCU\Software\PTWK\PTW' /v cb1 /d 9 /f >/dev/null 2>&1
rm -f "$game/PTWK/_com/"*.jpg  # no rotation over the home strip
if start_launcher; then
  args=$(start_args 314 96 "START with cb1 beyond the list")
  grep -q 'HOME_TEAM=' <<<"$args" && fail "a home team line from an index beyond the list"
  grep -q ' AWAY_TEAM=102 ' <<<"$args" || fail "away team lost"
  wine taskkill /f /im fifa10demo.exe >/dev/null 2>&1
  choose 450 134 E  # Eastmoor Athletic: no logo of its own
  wait_pixel_near 8 566 606060 >/dev/null || fail "the home strip does not show de.jpg"
  choose 450 134 A  # Ashford Rovers: logo102.jpg
  wait_pixel_near 8 566 9c1f2e >/dev/null || fail "the home strip does not show the team logo"
  close_launcher
fi

# ---- Advert clicks: a program of four characters, a web address ----
browser="$game/browser"
mkdir -p "$browser"
cp "$game/fifa10demo.exe" "$browser/browser.exe"
# Web addresses open in the stand-in for this test; the prefix's own
# handler comes back at the end.
http_key='HKLM\Software\Classes\http\shell\open\command'
old_http=$(wine reg query "$http_key" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
wine reg add "$http_key" /ve /d "\"$(winepath -w "$browser/browser.exe")\" %1" /f >/dev/null 2>&1
adverts="$game/PTWK/_adv"
mkdir -p "$game/adv_all" && mv "$adverts"/*.jpg "$game/adv_all/"
for advert in '300`22`tool`PWTX.jpg' '350`20`shop`shop.example!boots$size=9@colour=red.jpg'; do
  rm -f "$adverts"/*.jpg
  cp "$game/adv_all/$advert" "$adverts/"
  if start_launcher; then
    click 380 572
    case "$advert" in
      *PWTX*)
        wait_file "$game/PTWK/PWTX/standin.txt" || fail "the PWTX advert started nothing"
        expect_eq "$(winepath -w "$game/PTWK/PWTX" 2>/dev/null)" \
          "$(tr -d '\r' <"$game/PTWK/PWTX/standin.txt" 2>/dev/null | sed -n 2p)" "PWTX working folder"
        wine taskkill /f /im PWTX.exe >/dev/null 2>&1 ;;
      *)
        wait_file "$browser/standin.txt" || fail "the shop advert opened no address"
        expect_eq " http://shop.example/boots?size=9&colour=red" \
          "$(tr -d '\r' <"$browser/standin.txt" 2>/dev/null | sed -n 3p)" "advert address"
        wine taskkill /f /im browser.exe >/dev/null 2>&1 ;;
    esac
    close_launcher
  fi
done

# ---- Without pictures to rotate: the restored teams' logos fade in at once ----
rm -f "$adverts"/*.jpg "$game/PTWK/_com/"*.jpg
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1  # both sides: Ashford Rovers
if start_launcher; then
  wait_pixel_near 8 566 9c1f2e >/dev/null || fail "the home strip does not show the restored team's logo"
  wait_pixel_near 370 566 9c1f2e >/dev/null || fail "the away strip does not show the restored team's logo"

  # ---- The About box's links open in the launcher's folder ----
  rm -f "$browser/standin.txt"
  click 262 549  # > About
  if about=$(wait_windows 'Pitchwright 1\.0 \| ABOUT' 1); then
    # Image3; the frame is drawn inside the X window. A window just shown
    # may spend the first click on its activation: clicked again (bounded).
    for _ in 1 2 3 4 5; do
      xdotool mousemove --window "$about" $((70 + 3)) $((168 + 19)) click 1
      for _ in $(seq 15); do [ -f "$browser/standin.txt" ] && break 2; sleep 0.2; done
    done
    if wait_file "$browser/standin.txt"; then
      expect_eq "$(winepath -w "$game/PTWK/PW10" 2>/dev/null)" \
        "$(tr -d '\r' <"$browser/standin.txt" | sed -n 2p)" "working folder of an About link"
    else
      fail "the About box's link opened no address"
    fi
    wine taskkill /f /im browser.exe >/dev/null 2>&1
  else
    fail "> About opened no About box"
  fi
  close_launcher
fi
if [ -n "$old_http" ]; then
  wine reg add "$http_key" /ve /d "$old_http" /f >/dev/null 2>&1
else
  wine reg delete "$http_key" /f >/dev/null 2>&1
fi
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1
rm -rf "$(dirname "$game")"

finish
