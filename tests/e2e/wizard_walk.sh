#!/usr/bin/env bash
# Walks the sample installer's wizard under Wine like a user: every page in
# order, the version switch, the licence choice, Back, Cancel's question,
# the close box, a link on the end page, and a real installation into a
# folder typed on the directory page. With SHOTS set, a picture of every
# page goes there. Runs inside a Wine session.
# Usage: wizard_walk.sh PACKBUILD PACKSETUP_EXE DRIVER_EXE RECORDER_EXE SAMPLE_DIR
set -u
. "$(dirname "$0")/lib.sh"
packbuild=$1 stub=$2 driver=$3 recorder=$4 sample=$5
work=$(mktemp -d /tmp/wizwalk.XXXXXX)
target_win='C:\Lumen Walk Test'
target_unix="$WINEPREFIX/drive_c/Lumen Walk Test"
data_unix="$WINEPREFIX/drive_c/Lumen Atlas Data"
had_txt_type=$(wine reg query 'HKCR\.txt' /ve >/dev/null 2>&1 && echo 1)
old_txt=$(wine reg query 'HKCR\txtfile\shell\open\command' /ve 2>/dev/null | tr -d '\r' |
  sed -n 's/.*REG_[A-Z_]*SZ *//p')
cleanup() {
  wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumen Atlas' /f >/dev/null 2>&1
  [ -n "$had_txt_type" ] || wine reg delete 'HKCR\.txt' /f >/dev/null 2>&1
  [ -n "$old_txt" ] && wine reg add 'HKCR\txtfile\shell\open\command' /ve /d "$old_txt" /f >/dev/null 2>&1
  [ -n "${setup_pid:-}" ] && kill "$setup_pid" 2>/dev/null
  rm -rf "$work" "$target_unix" "$data_unix"
}
trap cleanup EXIT

cp -r "$sample/manifest.json" "$sample/files" "$work/"
"$sample/make_pictures.sh" "$work/pictures" >/dev/null || fail "pictures"
"$packbuild" --stub "$stub" -o "$work/setup.exe" "$work/manifest.json" >/dev/null || fail "packbuild"
# The separate data files, published where the package's prefix points.
mkdir -p "$data_unix" && cp "$work"/*.bin "$data_unix/" || fail "data files"

# The driver's answer, or its reason on failure (wineserver keeps pipes
# open, so the output goes through a file).
drv() {
  timeout 30 wine "$driver" "$@" >"$work/drv.out" 2>&1 </dev/null
  local rc=$?
  tr -d '\r' <"$work/drv.out"
  return $rc
}
step() {  # command... ; a step that cannot be done ends the walk
  local out
  out=$(drv "$@") || { fail "$* -> $out"; finish; }
}
# Byte offset of $2 in $1 (character positions of the ANSI text), or -1.
offset_of() {
  local LC_ALL=C
  local head=${1%%"$2"*}
  if [ "$head" = "$1" ]; then echo -1; else echo ${#head}; fi
}
shot=0
snap() {  # name
  [ -n "${SHOTS:-}" ] || return 0
  shot=$((shot + 1))
  mkdir -p "$SHOTS"
  local bmp="$work/shot.bmp" name
  name=$(printf '%02d-%s' "$shot" "$1")
  sleep 0.3
  drv shot "$(winepath -w "$bmp")" >/dev/null && convert "$bmp" "$SHOTS/$name.png"
}
start_setup() {
  wine "$work/setup.exe" </dev/null >/dev/null 2>&1 &
  setup_pid=$!
}
ended_with() {  # expected exit code, what
  step wait-gone 20000
  wait_exit "$setup_pid"
  expect_eq "$1" $? "$2"
}

# 1. The whole walk with the mouse, in English.
start_setup
step wait-page "Choose a version"
snap version
expect_eq "0 0 1" "$(drv state 1045)" "Back on the first page"
expect_eq "1 1 1" "$(drv state 1021)" "the current version is checked"
step click 1022
step wait-page "Welche Version"
expect_eq "&Weiter >" "$(drv text 1)" "Next caption of the German version"
step click 1021
step wait-page "Which version"
step click 1
step wait-page "Welcome to Lumen Atlas"
snap welcome
# Bold title at 14 points.
format=$(drv format 1000 0 7)
grep -q 'effects=0x[0-9a-f]*[13579bdf] ' <<<"$format" || fail "welcome title not bold: $format"
grep -q 'height=280 ' <<<"$format" || fail "welcome title not 14 points: $format"
expect_eq "1 0 1" "$(drv state 1045)" "Back on the second page"
step click 1
step wait-page "What is new"
snap information
# Long texts open at their top; this one ends with a link.
expect_eq 0 "$(drv first-line 1000)" "first line shown of the information text"
text=$(drv text 1000)
at=$(offset_of "$text" "support.lumenatlas.example")
[ "$at" -ge 0 ] || fail "information text without its link"
grep -q 'effects=0x[0-9a-f]*[2367abef][0-9a-f] ' <<<"$(drv format 1000 "$at" $((at + 5)))" ||
  fail "link not formatted as a link"
step click 1
step wait-page "Licence agreement"
snap licence
expect_eq 0 "$(drv first-line 1001)" "first line shown of the licence"
expect_eq "0 0 1" "$(drv state 1)" "Next before agreeing"
expect_eq "1 1 1" "$(drv state 1003)" "do not agree is chosen first"
step click 1002
expect_eq "1 0 1" "$(drv state 1)" "Next after agreeing"
step click 1003
expect_eq "0 0 1" "$(drv state 1)" "Next after disagreeing again"
step click 1002
step click 1045
step wait-page "What is new"
step click 1
step wait-page "Licence agreement"
expect_eq "0 0 1" "$(drv state 1)" "the licence page starts afresh after Back"
step click 1002
step click 1
step wait-page "Destination folder"
snap directory
expect_eq 'C:\Program Files\Lumen Atlas' "$(drv text 1004)" "default folder"
step set-text 1004 "$target_win"
step click 1
msg=$(drv msgbox 2000) && step answer 6  # a missing folder may be asked about
step wait-page "Ready to install"
snap confirmation
grep -qF "$target_win" <<<"$(drv text 1001)" || fail "confirmation does not name the folder"
step click 1
msg=$(drv msgbox 3000) && step answer 6  # creating the folder may be asked here
step wait-page "Lumen Atlas is ready" 60000
snap end
for f in readme.txt constellations.txt; do
  cmp -s "$sample/files/$f" "$target_unix/$f" || fail "$f not installed as packed"
done
# Rebuilt from the catalogue by a patch; fetched from the data folder.
cmp -s "$sample/files/names-de.txt" "$target_unix/names/de.txt" || fail "names\\de.txt not rebuilt"
cmp -s "$sample/files/northern-sky.txt" "$target_unix/charts/northern-sky.txt" ||
  fail "charts\\northern-sky.txt not fetched"
# The end page's link opens the installed release notes with the program
# registered for text files (a recorder here).
wine reg add 'HKCR\.txt' /ve /d txtfile /f >/dev/null 2>&1
wine reg add 'HKCR\txtfile\shell\open\command' /ve \
  /d "\"$(winepath -w "$recorder")\" \"%1\"" /f >/dev/null 2>&1
text=$(drv text 1002)
at=$(offset_of "$text" "release notes")
if [ "$at" -ge 0 ] && point=$(drv char-point 1002 $((at + 2))); then
  # Without a window manager a window may miss its first click.
  for _ in 1 2 3; do
    xdotool mousemove $point click 1
    for _ in $(seq 15); do [ -f "$target_unix/readme.txt.opened" ] && break 2; sleep 0.2; done
  done
  grep -qi 'readme.txt' "$target_unix/readme.txt.opened" 2>/dev/null ||
    fail "the release notes link did not open readme.txt"
else
  fail "end page without its release notes link"
fi
if [ -n "${SHOTS:-}" ]; then
  echo "Installed into $target_win:"
  (cd "$target_unix" && find . -type f ! -name '*.opened' | sort | sed 's/^\.\//  /')
fi
step click 1
ended_with 0 "exit code after a successful installation"

# 2. Cancel: No keeps the wizard, the close box asks the same, Yes ends it.
start_setup
step wait-page "Choose a version"
step click 1
step wait-page "Welcome to Lumen Atlas"
step click 2
question=$(drv msgbox) || fail "Cancel asked nothing"
snap cancel-question
step answer 7
step no-msgbox
step wait-page "Welcome to Lumen Atlas"
step close-frame
drv msgbox >/dev/null || fail "the close box asked nothing"
expect_eq "$question" "$(drv msgbox)" "the close box asks Cancel's question"
step answer 6
notice=$(drv msgbox 2000) && step answer 1
ended_with 0 "exit code after cancelling"

# 3. The keyboard: Enter takes the default button, Escape is Cancel.
start_setup
step wait-page "Choose a version"
frame=$(xdotool search --onlyvisible --name '^Lumen Atlas Setup' 2>/dev/null | head -1)
if [ -n "$frame" ]; then
  xdotool windowfocus --sync "$frame" 2>/dev/null
  xdotool key Return
  step wait-page "Welcome to Lumen Atlas"
  xdotool key Escape
  drv msgbox >/dev/null || fail "Escape asked nothing"
  step answer 6
  drv msgbox 2000 >/dev/null && step answer 1
  ended_with 0 "exit code after Escape"
else
  fail "no X window for the wizard"
fi
finish
