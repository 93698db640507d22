#!/usr/bin/env bash
# Runs every fuzz target (or the TARGETs named) for SECONDS each (default
# 1800), one after the other, over its seeds and what earlier runs found, with the build from
# build_fuzz. Prints one line per target: target, seconds, runs, result.
# Crashing inputs are kept in build/fuzz/artifacts/.
set -uo pipefail
. "$(dirname "$0")/common.sh"
seconds=${1:-1800}
case $seconds in '' | *[!0-9]*) echo "usage: $0 [SECONDS [TARGET...]]" >&2; exit 2 ;; esac
shift $(($# > 0 ? 1 : 0))
only=" $* "

mkdir -p "$root/build"
build_fuzz || exit 1
bin="$root/build/fuzz/tests/fuzz"
artifacts="$root/build/fuzz/artifacts"
mkdir -p "$artifacts"

failed=0
printf '%-22s %8s %12s  %s\n' target seconds runs result
for exe in "$bin"/fuzz_*; do
  [ -x "$exe" ] && [ -f "$exe" ] || continue
  name=$(basename "$exe")
  [ "$only" = "  " ] || [[ $only == *" $name "* ]] || continue
  found="$bin/found/$name"  # new inputs go here; the seeds in the tree are only read
  mkdir -p "$found"
  log="$artifacts/$name.log"
  start=$(date +%s)
  "$exe" -max_total_time="$seconds" -rss_limit_mb=4096 -malloc_limit_mb=256 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
    "$found" "$root/tests/fuzz/corpus/$name" >"$log" 2>&1
  rc=$?
  took=$(($(date +%s) - start))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$rc" -eq 0 ]; then
    result=ok
  else
    failed=$((failed + 1))
    input=$(sed -n 's/.*Test unit written to \(.*\)/\1/p' "$log" | tail -1)
    result="FAILED (exit $rc${input:+, input $input}; log $log)"
  fi
  printf '%-22s %8s %12s  %s\n' "$name" "$took" "${runs:-?}" "$result"
done
[ "$failed" -eq 0 ]
