#!/usr/bin/env bash
# Faults during unattended installations (setup.exe /Q /T dir) under Wine, in
# a Wine session of its own: a full drive (at the start, while writing a
# file, at the uninstall data), a read-only drive, a destination held open
# by another process, the installer killed at points spread over a large
# installation, a download whose connection drops, a disk file missing or
# cut short. After each: files that were there are intact (old or new,
# never half-written), no temporary copy is left (or it waits for the
# restart), and the failure message names the right file.
#
# Each case prints one line: case | outcome | checks. Exit 1 when any check
# failed, 2 when the fixtures could not be made, 77 when cases were skipped.
#
# Drives are tmpfs mounts under the work folder mapped as drive letters of
# the session's prefix (root only). FAULT_CASES=drives runs only the drive
# cases, FAULT_CASES=others only the rest; without mount the drive cases are
# skipped, and a run that skipped any ends with exit code 77 (when nothing
# failed), so that it is never counted as passed.
# The download case runs under tests/harness/http_server.py: the script
# starts itself again under it.
#
# Usage: fault_cases.sh [HELPER_EXE PACKBUILD PACKSETUP_EXE WORK_DIR]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# The build tree of the architecture the sessions run (WINE_SESSION_ARCH;
# without it, what this machine can run: x86 where it runs 32-bit code).
if [ -z "${WINE_SESSION_ARCH:-}" ]; then
  . "$root/scripts/common.sh"
  if runs_x86; then export WINE_SESSION_ARCH=win32; else export WINE_SESSION_ARCH=win64; fi
fi
tree=win
[ "$WINE_SESSION_ARCH" = win64 ] && tree=win64
helper=${1:-$root/build/$tree/tests/reliability/fault_helper.exe}
packbuild=${2:-$root/dist/packbuild}
stub=${3:-$root/build/$tree/setup/packsetup.exe}
work=${4:-$root/build/$tree/faults}
for f in "$helper" "$packbuild" "$stub"; do
  [ -e "$f" ] || { echo "fault_cases: missing $f" >&2; exit 2; }
done
if [ -z "${DOWNLOAD_SERVER:-}" ]; then
  exec python3 "$root/tests/harness/http_server.py" -- "$0" "$helper" "$packbuild" "$stub" "$work"
fi

harness="$root/tests/harness/wine-session.sh"
session="$work/wine"
failures=0
mounted=()
drives=()
pids=()

cleanup() {
  local p i
  [ -n "${session_start:-}" ] && wait "$session_start" 2>/dev/null
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  "$harness" stop "$session" >/dev/null 2>&1
  for d in "${drives[@]}"; do rm -f "${WINEPREFIX:-/nonexistent}/dosdevices/$d"; done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null
  done
}
trap cleanup EXIT

mkdir -p "$work"
rm -rf "$work/src" "$work/sets" "$work/cases" "$work/out"
mkdir -p "$work/src" "$work/sets" "$work/cases" "$work/out" || exit 2
# The session starts while the fixtures are made.
"$harness" start "$session" >/dev/null &
session_start=$!

# Z: is the Unix root in every Wine prefix.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# ---------------------------------------------------------------------------
# Fixtures: deterministic bytes that do not compress, so that the sizes on
# the drives are what the files say.

# Lines "size seed path" on standard input, one file each.
noise() {
  python3 -c '
import os, random, sys
for line in sys.stdin:
    size, seed, path = line.rstrip("\n").split(" ", 2)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").write(random.Random(int(seed)).randbytes(int(size)))'
}

# Installer $work/sets/NAME/setup.exe from a file list in JSON (sources
# count from $work/src) and optional extra manifest fields.
build() {  # name files_json [layout_json] [data_json] [language_flags_json]
  local dir="$work/sets/$1" layout=${3:-'{}'} data=${4:-null} flags=${5:-'["write_uninstall_entry"]'}
  mkdir -p "$dir"
  python3 - "$dir/manifest.json" "$work/src" "$2" "$layout" "$data" "$flags" <<'PY' || return 1
import json, os, sys
out, src, files, layout, data, flags = sys.argv[1:7]
files = json.loads(files)
for f in files:
    if "source" in f:
        f["source"] = os.path.relpath(os.path.join(src, f["source"]), os.path.dirname(out))
m = {"layout": json.loads(layout),
     "languages": [{"product_name": "Fault Case", "default_folder": "C:\\Fault Case",
                    "flags": json.loads(flags), "files": files}]}
if json.loads(data) is not None:
    m["data"] = json.loads(data)
json.dump(m, open(out, "w"), indent=1)
PY
  "$packbuild" --stub "$stub" -o "$dir/setup.exe" "$dir/manifest.json" >/dev/null
}

# The data area's size in an installer, as packbuild --list reports it.
data_area_size() {
  "$packbuild" --list "$1" | sed -nE 's/.*data area ([0-9]+) bytes.*/\1/p'
}

page=$(getconf PAGESIZE)
{
  echo "600 1 $work/src/a.txt"
  echo "$((3 * 1024 * 1024)) 2 $work/src/big.bin"
  echo "200000 3 $work/src/busy.bin"
  echo "300 11 $work/src/old/a.txt"
  echo "65536 12 $work/src/old/big.bin"
  echo "10000 13 $work/src/old/busy.bin"
  for i in $(seq -w 0 39); do
    echo "131072 $((100 + 10#$i)) $work/src/large/f$i.bin"
    echo "4096 $((300 + 10#$i)) $work/src/large-old/f$i.bin"
  done
  echo "$((6 * 1024 * 1024)) 200 $work/src/large/huge.bin"
  echo "4096 400 $work/src/large-old/huge.bin"
  echo "$((2 * 1024 * 1024)) 4 $work/src/movie.bin"
  echo "5000 14 $work/src/old/movie.bin"
  for i in 0 1 2; do
    echo "$(((i == 1 ? 600 : 300) * 1024)) $((20 + i)) $work/src/f$i.bin"
    echo "2000 $((30 + i)) $work/src/old/f$i.bin"
  done
  # A 2 MiB volume filled to the last page by filler.bin and the uninstaller
  # (the program, 8 bytes short of whole pages, plus the 8-byte placeholder
  # of its uninstall data): the uninstall data finds no room.
  echo "$((3 * page - 8)) 5 $work/src/uninst.exe"
  echo "$((2 * 1024 * 1024 - 3 * page)) 6 $work/src/filler.bin"
} | noise || exit 2
echo "left alone by every run" >"$work/src/keep.txt"

small_files='[{"path": "a.txt", "source": "a.txt"}, {"path": "data\\big.bin", "source": "big.bin"}]'
build small "$small_files" || exit 2
build uninstaller '[{"path": "a.txt", "source": "a.txt"}, {"path": "data\\filler.bin", "source": "filler.bin"},
  {"path": "data\\uninst.exe", "source": "uninst.exe", "uninstaller": true}]' || exit 2
# Two installations into one uninstaller: the second appends its data, with
# a hundred entries (more than a page) for files the first installed.
many=$(python3 -c 'import json, sys
print(json.dumps([{"path": "a rather long folder name for many entries\\file with a long name %03d.txt" % i,
                   "source": "a.txt", "flags": sys.argv[1:]} for i in range(100)]))')
uninstaller_json='{"path": "uninst.exe", "source": "uninst.exe", "uninstaller": true}'
build append-first "${many%]}, $uninstaller_json]" || exit 2
many=$(python3 -c 'import json, sys
print(json.dumps([{"path": "a rather long folder name for many entries\\file with a long name %03d.txt" % i,
                   "source": "a.txt", "flags": sys.argv[1:]} for i in range(100)]))' only_if_absent)
build append-second "${many%]}, $uninstaller_json]" '{}' null '["write_uninstall_entry", "append_uninstaller"]' ||
  exit 2
build held '[{"path": "a.txt", "source": "a.txt"}, {"path": "busy.bin", "source": "busy.bin"}]' || exit 2
build held-strict '[{"path": "a.txt", "source": "a.txt"},
  {"path": "busy.bin", "source": "busy.bin", "flags": ["not_in_use"]}]' || exit 2
# bzip2 streams: the slower decoder stretches the run, so that the kills
# land both among the small files and inside the large one.
large_files=$(cd "$work/src/large" && ls | python3 -c '
import json, sys
print(json.dumps([{"path": n, "source": "large/" + n, "storage": "bzip2"} for n in sys.stdin.read().split()]))')
build large "$large_files" || exit 2
download_files='[{"path": "a.txt", "source": "a.txt"}, {"path": "data\\f0.bin", "source": "f0.bin"},
  {"path": "movie.bin", "source": "movie.bin", "flags": ["download"]}]'
for mode in drop ok missing stall-once; do
  build "download-$mode" "$download_files" \
    "{\"data_file_prefix\": \"http://$DOWNLOAD_SERVER/$mode/\"}" || exit 2
done
bins=("$work"/sets/download-ok/*.bin)
[ "${#bins[@]}" -eq 1 ] && [ -f "${bins[0]}" ] || { echo "fault_cases: no data file" >&2; exit 2; }
data_file=${bins[0]##*/}
cp "${bins[0]}" "$DOWNLOAD_ROOT/"
# Spanned: the installer file ends exactly after f0's stream, so that f1's
# data begins the first disk file.
disk_files='[{"path": "f0.bin", "source": "f0.bin"}, {"path": "f1.bin", "source": "f1.bin"},
  {"path": "f2.bin", "source": "f2.bin"}]'
build spanned "$disk_files" || exit 2
build f0-only '[{"path": "f0.bin", "source": "f0.bin"}]' || exit 2
whole=$(stat -c %s "$work/sets/spanned/setup.exe")
disk_size=$((whole - $(data_area_size "$work/sets/spanned/setup.exe") + \
  $(data_area_size "$work/sets/f0-only/setup.exe")))
build spanned "$disk_files" '{}' "{\"disk_size\": $disk_size}" || exit 2
[ -f "$work/sets/spanned/setup.D01" ] || { echo "fault_cases: no disk file" >&2; exit 2; }
wait "$session_start" || exit 2
# shellcheck disable=SC1091
. "$session/session.env"
echo "fixtures: $(ls "$work/sets" | wc -l) installers ($(du -sm "$work/sets" | cut -f1) MB) in $SECONDS s"

# ---------------------------------------------------------------------------
# Runs and checks.

# Message texts of the failures met here, as an English package carries them.
declare -A message=(
  [5]="Invalid directory." [10]="The following file is in use: %s ..."
  [11]="There is not enough disk space..." [16]="Cannot open the following file: %s"
  [17]="Cannot create the following file: %s" [18]="File corrupt or unreadable: %s"
  [19]="Cannot write to the following file: %s")

# setup.exe /Q /T target; the exit code as the shell sees it (-2 is 254).
quiet() {  # installer target_windows
  timeout 180 wine "$1" /Q /T "$2" </dev/null >/dev/null 2>&1
}

# The same run in the helper's process: sets run_exit and run_argument.
in_process() {  # installer target_windows
  timeout 180 wine "$helper" run "$(winpath "$1")" "$2" </dev/null >"$work/out/helper.txt" 2>&1
  local line
  line=$(tr -d '\r' <"$work/out/helper.txt" | grep '^exit=' | tail -n 1)
  run_exit=$(sed -E 's/^exit=(-?[0-9]+) .*/\1/' <<<"$line")
  run_argument=$(sed -E 's/^exit=[^ ]* restart=[01] argument=//' <<<"$line")
}

checks=""
tag=""  # prefix of the check names of a second pass
check() {  # name condition-result(0 ok) [detail]
  if [ "$2" -eq 0 ]; then
    checks+="${checks:+, }$tag$1"
  else
    checks+="${checks:+, }$tag$1 FAILED${3:+ ($3)}"
    failures=$((failures + 1))
  fi
}
report() {  # case outcome
  printf '%-22s | %-58s | %s\n' "$1" "$2" "$checks"
  checks=""
}
outcome_text() {  # exit argument
  local text=${message[$1]:-} folder
  folder=$(winpath "$work")
  local argument=${2/"$folder"/<work>}
  argument=${argument/"$DOWNLOAD_SERVER"/<server>}
  printf 'exit %s "%s"' "$1" "${text//%s/$argument}"
}

same() { cmp -s "$1" "$2"; }
# Temporary copies: ".$$A"-style names (".$AA" for patch results).
temporaries() { find "$1" -name '*.$[$A][A-Z]' 2>/dev/null | wc -l; }
pending() {
  wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
    /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' | grep -i REG_MULTI_SZ
}
clear_pending() {
  wine reg delete 'HKLM\System\CurrentControlSet\Control\Session Manager' \
    /v PendingFileRenameOperations /f >/dev/null 2>&1
}
download_folders() { ls -d "$WINEPREFIX"/drive_c/users/*/Temp/qxztmp* 2>/dev/null | wc -l; }

# A target folder as the cases find it: keep.txt and older versions.
populate() {  # dir files_of_old...
  local dir=$1
  shift
  # Emptied rather than removed: it may hold a mount point.
  if [ -d "$dir" ]; then
    find "$dir" -mindepth 1 ! -type d -delete
    find "$dir" -mindepth 1 -depth -type d -empty -delete 2>/dev/null
  fi
  mkdir -p "$dir"
  cp "$work/src/keep.txt" "$dir/"
  local f
  for f in "$@"; do
    mkdir -p "$(dirname "$dir/$f")"
    cp "$work/src/old/${f##*/}" "$dir/$f"
  done
}

# The checks shared by most cases: keep.txt and the old versions given are
# unchanged, no temporary copy anywhere in the folder.
intact() {  # dir old_files...
  local dir=$1 bad=""
  shift
  same "$work/src/keep.txt" "$dir/keep.txt" || bad+=" keep.txt"
  local f
  for f in "$@"; do same "$work/src/old/${f##*/}" "$dir/$f" || bad+=" $f"; done
  check "existing intact" "$([ -z "$bad" ]; echo $?)" "${bad# }"
  local t
  t=$(temporaries "$dir")
  check "no temporary copy" "$([ "$t" -eq 0 ]; echo $?)" "$t left"
}

selection=${FAULT_CASES:-all}
want() { [ "$selection" = all ] || [ "$selection" = "$1" ]; }
can_mount=1
mount_tmpfs() {  # dir size
  mkdir -p "$1" && mount -t tmpfs -o "size=$2" faultcase "$1" 2>/dev/null || return 1
  mounted+=("$1")
}
map_drive() {  # letter dir
  ln -sfn "$2" "$WINEPREFIX/dosdevices/$1:" && drives+=("$1:")
}
if want drives && ! mount_tmpfs "$work/mnt/probe" 1m; then
  can_mount=0
  echo "note: mount is not permitted here; the drive cases are skipped"
fi
end_cases() {
  if [ "$failures" -ne 0 ]; then
    echo "fault_cases: $failures failed check(s) ($SECONDS s)" >&2
    exit 1
  fi
  if want drives && [ "$can_mount" -eq 0 ]; then
    echo "fault_cases: skipped the drive cases ($SECONDS s)"
    exit 77
  fi
  echo "fault_cases: ok ($SECONDS s)"
  exit 0
}

# ---------------------------------------------------------------------------
# 1. Full drive. F: holds 2 MiB: the start's space check refuses the 3 MiB
# file before anything is written. G: is large, but the folder the file goes
# to is a 2 MiB volume mounted inside it: the check (which asks the drive's
# root) passes, and the write runs out of room.
small="$work/sets/small/setup.exe"
if ! want drives; then
  :
elif [ "$can_mount" -eq 1 ]; then
  mount_tmpfs "$work/mnt/full" 2m && map_drive f "$work/mnt/full" || exit 2
  populate "$work/mnt/full/app" data/big.bin
  quiet "$small" 'F:\app'
  rc=$?
  check "exit 11" "$([ "$rc" -eq 11 ]; echo $?)" "exit $rc"
  intact "$work/mnt/full/app" data/big.bin
  check "nothing written" "$([ ! -e "$work/mnt/full/app/a.txt" ]; echo $?)"
  in_process "$small" 'F:\app'
  check "message without a file" "$([ "$run_exit" = 11 ] && [ -z "$run_argument" ]; echo $?)" \
    "exit $run_exit, '$run_argument'"
  report "full drive at start" "$(outcome_text "$rc" "$run_argument")"

  mount_tmpfs "$work/mnt/large" 32m && map_drive g "$work/mnt/large" || exit 2
  mkdir -p "$work/mnt/large/app/data"
  mount_tmpfs "$work/mnt/large/app/data" 2m || exit 2
  for pass in quiet in_process; do
    populate "$work/mnt/large/app" data/big.bin
    if [ "$pass" = quiet ]; then
      quiet "$small" 'G:\app'
      rc=$?
      check "exit 19" "$([ "$rc" -eq 19 ]; echo $?)" "exit $rc"
    else
      tag="in process: "
      in_process "$small" 'G:\app'
      check "names data\\big.bin" "$([ "$run_exit" = 19 ] && [ "$run_argument" = 'data\big.bin' ]; echo $?)" \
        "exit $run_exit, '$run_argument'"
    fi
    intact "$work/mnt/large/app" data/big.bin
    used=$(df -B1 --output=used "$work/mnt/large/app/data" | tail -n 1 | tr -d ' ')
    check "room given back" "$([ "$used" -le 131072 ]; echo $?)" "$used bytes used"
  done
  tag=""
  check "earlier file installed" "$(same "$work/src/a.txt" "$work/mnt/large/app/a.txt"; echo $?)"
  report "full drive while writing" "$(outcome_text "$rc" "$run_argument")"

  # The files fit; the uninstall data appended to the uninstaller does not:
  # the run fails naming the uninstaller, and no uninstall entry points at
  # an uninstaller without its end.
  mkdir -p "$work/mnt/large/app2/data"
  mount_tmpfs "$work/mnt/large/app2/data" 2m || exit 2
  in_process "$work/sets/uninstaller/setup.exe" 'G:\app2'
  check "names the uninstaller" \
    "$([ "$run_exit" = 19 ] && [ "$run_argument" = 'G:\app2\data\uninst.exe' ]; echo $?)" \
    "exit $run_exit, '$run_argument'"
  check "files installed" "$(same "$work/src/filler.bin" "$work/mnt/large/app2/data/filler.bin"; echo $?)"
  entry=$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Fault Case' \
    /v UninstallString 2>/dev/null | tr -d '\r' | grep -c 'uninst.exe')
  check "no uninstall entry" "$([ "$entry" -eq 0 ]; echo $?)"
  report "full drive at uninstall data" "$(outcome_text "$run_exit" "$run_argument")"

  # Appending to an earlier installation's uninstaller on a drive that has
  # filled up since: the run fails naming it, and the earlier uninstall
  # data is left whole (its end marker and length as they were).
  mkdir -p "$work/mnt/large/app3"
  mount_tmpfs "$work/mnt/large/app3" 1m || exit 2
  quiet "$work/sets/append-first/setup.exe" 'G:\app3'
  rc=$?
  check "first installation" "$([ "$rc" -eq 0 ]; echo $?)" "exit $rc"
  cp "$work/mnt/large/app3/uninst.exe" "$work/out/uninst-first.exe"
  cat /dev/zero >"$work/mnt/large/app3/filler" 2>/dev/null
  in_process "$work/sets/append-second/setup.exe" 'G:\app3'
  check "names the uninstaller" \
    "$([ "$run_exit" = 19 ] && [ "$run_argument" = 'G:\app3\uninst.exe' ]; echo $?)" \
    "exit $run_exit, '$run_argument'"
  check "earlier uninstall data whole" \
    "$(same "$work/out/uninst-first.exe" "$work/mnt/large/app3/uninst.exe"; echo $?)"
  report "full drive, appending" "$(outcome_text "$run_exit" "$run_argument")"
else
  report "full drive" "skipped: mount not permitted"
fi

# ---------------------------------------------------------------------------
# 2. Read-only drive R:, with the target folder and older versions on it; a
# second run names a folder that does not exist there yet.
if ! want drives; then
  :
elif [ "$can_mount" -eq 1 ]; then
  mount_tmpfs "$work/mnt/ro" 8m && map_drive r "$work/mnt/ro" || exit 2
  populate "$work/mnt/ro/app" data/big.bin
  mount -o remount,ro "$work/mnt/ro" || exit 2
  quiet "$small" 'R:\app'
  rc=$?
  check "exit 17" "$([ "$rc" -eq 17 ]; echo $?)" "exit $rc"
  intact "$work/mnt/ro/app" data/big.bin
  in_process "$small" 'R:\app'
  check "names the copy" "$([ "$run_exit" = 17 ] && [ "$run_argument" = 'R:\app\a.$$A' ]; echo $?)" \
    "exit $run_exit, '$run_argument'"
  report "read-only drive" "$(outcome_text "$rc" "$run_argument")"

  quiet "$small" 'R:\new app'
  rc=$?
  check "exit 5" "$([ "$rc" -eq 5 ]; echo $?)" "exit $rc"
  check "nothing created" "$([ ! -e "$work/mnt/ro/new app" ]; echo $?)"
  intact "$work/mnt/ro/app" data/big.bin
  report "read-only, new folder" "$(outcome_text "$rc" "")"
else
  report "read-only drive" "skipped: mount not permitted"
fi
want others || end_cases

# ---------------------------------------------------------------------------
# 3. A destination held open without sharing by another process: replaced
# at the next start (exit -2), or, for a file that must not be in use, a
# refusal before anything is written (10, naming it).
hold() {  # unix path; sets holder
  rm -f "$work/out/held"
  wine "$helper" hold "$(winpath "$1")" "$(winpath "$work/out/held")" </dev/null >/dev/null 2>&1 &
  holder=$!
  pids+=("$holder")
  for _ in $(seq 100); do [ -e "$work/out/held" ] && return 0; sleep 0.1; done
  return 1
}
release() { kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null; }

app="$work/cases/held"
clear_pending
populate "$app" busy.bin
hold "$app/busy.bin" || { echo "fault_cases: cannot hold busy.bin" >&2; exit 2; }
quiet "$work/sets/held/setup.exe" "$(winpath "$app")"
rc=$?
check "exit -2" "$([ "$rc" -eq 254 ]; echo $?)" "exit $rc"
release
check "held file intact" "$(same "$work/src/old/busy.bin" "$app/busy.bin"; echo $?)"
check "copy waits" "$(same "$work/src/busy.bin" "$app/busy."'$$A'; echo $?)"
renames=$(pending)
check "rename scheduled" "$(grep -qiF 'held\busy.$$A\0!\??\' <<<"$renames"; echo $?)" "$renames"
wine wineboot -r </dev/null >/dev/null 2>&1
check "replaced at restart" "$(same "$work/src/busy.bin" "$app/busy.bin"; echo $?)"
t=$(temporaries "$app")
check "no copy after restart" "$([ "$t" -eq 0 ]; echo $?)" "$t left"
report "held destination" "exit 254 (-2: restart needed)"
clear_pending

populate "$app" busy.bin
hold "$app/busy.bin" || { echo "fault_cases: cannot hold busy.bin" >&2; exit 2; }
quiet "$work/sets/held-strict/setup.exe" "$(winpath "$app")"
rc=$?
in_process "$work/sets/held-strict/setup.exe" "$(winpath "$app")"
release
check "exit 10" "$([ "$rc" -eq 10 ]; echo $?)" "exit $rc"
check "names busy.bin" "$([ "$run_exit" = 10 ] && [ "$run_argument" = "$(winpath "$app")\\busy.bin" ]; echo $?)" \
  "exit $run_exit, '$run_argument'"
intact "$app" busy.bin
check "nothing written" "$([ ! -e "$app/a.txt" ] && [ -z "$(pending)" ]; echo $?)"
report "held, must not be in use" "$(outcome_text "$rc" "$run_argument")"

# ---------------------------------------------------------------------------
# 4. Killed (SIGKILL to the Wine process) at eight points of a large
# installation (40 x 128 KiB, then 6 MiB), each followed by a run to the
# end. Every file must be its old or its new version, whatever the moment.
# The points are places in the run, not times (a loaded machine stretches
# the run unevenly): once n files are in place, or the large file's
# temporary copy holds n percent, after a further pause of a few
# milliseconds that varies from point to point.
large="$work/sets/large/setup.exe"
names=$(cd "$work/src/large" && ls)
app="$work/cases/killed"
huge_size=$(stat -c %s "$work/src/large/huge.bin")
populate_large() {
  rm -rf "$app" && mkdir -p "$app" && cp "$work/src/keep.txt" "$work"/src/large-old/* "$app/"
}
# Prints "new old bad" counts; bad lists files neither old nor new.
classify() {
  local new=0 old=0 bad="" n
  for n in $names; do
    if same "$work/src/large/$n" "$app/$n"; then new=$((new + 1))
    elif same "$work/src/large-old/$n" "$app/$n"; then old=$((old + 1))
    else bad+=" $n"; fi
  done
  echo "$new $old${bad:+ $bad}"
}
reached() {  # files|copy n
  case $1 in
    files) [ "$(find "$app" -maxdepth 1 -name 'f*.bin' -size 131072c | wc -l)" -ge "$2" ] ;;
    copy) [ "$(stat -c %s "$app/huge."'$$A' 2>/dev/null || echo 0)" -ge $((huge_size / 100 * $2)) ] ;;
  esac
}
populate_large
quiet "$large" "$(winpath "$app")"
rc=$?
read -r new old bad <<<"$(classify)"
if [ "$rc" -ne 0 ] || [ "$new" -ne 41 ]; then
  echo "fault_cases: the large installation does not install (exit $rc, $new new)" >&2
  exit 2
fi
for point in "files 1 0" "files 6 3" "files 13 11" "files 20 5" "files 27 17" "files 34 2" \
  "copy 30 7" "copy 75 0"; do
  read -r kind n pause <<<"$point"
  populate_large
  wine "$large" /Q /T "$(winpath "$app")" </dev/null >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 6000); do
    reached "$kind" "$n" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  sleep "0.0$(printf '%02d' "$pause")"
  ended=0
  kill -0 "$pid" 2>/dev/null || ended=1
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  read -r new old bad <<<"$(classify)"
  stale=$(temporaries "$app")
  check "no half-written file" "$([ -z "$bad" ]; echo $?)" "$bad"
  check "keep.txt" "$(same "$work/src/keep.txt" "$app/keep.txt"; echo $?)"
  check "at most one copy" "$([ "$stale" -le 1 ]; echo $?)" "$stale"
  check "killed mid-run" "$([ "$ended" -eq 0 ]; echo $?)" "it had ended"
  quiet "$large" "$(winpath "$app")"
  rc=$?
  read -r new2 _ bad2 <<<"$(classify)"
  after=$(temporaries "$app")
  check "re-run exit 0" "$([ "$rc" -eq 0 ]; echo $?)" "exit $rc"
  check "re-run all new" "$([ "$new2" -eq 41 ]; echo $?)" "$new2 new $bad2"
  check "re-run adds no copy" "$([ "$after" -le "$stale" ]; echo $?)" "$after left"
  where="after $n file(s)"
  [ "$kind" = copy ] && where="in huge.bin, $n%"
  report "killed: $where" "$new new, $old old, $stale copy left; re-run: all new, $after copy left"
done
[ -z "$(pending)" ] || { check "no rename scheduled" 1; report "killed" "pending renames"; }

# ---------------------------------------------------------------------------
# 5. The download of a separate data file: the server drops the connection
# halfway, or has no such file; then it serves it whole.
app="$work/cases/download"
for mode in drop missing ok; do
  populate "$app" a.txt data/f0.bin movie.bin
  quiet "$work/sets/download-$mode/setup.exe" "$(winpath "$app")"
  rc=$?
  check "no download folder" "$([ "$(download_folders)" -eq 0 ]; echo $?)"
  if [ "$mode" = ok ]; then
    check "exit 0" "$([ "$rc" -eq 0 ]; echo $?)" "exit $rc"
    bad=""
    for f in a.txt data/f0.bin movie.bin; do same "$work/src/${f##*/}" "$app/$f" || bad+=" $f"; done
    check "all installed" "$([ -z "$bad" ]; echo $?)" "$bad"
    check "no temporary copy" "$([ "$(temporaries "$app")" -eq 0 ]; echo $?)"
    report "download served whole" "exit $rc"
    continue
  fi
  check "exit 16" "$([ "$rc" -eq 16 ]; echo $?)" "exit $rc"
  intact "$app" a.txt data/f0.bin movie.bin
  populate "$app" a.txt data/f0.bin movie.bin
  in_process "$work/sets/download-$mode/setup.exe" "$(winpath "$app")"
  source_name="http://$DOWNLOAD_SERVER/$mode/$data_file"
  check "names the source" "$([ "$run_exit" = 16 ] && [ "$run_argument" = "$source_name" ]; echo $?)" \
    "exit $run_exit, '$run_argument'"
  tag="in process: "
  check "no download folder" "$([ "$(download_folders)" -eq 0 ]; echo $?)"
  tag=""
  report "download $mode" "$(outcome_text "$rc" "$run_argument")"
done

# Killed while the data file is coming in (the server stalls after half of
# it): nothing is installed yet, the partial download stays behind in its
# folder (nothing runs after a kill to remove it), and a second run, served
# whole, installs everything and removes only its own download folder.
populate "$app" a.txt data/f0.bin movie.bin
stalled="$work/sets/download-stall-once/setup.exe"
wine "$stalled" /Q /T "$(winpath "$app")" </dev/null >/dev/null 2>&1 &
pid=$!
pids+=("$pid")
half=$(($(stat -c %s "$work/sets/download-ok/$data_file") / 2))
for _ in $(seq 3000); do
  got=$(find "$WINEPREFIX"/drive_c/users/*/Temp/qxztmp* -type f -printf '%s\n' 2>/dev/null | sort -n | tail -1)
  [ "${got:-0}" -ge $((half / 4096 * 4096)) ] && [ "${got:-0}" -gt 0 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
ended=0
kill -0 "$pid" 2>/dev/null || ended=1
kill -9 "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
left=$(download_folders)
check "killed mid-download" "$([ "$ended" -eq 0 ] && [ "${got:-0}" -gt 0 ]; echo $?)" "ended=$ended, ${got:-0} bytes"
intact "$app" a.txt data/f0.bin movie.bin
check "download folder left" "$([ "$left" -eq 1 ]; echo $?)" "$left"
quiet "$stalled" "$(winpath "$app")"
rc=$?
bad=""
for f in a.txt data/f0.bin movie.bin; do same "$work/src/${f##*/}" "$app/$f" || bad+=" $f"; done
check "re-run exit 0" "$([ "$rc" -eq 0 ]; echo $?)" "exit $rc"
check "re-run all installed" "$([ -z "$bad" ]; echo $?)" "$bad"
check "re-run removes only its own folder" "$([ "$(download_folders)" -eq "$left" ]; echo $?)" "$(download_folders)"
report "killed mid-download" "${got:-0} of $((half * 2)) bytes in; $left download folder left; re-run: exit $rc, all installed"
rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/qxztmp*

# ---------------------------------------------------------------------------
# 6. Disk files: ".D01" (holding f1 and f2) missing, cut inside f1's data,
# or cut before its own size field.
set_dir="$work/sets/spanned"
app="$work/cases/disks"
cp "$set_dir/setup.D01" "$work/out/setup.D01.whole"
d01_size=$(stat -c %s "$set_dir/setup.D01")
for damage in missing cut-in-data cut-in-size; do
  case $damage in
    missing) rm -f "$set_dir/setup.D01"; expected="$(winpath "$set_dir")\\setup.D01" ;;
    cut-in-data) truncate -s $((d01_size / 3)) "$set_dir/setup.D01"; expected='f1.bin' ;;
    cut-in-size) truncate -s 2 "$set_dir/setup.D01"; expected="$(winpath "$set_dir")\\setup.D01" ;;
  esac
  populate "$app" f0.bin f1.bin f2.bin
  quiet "$set_dir/setup.exe" "$(winpath "$app")"
  rc=$?
  check "exit 18" "$([ "$rc" -eq 18 ]; echo $?)" "exit $rc"
  check "f0 installed" "$(same "$work/src/f0.bin" "$app/f0.bin"; echo $?)"
  intact "$app" f1.bin f2.bin
  populate "$app" f0.bin f1.bin f2.bin
  in_process "$set_dir/setup.exe" "$(winpath "$app")"
  check "names ${expected##*\\}" "$([ "$run_exit" = 18 ] && [ "$run_argument" = "$expected" ]; echo $?)" \
    "exit $run_exit, '$run_argument'"
  report "disk file $damage" "$(outcome_text "$rc" "$run_argument")"
  cp "$work/out/setup.D01.whole" "$set_dir/setup.D01"
done
quiet "$set_dir/setup.exe" "$(winpath "$app")"
rc=$?
bad=""
for f in f0.bin f1.bin f2.bin; do same "$work/src/$f" "$app/$f" || bad+=" $f"; done
check "exit 0" "$([ "$rc" -eq 0 ]; echo $?)" "exit $rc"
check "all installed" "$([ -z "$bad" ]; echo $?)" "$bad"
report "disk files whole" "exit $rc"

end_cases
