#!/usr/bin/env bash
# Installs what is missing, builds every tree and runs all tests:
#   1. native tests under AddressSanitizer and UBSan (build/native),
#   2. Windows tests under Wine, 3. end-to-end tests under Wine and Xvfb
#      (build/win), and the fuzz targets over their corpora (build/fuzz).
# Ends with one line "tests: N passed, N failed".
set -uo pipefail
. "$(dirname "$0")/common.sh"
mkdir -p "$root/build"

"$root/scripts/setup-deps.sh" || exit 1
build_windows || exit 1
build_native || exit 1
build_packbuild || exit 1  # the Wine tests compare packbuild.exe with it
build_fuzz || exit 1

session="$root/build/win/wine"
cleanup() { "$root/tests/harness/wine-session.sh" stop "$session"; }
trap cleanup EXIT
"$root/tests/harness/wine-session.sh" start "$session" || exit 1

passed=0
failed=0
run_ctest() {  # build dir, label, extra ctest arguments...
  local dir=$1 label=$2 out
  shift 2
  echo "== $label"
  out=$(cd "$root/build/$dir" && ctest --output-on-failure -j "$jobs" "$@" 2>&1)
  echo "$out" | grep -vE '^\s*(Start|Test project)' | sed '/^$/d'
  local line
  line=$(echo "$out" | grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' | tail -1)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    return
  fi
  local f total
  f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
  total=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
  passed=$((passed + total - f))
  failed=$((failed + f))
}

run_ctest native "native tests (ASan, UBSan)"
run_ctest win "Windows and end-to-end tests (Wine)"
run_ctest fuzz "fuzz targets over their corpora" -R '^fuzz\.'

echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
