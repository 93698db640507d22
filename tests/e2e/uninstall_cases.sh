#!/usr/bin/env bash
# The uninstaller on small installations, run for real: a file two products
# share, two installations appended to one uninstaller, a file in use, the
# installer's removal of the previous version (/X /S), damaged uninstall
# data, which must remove nothing, and libraries planted beside the
# uninstaller and its copy, which must never be loaded. Runs inside a Wine
# session.
# Usage: uninstall_cases.sh PACKBUILD PACKSETUP_EXE DRIVER_EXE PLANTED_DLL
set -u
. "$(dirname "$0")/lib.sh"
packbuild=$1 stub=$2 driver=$3 planted=$4
work=$(mktemp -d /tmp/uninstallcases.XXXXXX)
drive_c="$WINEPREFIX/drive_c"
uninstaller_size=$(stat -c %s "$(dirname "$stub")/packunsetup.exe")
shared_win='C:\windows\system32\pun-common.dll'
shared_unix="$drive_c/windows/system32/pun-common.dll"
shared_key='HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs'
entries='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
trap 'rm -rf "$work" "$drive_c"/Case\ * "$shared_unix"' EXIT

win_out() {
  timeout 60 wine "$@" >"$work/out" 2>/dev/null </dev/null
  local rc=$?
  tr -d '\r' <"$work/out"
  return $rc
}
reg_value() {  # key name: "TYPE DATA", empty when missing (names may hold backslashes)
  win_out reg query "$1" /v "$2" | python3 -c '
import sys
name = sys.argv[1]
for line in sys.stdin:
    line = line.strip()
    if line.lower().startswith(name.lower() + " "):
        print(" ".join(line[len(name):].split(None, 1)))' "$2"
}

# An installer of PRODUCT whose files are JSON records; each gets our
# uninstaller first. Extra language and layout flags as JSON lists.
make_installer() {  # name product files_json [language_flags] [layout_flags]
  mkdir -p "$work/$1"
  python3 - "$work/$1/manifest.json" "$2" "$3" "${4:-[]}" "${5:-[]}" <<'PY' || return 1
import json, sys
out, product, files, flags, layout = sys.argv[1:6]
m = {"layout": {"flags": json.loads(layout)},
     "languages": [{"product_name": product, "default_folder": "C:\\" + product,
                    "flags": ["write_uninstall_entry"] + json.loads(flags),
                    "files": [{"path": "uninstall.exe", "uninstaller": True}] + json.loads(files)}]}
json.dump(m, open(out, "w"), indent=1)
PY
  "$packbuild" --stub "$stub" -o "$work/$1/setup.exe" "$work/$1/manifest.json" >/dev/null
}

install() {  # name target
  timeout 120 wine "$work/$1/setup.exe" /Q /T "$2" </dev/null >/dev/null 2>&1
}

uninstall() {  # folder, then switches
  local folder=$1
  shift
  timeout 120 wine "$folder\\uninstall.exe" "$@" </dev/null >/dev/null 2>&1
}

text_file() { printf '{"path": "%s", "hex": "%s"}' "$1" "$(printf '%s' "$1" | xxd -p | tr -d '\n')"; }
shared_file='{"path": "pun-common.dll", "type": "shared", "hex": "4d5a00", "flags": ["shared"]}'

# 1. A file two products share: the first removal lowers its count, the
# second removes it. (Windows has the key of the counts; a fresh prefix
# does not, and the installer only counts into an existing key.)
wine reg add "$shared_key" /f >/dev/null 2>&1
wine reg delete "$shared_key" /v "$shared_win" /f >/dev/null 2>&1
rm -f "$shared_unix"
make_installer alpha "Case Alpha" "[$(text_file alpha.txt), $shared_file]" || fail "build alpha"
make_installer beta "Case Beta" "[$(text_file beta.txt), $shared_file]" || fail "build beta"
install alpha 'C:\Case Alpha' || fail "install alpha"
install beta 'C:\Case Beta' || fail "install beta"
expect_eq "REG_DWORD 0x2" "$(reg_value "$shared_key" "$shared_win")" "count after two installations"
uninstall 'C:\Case Alpha' /S
expect_eq 0 $? "exit code of removing alpha"
wait_gone "$drive_c/Case Alpha" || fail "alpha's folder stays"
[ -f "$shared_unix" ] || fail "the shared file went with the first product"
expect_eq "REG_DWORD 0x1" "$(reg_value "$shared_key" "$shared_win")" "count after removing alpha"
[ -f "$drive_c/Case Beta/beta.txt" ] || fail "removing alpha touched beta"
uninstall 'C:\Case Beta' /S
expect_eq 0 $? "exit code of removing beta"
wait_gone "$drive_c/Case Beta" || fail "beta's folder stays"
[ -e "$shared_unix" ] && fail "the shared file stays after its last product"
expect_eq "" "$(reg_value "$shared_key" "$shared_win")" "count after removing beta"

# 2. Append mode: a second installation appends to the first one's
# uninstaller; one removal takes both. (An installation that appends finds
# no uninstaller to append to writes no data at all: the first one writes
# its own.)
make_installer first "Case Append" "[$(text_file first.txt)]"
make_installer second "Case Append" "[$(text_file second.txt)]" '["append_uninstaller"]'
install first 'C:\Case Append' && install second 'C:\Case Append' || fail "install appended"
[ "$(grep -c . <<<"$(python3 -c '
import sys; d = open(sys.argv[1], "rb").read()
print("\n".join("x" for i in range(len(d) - 1) if d[i:i + 2] == b"\x35\x12"))' \
  "$drive_c/Case Append/uninstall.exe")")" -ge 2 ] || fail "the second installation did not append"
uninstall 'C:\Case Append' /S
expect_eq 0 $? "exit code of removing appended installations"
wait_gone "$drive_c/Case Append" ||
  fail "appended installations stay: $(ls -A "$drive_c/Case Append" | tr '\n' ' ')"

# 3. A file in use goes at the next start; the exit code asks for it.
make_installer busy "Case Busy" "[$(text_file busy.dll), $(text_file free.txt)]"
install busy 'C:\Case Busy' || fail "install busy"
timeout 120 wine "$driver" hold 'C:\Case Busy\busy.dll' </dev/null >"$work/hold" 2>/dev/null &
holder=$!
for _ in $(seq 50); do grep -q held "$work/hold" && break; sleep 0.2; done
uninstall 'C:\Case Busy' /S
expect_eq 254 $? "exit code with a file in use (-2)"
[ -f "$drive_c/Case Busy/busy.dll" ] || fail "the file in use is gone already"
[ -e "$drive_c/Case Busy/free.txt" ] && fail "the free file stays"
win_out reg query "$entries\\Case Busy" >/dev/null && fail "its uninstall entry stays"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
timeout 60 wine wineboot -r >/dev/null 2>&1
[ -e "$drive_c/Case Busy" ] && fail "after the restart: $(ls -A "$drive_c/Case Busy" | tr '\n' ' ')"

# 4. The installer removes the previous version first (/X /S): version 2
# over version 1 leaves none of version 1's files.
make_installer v1 "Case Versions" "[$(text_file old.txt)]" '[]' '["remove_previous_version"]'
make_installer v2 "Case Versions" "[$(text_file new.txt)]" '[]' '["remove_previous_version"]'
install v1 'C:\Case Versions' || fail "install version 1"
install v2 'C:\Case Versions' || fail "install version 2"
[ -e "$drive_c/Case Versions/old.txt" ] && fail "version 1's file stays"
[ -f "$drive_c/Case Versions/new.txt" ] || fail "version 2 not installed"
[ -f "$drive_c/Case Versions/uninstall.exe" ] || fail "version 2 has no uninstaller"
expect_eq 'REG_SZ C:\Case Versions\uninstall.exe' \
  "$(reg_value "$entries\\Case Versions" UninstallString)" "entry of version 2"
uninstall 'C:\Case Versions' /S
wait_gone "$drive_c/Case Versions" || fail "version 2 stays"

# 5. Damaged uninstall data: refused (exit 2), nothing removed. Offsets
# count from the end of the uninstaller's image, where the data starts.
make_installer damage "Case Damage" "[$(text_file kept.txt)]"
while IFS='|' read -r what change; do
  install damage 'C:\Case Damage' || { fail "install for $what"; continue; }
  python3 - "$drive_c/Case Damage/uninstall.exe" "$uninstaller_size" "$change" <<'PY'
import sys
path, start, change = sys.argv[1], int(sys.argv[2]), sys.argv[3]
d = bytearray(open(path, "rb").read())
kind, _, arg = change.partition(":")
if kind == "cut":
    d = d[:len(d) - int(arg)]
elif kind == "flip":
    d[start + int(arg)] ^= 0xFF
elif kind == "flip_end":
    d[len(d) - int(arg)] ^= 0xFF
elif kind == "append":
    d += b"\0"
elif kind == "image_only":
    d = d[:start]
open(path, "wb").write(d)
PY
  uninstall 'C:\Case Damage' /S
  expect_eq 2 $? "exit code, $what"
  [ -f "$drive_c/Case Damage/kept.txt" ] || fail "$what: a file was removed"
  win_out reg query "$entries\\Case Damage" >/dev/null || fail "$what: the entry was removed"
done <<'CASES'
cut inside the end marker|cut:3
cut inside the file entries|cut:20
the block head's tag|flip:0
the entry count|flip:8
the end marker's flags|flip_end:6
a byte after the end marker|append
the program without data|image_only
CASES

# Through the windows, the damage is said.
install damage 'C:\Case Damage'
python3 -c 'import sys; p = sys.argv[1]; d = open(p, "rb").read(); open(p, "wb").write(d[:-3])' \
  "$drive_c/Case Damage/uninstall.exe"
timeout 60 wine 'C:\Case Damage\uninstall.exe' </dev/null >/dev/null 2>&1 &
pid=$!
told=$(win_out "$driver" box "Case Damage Uninstall" 20000)
grep -q "missing or damaged" <<<"$told" || fail "damage message: $told"
win_out "$driver" box-answer "Case Damage Uninstall" 1 >/dev/null || fail "answer OK"
wait_exit "$pid"
expect_eq 2 $? "exit code of damaged data through the windows"
[ -f "$drive_c/Case Damage/kept.txt" ] || fail "damaged data through the windows removed a file"

# 6. Libraries planted under system libraries' names in the installation
# folder and in the Temp folder (where the working copy runs) are never
# loaded: not through the windows, not silently. Wine prefers its own
# libraries to files of the same name; told to prefer files for the common
# controls (the one library the uninstaller loads that Windows does not
# keep among its "known" ones), it finds a planted one wherever Windows
# would. (The static check of the products makes sure the program imports
# only known libraries.)
planted_names='comctl32.dll'
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};comctl32=n,b"
temp_unix=$(winepath -u "$(win_out cmd /c echo %TEMP%)" 2>/dev/null)
make_installer planted "Case Planted" "[$(text_file planted.txt)]"
for how in windows silent; do
  rm -f "$drive_c/planted.txt"
  install planted 'C:\Case Planted' || fail "install for planted libraries"
  for name in $planted_names; do
    cp "$planted" "$drive_c/Case Planted/$name"
    [ -d "$temp_unix" ] && cp "$planted" "$temp_unix/$name"
  done
  if [ "$how" = silent ]; then
    uninstall 'C:\Case Planted' /S
    expect_eq 0 $? "exit code with planted libraries, silently"
  else
    timeout 60 wine 'C:\Case Planted\uninstall.exe' </dev/null >/dev/null 2>&1 &
    pid=$!
    win_out "$driver" box "Case Planted Uninstall" 20000 >/dev/null || fail "no confirmation"
    win_out "$driver" box-answer "Case Planted Uninstall" 6 >/dev/null || fail "answer Yes"
    win_out "$driver" box "Case Planted Uninstall" 30000 >/dev/null || fail "no result"
    win_out "$driver" box-answer "Case Planted Uninstall" 1 >/dev/null || fail "answer OK"
    wait_exit "$pid"
    expect_eq 0 $? "exit code with planted libraries, through the windows"
  fi
  [ -e "$drive_c/planted.txt" ] && fail "$how: planted libraries were loaded: $(tr -d '\r' <"$drive_c/planted.txt")"
  for name in $planted_names; do rm -f "$drive_c/Case Planted/$name" "$temp_unix/$name"; done
  rm -rf "$drive_c/Case Planted"
done

finish
