#!/usr/bin/env bash
# The whole launcher amid garbage: a settings store holding values of other
# types, huge texts and odd names, and catalogues with odd lines (a NUL, no
# comma, blanks, LF-only endings, a 100 KB name). The window comes up, SAVE
# writes "user.ini", a close request ends the program normally, and the
# store then holds the controls' values as text.
set -u
. "$(dirname "$0")/lib.sh"
pitchwright=$1
standin=$2

game=$(make_sample_game "$pitchwright" "$standin") || exit 1
key='HKCU\Software\PTWK\PTW'
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1

big=$(head -c 40000 /dev/zero | tr '\0' x)
reg_file="$(dirname "$game")/garbage.reg"
{
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\PTWK\\PTW]\r\n'
  printf '"c3"=dword:00000000\r\n'         # not text: as if absent
  printf '"c4"=hex:00,ff,30\r\n'
  printf '"cb5"=hex(7):31,00,00\r\n'
  printf '"C6"="0"\r\n'                    # names ignore case
  printf '"c\x12"="0"\r\n'                 # not "c2"
  printf '"c8"="99999999999999999999"\r\n'
  printf '"cb1"="-2"\r\n'
  printf '"cb7"="R%s"\r\n' "$big"
  printf '"c71"="%s"\r\n' "$big"
  printf '"YC"="LONG=%s"\r\n' "$big"
} >"$reg_file"
wine regedit /s "$(winepath -w "$reg_file" 2>/dev/null)" >/dev/null 2>&1 || fail "garbage not imported"

{
  printf 'Ashford Rovers,102\0junk\r\nNoComma\r\n \t \r\n\r\n'
  head -c 102400 /dev/zero | tr '\0' n
  printf ',105\r\nNorthbridge United,101\r\n'
} >"$game/PTWK/teams.ini"
printf 'Harbour Stadium,3\nRiverside Park,1\n' >"$game/PTWK/stads.ini"
rm -f "$game/user.ini"

wine "$game/PTWK/PW10/pitchwright.exe" >/dev/null 2>&1 &
launcher=$!
if win=$(wait_windows "$main_title" 1); then
  # A window just shown may spend a click on its activation; SAVE can be
  # repeated, so it is clicked again (bounded) until "user.ini" holds the
  # last option line, which SAVE writes last.
  saved() { grep -q '^HALF_SECONDS=240' "$game/user.ini" 2>/dev/null; }
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool mousemove --window "$win" 236 96 click 1  # SAVE
    for _ in $(seq 15); do saved && break 2; sleep 0.2; done
  done
  if saved; then
    grep -q $'^SPEECH=0\r$' "$game/user.ini" || fail "user.ini lacks SPEECH=0"
    grep -q $'^AUDIO=1\r$' "$game/user.ini" || fail "user.ini lacks AUDIO=1"
    grep -q '^LONG=' "$game/user.ini" && fail "user.ini holds the over-long TX1 token"
  else
    fail "SAVE wrote no user.ini"
  fi
  wine taskkill /im pitchwright.exe >/dev/null 2>&1
  wait_exit $launcher
  expect_eq 0 $? "exit code after a close request"
else
  fail "pitchwright.exe showed no window"
  kill $launcher 2>/dev/null
fi

# Stored as text: the garbage of other types is replaced.
stored() {  # name -> "TYPE VALUE" (the value cut to 12 characters)
  wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v n="$1" 'tolower($1) == tolower(n) { print $2, substr($3, 1, 12) }'
}
for pair in c2=1 c3=1 c4=1 cb5=0 c6=0 c8=0 cb1=-1 cb7=Rxxxxxxxxxxx YC=LONG=xxxxxxx; do
  expect_eq "REG_SZ ${pair#*=}" "$(stored "${pair%%=*}")" "stored ${pair%%=*}"
done
wine reg delete 'HKCU\Software\PTWK' /f >/dev/null 2>&1
rm -rf "$(dirname "$game")"

finish
