#!/usr/bin/env bash
# Corruption sweep of the sample installer: builds it once as one file and
# once spanned over disk files, then runs corruption_sweep.exe on every
# file of both sets in a Wine session of its own (its own prefix, so the
# sample's shortcuts, font and registry values stay out of the other tests'
# session). A crash or hang ends the driver after it has written the
# variant's line; it is started again after that variant.
#
# Usage: corruption_sweep.sh [--short|--full [--jobs N] [--resume]]
#                            [DRIVER PACKBUILD PACKSETUP SAMPLE_DIR WORK_DIR]
#   --short   every cut and flip before the data area, the data area strided
#             (a couple of minutes)
#   --full    every cut and flip of every position: about 30 CPU hours for
#             the sample. It runs in rounds (0.4 %, 1.6 %, 6.4 %, 25 %, all
#             of each file's variants, each round spread evenly over the
#             file), so a run stopped early has still seen all of every
#             file at an even density; --resume goes on where an earlier
#             --full run stopped (same build), --jobs N runs N Wine
#             sessions side by side (the files are shared out among them).
#   --report  prints the table of what a --full run (stopped or not) has
#             done so far, without running anything
# Without the paths it uses the build tree of this checkout.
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
mode=short jobs=1 resume=0
case "${1:-}" in
  --short) shift ;;
  --full) mode=full; shift ;;
  --report) mode=report; shift ;;
esac
while [ "$mode" = full ] && [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs=${2:-}; shift 2 ;;
    --resume) resume=1; shift ;;
    *) break ;;
  esac
done
case $jobs in '' | *[!0-9]* | 0) echo "corruption_sweep: --jobs takes a number" >&2; exit 2 ;; esac
driver=${1:-$root/build/$tree/tests/reliability/corruption_sweep.exe}
packbuild=${2:-$root/dist/packbuild}
stub=${3:-$root/build/$tree/setup/packsetup.exe}
sample=${4:-$root/examples/sample}
work=${5:-$root/build/$tree/sweep}
harness="$root/tests/harness/wine-session.sh"

for f in "$driver" "$packbuild" "$stub" "$sample/manifest.json"; do
  [ -e "$f" ] || { echo "corruption_sweep: missing $f" >&2; exit 2; }
done

# Z: is the Unix root in every Wine prefix.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

if [ "$mode" = report ]; then
  ls "$work"/full/results/*.txt >/dev/null 2>&1 || { echo "corruption_sweep: no --full results yet" >&2; exit 2; }
  trap '"$harness" stop "$work/full/wine-report" >/dev/null 2>&1' EXIT
  # shellcheck disable=SC2046
  "$harness" run "$work/full/wine-report" wine "$driver" --summary \
    $(for f in "$work"/full/results/*.txt; do winpath "$f"; echo -n ' '; done)
  exit
fi

# The sample, built as the README builds it, and a spanned copy whose
# installer file and disk files hold at most disk_size bytes each. A full
# run keeps its sets and results apart from the short one's, for --resume.
[ "$mode" = full ] && work="$work/full"
built="$work/built"
rm -rf "$work/src" "$built"
mkdir -p "$work/src" "$built/single" "$built/spanned" "$work/results" || exit 2
cp -r "$sample/manifest.json" "$sample/files" "$work/src/" || exit 2
"$sample/make_pictures.sh" "$work/src/pictures" || exit 2
"$packbuild" --stub "$stub" -o "$built/single/setup.exe" "$work/src/manifest.json" >/dev/null || exit 2
disk_size=200000
python3 - "$work/src/manifest.json" "$work/src/spanned.json" "$disk_size" <<'PY' || exit 2
import json, sys
m = json.load(open(sys.argv[1]))
m.setdefault("data", {})["disk_size"] = int(sys.argv[3])
json.dump(m, open(sys.argv[2], "w"), indent=1)
PY
"$packbuild" --stub "$stub" -o "$built/spanned/setup.exe" "$work/src/spanned.json" >/dev/null || exit 2
if [ "$resume" = 1 ] && [ -d "$work/single" ]; then
  # Going on is only sound on the very files the earlier run damaged.
  if ! diff -rq "$built/single" "$work/single" >/dev/null ||
     ! diff -rq "$built/spanned" "$work/spanned" >/dev/null; then
    echo "corruption_sweep: the sample builds differently now; run --full without --resume" >&2
    exit 2
  fi
  rm -rf "$built"
else
  rm -rf "$work/single" "$work/spanned" "$work/results"
  mkdir -p "$work/results" || exit 2
  mv "$built/single" "$built/spanned" "$work/" && rm -rf "$built" || exit 2
fi
disks=$(find "$work/spanned" -name 'setup.D[0-9][0-9]' | wc -l)
[ "$disks" -ge 1 ] || { echo "corruption_sweep: the spanned set has no disk file" >&2; exit 2; }
echo "sample: $(stat -c %s "$work/single/setup.exe") bytes; spanned: setup.exe and $disks disk files"
for b in "$work"/spanned/*.bin; do
  cmp -s "$b" "$work/single/${b##*/}" || { echo "corruption_sweep: data files differ" >&2; exit 2; }
done

# What each job sweeps: "set target header-stride data-stride", in order.
# In short mode the data area of the one-file set and the disk files are
# sampled; in full mode everything is taken and the files are dealt out
# to the jobs in turn.
parts=()
if [ "$mode" = full ]; then
  parts=("single 0 1 1")
  for k in $(seq 1 "$disks"); do parts+=("spanned $k 1 1"); done
  parts+=("spanned 0 1 1")
  extents="4 16 64 250 1000"
  order="spread"
else
  jobs=1
  parts=("single 0 61 997" "spanned 1 1 1999")
  [ "$disks" -ge 2 ] && parts+=("spanned $disks 1 1999")
  extents=1000
  order="file"
fi

sessions=()
for j in $(seq 1 "$jobs"); do sessions+=("$work/wine$j"); done
stop_all() {
  for s in "${sessions[@]}"; do "$harness" stop "$s" >/dev/null 2>&1; done
}
pids=()
# Stopped from outside: the jobs go first, so that no driver's end is taken
# for a crash and recorded.
trap 'stop_all' EXIT
trap '[ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null; stop_all; exit 130' INT TERM

# Sweeps one file of a set up to EXTENT per mille of its variants, going on
# after the last line already in its results; a crash or hang ends the
# driver after that variant's line, and it is started again after it.
sweep_part() {
  local session=$1 set=$2 target=$3 hstride=$4 dstride=$5 extent=$6
  local results="$work/results/$set-$target.txt" set_disks=0 from last rc
  [ "$set" = spanned ] && set_disks=$disks
  touch "$results"
  last=$(tail -n 1 "$results" | cut -d' ' -f1)
  from=$((${last:--1} + 1))
  while :; do
    rc=0
    "$harness" run "$session" wine "$driver" --scratch 'C:\sweep' \
      --installer "$(winpath "$work/$set/setup.exe")" --disks "$set_disks" --target "$target" \
      --header-stride "$hstride" --data-stride "$dstride" --order "$order" --extent "$extent" \
      --from "$from" --results "$(winpath "$results")" --timeout 30000 ${SWEEP_FAULT:-} || rc=$?
    [ "$rc" -eq 0 ] && return 0
    if [ "$rc" -eq 2 ]; then
      echo "corruption_sweep: the driver failed before its first variant" >&2
      return 2
    fi
    last=$(tail -n 1 "$results" | cut -d' ' -f1)
    [ -n "$last" ] || last=-1
    if { [ "$rc" -ne 3 ] && [ "$rc" -ne 4 ]; } || [ "$last" -lt "$from" ]; then
      # Not a recorded crash (3) or hang (4): the driver died without a word,
      # so the variant after the last line is to blame.
      last=$((last + 1 > from ? last + 1 : from))
      echo "$last $target unknown 0 unknown died exit=$rc" >>"$results"
    fi
    from=$((last + 1))
    echo "$set file $target: driver ended with $rc, going on at variant $from"
  done
}

# One job: its own Wine session (a fresh prefix: the sweep judges changes
# against its own start), its share of the files, round after round.
run_job() {
  local j=$1 session=${sessions[$1]} i extent
  for extent in $extents; do
    for i in "${!parts[@]}"; do
      [ $((i % jobs)) -eq "$j" ] || continue
      read -r set target hstride dstride <<<"${parts[$i]}"
      sweep_part "$session" "$set" "$target" "$hstride" "$dstride" "$extent" || return 2
      [ "$mode" = full ] && echo "$set file $target: $(wc -l <"$work/results/$set-$target.txt") variants done (round $extent per mille)"
    done
  done
  return 0
}

# The sessions start one after the other (each takes the first free
# display). The sample's separate data files are published where its
# prefix points (both sets number them alike); they are not damaged here.
for session in "${sessions[@]}"; do
  "$harness" start "$session" >/dev/null || exit 2
  data_dir=$(. "$session/session.env" && echo "$WINEPREFIX/drive_c/Lumen Atlas Data")
  mkdir -p "$data_dir" && cp "$work"/single/*.bin "$data_dir/" || exit 2
done
started=$(date +%s)
for j in $(seq 0 $((jobs - 1))); do
  run_job "$j" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" -eq 0 ] || exit 2
echo "sweep time: $(($(date +%s) - started)) s"
# shellcheck disable=SC2046
"$harness" run "${sessions[0]}" wine "$driver" --summary $(for f in "$work"/results/*.txt; do winpath "$f"; echo -n ' '; done)
