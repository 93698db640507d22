#!/usr/bin/env bash
# The outcomes of an installation through real windows: a file in use
# stopping the directory page, a file replaced at the next restart with the
# restart question declined (exit code -2), a failure named on the end
# page, and an installer started from a CD-ROM that runs from a copy in the
# temporary folder and asks for its missing second disk. Runs inside a Wine
# session.
# Usage: wizard_outcomes.sh PACKBUILD PACKSETUP_EXE DRIVER_EXE SAMPLE_DIR
set -u
. "$(dirname "$0")/lib.sh"
packbuild=$1 stub=$2 driver=$3 sample=$4
work=$(mktemp -d /tmp/wizout.XXXXXX)
target_win='C:\Outcome Test'
target_unix="$WINEPREFIX/drive_c/Outcome Test"
renames='HKLM\System\CurrentControlSet\Control\Session Manager'
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wine reg delete "$renames" /v PendingFileRenameOperations /f >/dev/null 2>&1
  if [ -L "$WINEPREFIX/dosdevices/p:" ]; then
    rm -f "$WINEPREFIX/dosdevices/p:"
    wine reg delete 'HKLM\Software\Wine\Drives' /v p: /f /reg:64 >/dev/null 2>&1
    wineserver -k 2>/dev/null
  fi
  rm -f "$WINEPREFIX"/drive_c/users/*/Temp/_inst*.exe
  rm -rf "$work" "$target_unix"
}
trap cleanup EXIT

# The sample's layout with one version of four pages, English messages and
# the data in a disk file of its own.
cp -r "$sample/files" "$work/"
"$sample/make_pictures.sh" "$work/pictures" >/dev/null || fail "pictures"
python3 - "$sample/manifest.json" "$work/manifest.json" <<'PY' || fail "manifest"
import json, sys
m = json.load(open(sys.argv[1]))
l = m["languages"][0]
l["pages"] = [3, 4, 5, 6]
l["flags"] = ["folder_changeable"]
l["default_folder"] = "C:\\Outcome Test"
l["files"] = [
    {"path": "keep.txt", "source": "files/readme.txt", "flags": ["not_in_use"]},
    {"path": "swap.txt", "source": "files/constellations.txt"}]
l["strings"]["group6"][5] = "Not completed: %s"
messages = [""] * 36
messages[0] = "Outcome Setup"
messages[4] = "Checking..."
messages[5] = "Invalid folder."
messages[10] = "In use: %s"
messages[13] = "Stop installing?"
messages[15] = "Not completed."
messages[18] = "Unreadable: %s"
messages[28] = "Please insert disk number %d."
l["strings"]["group7"] = messages
l["strings"]["group8"] = [None, None, None, "&Install", None, None, "&Restart"]
m["languages"] = [l]
json.dump(m, open(sys.argv[2], "w"))
PY
"$packbuild" --stub "$stub" -o "$work/setup.exe" "$work/manifest.json" >/dev/null || fail "packbuild"
# The last 100 bytes of data (those of swap.txt) go to the disk file.
python3 - "$work/manifest.json" $(($(stat -c %s "$work/setup.exe") - 100)) <<'PY' || fail "disk size"
import json, sys
m = json.load(open(sys.argv[1]))
m["data"] = {"disk_size": int(sys.argv[2])}
json.dump(m, open(sys.argv[1], "w"))
PY
"$packbuild" --stub "$stub" -o "$work/setup.exe" "$work/manifest.json" >/dev/null || fail "packbuild"
[ -f "$work/setup.D01" ] || fail "no disk file"

drv() {
  timeout 30 wine "$driver" "$@" >"$work/drv.out" 2>&1 </dev/null
  local rc=$?
  tr -d '\r' <"$work/drv.out"
  return $rc
}
step() {
  local out
  out=$(drv "$@") || { fail "$* -> $out"; finish; }
}
start_setup() {  # installer path (Windows)
  wine "$1" </dev/null >/dev/null 2>&1 &
  setup_pid=$!
  pids+=("$setup_pid")
}
hold() {  # Unix path; the holder's pid in $held
  : >"$work/hold.out"
  wine "$driver" hold "$(winepath -w "$1")" </dev/null >"$work/hold.out" 2>&1 &
  held=$!
  pids+=("$held")
  for _ in $(seq 50); do grep -q held "$work/hold.out" && return; sleep 0.2; done
  fail "cannot hold $1"
}
ended_with() {  # expected exit code (as the shell sees it), what
  step wait-gone 20000
  wait "$setup_pid"
  expect_eq "$1" $? "$2"
}

# 1. A file in use keeps the directory page; a file held while installing
# waits for the restart, which is declined.
mkdir -p "$target_unix"
echo old >"$target_unix/keep.txt"
echo old >"$target_unix/swap.txt"
hold "$target_unix/keep.txt"
keep_holder=$held
hold "$target_unix/swap.txt"
start_setup "$(winepath -w "$work/setup.exe")"
step wait-page "Destination folder"
expect_eq "$target_win" "$(drv text 1004)" "folder shown"
expect_eq "1 MB" "$(drv text 1016)" "space needed"
grep -Eq '^[0-9]+ MB$' <<<"$(drv text 1019)" || fail "space available: $(drv text 1019)"
step click 1
expect_eq "In use: $target_win\\keep.txt" "$(drv msgbox)" "the in-use message"
step answer 1
step wait-page "Destination folder"
kill "$keep_holder"
sleep 1
step click 1
step wait-page "Ready to install"
step click 1
step wait-page "Lumen Atlas is ready" 30000
cmp -s "$sample/files/readme.txt" "$target_unix/keep.txt" || fail "keep.txt not installed"
expect_eq old "$(cat "$target_unix/swap.txt")" "the held file stays until the restart"
wine reg query "$renames" /v PendingFileRenameOperations 2>/dev/null | grep -qi 'swap.txt' ||
  fail "no replacement at the restart for swap.txt"
step click 1
expect_eq "Windows must be restarted to finish the installation. Restart now?" "$(drv msgbox)" \
  "the restart question"
step answer 2
ended_with 254 "exit code with a restart requested (-2)"
kill "$held" 2>/dev/null
wine reg delete "$renames" /v PendingFileRenameOperations /f >/dev/null 2>&1
rm -rf "$target_unix"

# 2. Run in place with its disk file missing: the end page names the file
# whose data is missing.
mv "$work/setup.D01" "$work/setup.D01.away"
start_setup "$(winepath -w "$work/setup.exe")"
step wait-page "Destination folder"
step click 1
step wait-page "Ready to install"
step click 1
step wait-page "Not completed" 30000
expect_eq "Not completed: Unreadable: swap.txt" "$(drv text 1000)" "the failure text"
expect_eq "0 0 0" "$(drv state 1001)" "the second text is hidden"
step click 1
ended_with 18 "exit code of the failure"
rm -rf "$target_unix"

# 3. From a CD-ROM: the installer starts a copy of itself from the
# temporary folder and ends; the copy asks for the second disk.
mkdir -p "$work/cd"
cp "$work/setup.exe" "$work/cd/"
ln -sfn "$work/cd" "$WINEPREFIX/dosdevices/p:"
wine reg add 'HKLM\Software\Wine\Drives' /v p: /d cdrom /f /reg:64 >/dev/null 2>&1
wineserver -k 2>/dev/null
run_exe 60 'P:\setup.exe'
expect_eq 0 $? "exit code of the installer that started its copy"
step wait-page "Destination folder" 20000
ls "$WINEPREFIX"/drive_c/users/*/Temp/_inst*.exe >/dev/null 2>&1 || fail "no copy in the temporary folder"
step click 1
step wait-page "Ready to install"
step click 1
expect_eq "Please insert disk number 2." "$(drv msgbox 10000)" "the disk question"
cp "$work/setup.D01.away" "$work/cd/setup.D01"
step answer 1
step wait-page "Lumen Atlas is ready" 30000
cmp -s "$sample/files/constellations.txt" "$target_unix/swap.txt" || fail "swap.txt not installed from disk 2"
step click 1
step wait-gone 20000
finish
