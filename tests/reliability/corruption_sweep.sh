#!/usr/bin/env bash
# Corruption sweep of the sample installer: builds it once as one file and
# once spanned over disk files, then runs corruption_sweep.exe on every
# file of both sets in a Wine session of its own (its own prefix, so the
# sample's shortcuts, font and registry values stay out of the other tests'
# session). A crash or hang ends the driver after it has written the
# variant's line; it is started again after that variant.
#
# Usage: corruption_sweep.sh [--short|--full] [DRIVER PACKBUILD PACKSETUP SAMPLE_DIR WORK_DIR]
#   --short  every cut and flip before the data area, the data area strided
#            (a couple of minutes)
#   --full   every cut and flip of every position (hours; prints progress)
# Without the paths it uses the build tree of this checkout.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mode=short
case "${1:-}" in
  --short) shift ;;
  --full) mode=full; shift ;;
esac
driver=${1:-$root/build/win/tests/reliability/corruption_sweep.exe}
packbuild=${2:-$root/dist/packbuild}
stub=${3:-$root/build/win/setup/packsetup.exe}
sample=${4:-$root/examples/sample}
work=${5:-$root/build/win/sweep}
session="$work/wine"
harness="$root/tests/harness/wine-session.sh"

for f in "$driver" "$packbuild" "$stub" "$sample/manifest.json"; do
  [ -e "$f" ] || { echo "corruption_sweep: missing $f" >&2; exit 2; }
done

# Z: is the Unix root in every Wine prefix.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# The sample, built as the README builds it, and a spanned copy whose
# installer file and disk files hold at most disk_size bytes each.
rm -rf "$work/src" "$work/single" "$work/spanned" "$work/results"
mkdir -p "$work/src" "$work/single" "$work/spanned" "$work/results" || exit 2
cp -r "$sample/manifest.json" "$sample/files" "$work/src/" || exit 2
"$sample/make_pictures.sh" "$work/src/pictures" || exit 2
"$packbuild" --stub "$stub" -o "$work/single/setup.exe" "$work/src/manifest.json" >/dev/null || exit 2
disk_size=200000
python3 - "$work/src/manifest.json" "$work/src/spanned.json" "$disk_size" <<'PY' || exit 2
import json, sys
m = json.load(open(sys.argv[1]))
m.setdefault("data", {})["disk_size"] = int(sys.argv[3])
json.dump(m, open(sys.argv[2], "w"), indent=1)
PY
"$packbuild" --stub "$stub" -o "$work/spanned/setup.exe" "$work/src/spanned.json" >/dev/null || exit 2
disks=$(find "$work/spanned" -name 'setup.D[0-9][0-9]' | wc -l)
[ "$disks" -ge 1 ] || { echo "corruption_sweep: the spanned set has no disk file" >&2; exit 2; }
echo "sample: $(stat -c %s "$work/single/setup.exe") bytes; spanned: setup.exe and $disks disk files"

# Strides: header (before the data area), data area; in short mode the
# data area of the one-file set and the disk files are sampled.
if [ "$mode" = full ]; then
  runs=("single 0 1 1")
  for k in $(seq 1 "$disks"); do runs+=("spanned $k 1 1"); done
  runs+=("spanned 0 1 1")
else
  runs=("single 0 61 997" "spanned 1 1 1999")
  [ "$disks" -ge 2 ] && runs+=("spanned $disks 1 1999")
fi

trap '"$harness" stop "$session" >/dev/null 2>&1' EXIT
# A fresh prefix every time: the sweep judges changes against its own start.
"$harness" start "$session" >/dev/null || exit 2
# The sample's separate data files, published where its prefix points (both
# sets number them alike); they are not damaged here.
data_dir=$(. "$session/session.env" && echo "$WINEPREFIX/drive_c/Lumen Atlas Data")
mkdir -p "$data_dir" && cp "$work"/single/*.bin "$data_dir/" || exit 2
for b in "$work"/spanned/*.bin; do
  cmp -s "$b" "$work/single/${b##*/}" || { echo "corruption_sweep: data files differ" >&2; exit 2; }
done
started=$(date +%s)
for run in "${runs[@]}"; do
  read -r set target hstride dstride <<<"$run"
  results="$work/results/$set-$target.txt"
  set_disks=0
  [ "$set" = spanned ] && set_disks=$disks
  : >"$results"
  from=0
  while :; do
    rc=0
    "$harness" run "$session" wine "$driver" --scratch 'C:\sweep' \
      --installer "$(winpath "$work/$set/setup.exe")" --disks "$set_disks" --target "$target" \
      --header-stride "$hstride" --data-stride "$dstride" --from "$from" \
      --results "$(winpath "$results")" --timeout 30000 ${SWEEP_FAULT:-} || rc=$?
    [ "$rc" -eq 0 ] && break
    if [ "$rc" -eq 2 ]; then
      echo "corruption_sweep: the driver failed before its first variant" >&2
      exit 2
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
done
echo "sweep time: $(($(date +%s) - started)) s"
"$harness" run "$session" wine "$driver" --summary $(for f in "$work"/results/*.txt; do winpath "$f"; echo -n ' '; done)
