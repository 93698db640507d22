#!/usr/bin/env bash
# Installs what is missing, builds every tree and runs all tests:
#   1. native tests under AddressSanitizer and UBSan (build/native),
#   2. the Windows tiers, in each architecture this machine runs: Windows
#      tests under Wine, and end-to-end tests under Wine and Xvfb (build/win
#      for x86 in a win32 prefix, build/win64 for x86-64 in a win64 prefix),
#   3. the fuzz targets over their corpora (build/fuzz).
# Both Windows builds are always made; a build tree whose code this machine
# cannot run gets its static checks only (format, imports, size budget).
#
# TEST_ARCH=x86|x64|both chooses the Windows tiers; by default both where
# the machine runs 32-bit code, x64 alone where it does not.
#
# Ends with one line "tests (Windows tiers: ...): N passed, N failed, N skipped".
set -uo pipefail
. "$(dirname "$0")/common.sh"
mkdir -p "$root/build"

"$root/scripts/setup-deps.sh" || exit 1

case "${TEST_ARCH:-}" in
  "") if runs_x86; then arches=(x86 x64); else arches=(x64); fi ;;
  x86) arches=(x86) ;;
  x64) arches=(x64) ;;
  both) arches=(x86 x64) ;;
  *) echo "test: TEST_ARCH must be x86, x64 or both, not '$TEST_ARCH'" >&2; exit 2 ;;
esac
if [[ " ${arches[*]} " == *" x86 "* ]] && ! runs_x86; then
  echo "test: TEST_ARCH=${TEST_ARCH} asks for the x86 tier, but this machine runs no 32-bit code" \
    "(the 32-bit Wine loader does not start)" >&2
  exit 2
fi
echo "test: Windows tiers in ${arches[*]}"

build_windows x86 || exit 1
build_windows x64 || exit 1
build_native || exit 1
build_packbuild || exit 1  # the Wine tests compare packbuild.exe with it
build_fuzz || exit 1

passed=0
failed=0
skipped=0
# Runs ctest in a build tree and adds its counts (ctest_counts).
run_ctest() {  # build dir, label, extra ctest arguments...
  local dir=$1 label=$2 out p f s
  shift 2
  echo "== $label"
  out=$(cd "$root/build/$dir" && ctest --output-on-failure -j "$jobs" "$@" 2>&1)
  echo "$out" | grep -vE '^\s*(Start|Test project)' | sed '/^$/d'
  read -r p f s < <(ctest_counts <<<"$out")
  passed=$((passed + p))
  failed=$((failed + f))
  skipped=$((skipped + s))
}

session=""
cleanup() { [ -n "$session" ] && "$root/tests/harness/wine-session.sh" stop "$session"; }
trap cleanup EXIT

run_ctest native "native tests (ASan, UBSan)"
names=()
for arch in x86 x64; do
  tree=$(win_tree "$arch")
  case "$arch" in x86) name=x86; wine_arch=win32 ;; x64) name=x86-64; wine_arch=win64 ;; esac
  if [[ " ${arches[*]} " == *" $arch "* ]]; then
    names+=("$name")
    session="$root/build/$tree/wine"
    WINE_SESSION_ARCH=$wine_arch "$root/tests/harness/wine-session.sh" start "$session" || exit 1
    run_ctest "$tree" "Windows and end-to-end tests, $name (Wine, $wine_arch prefix)"
    "$root/tests/harness/wine-session.sh" stop "$session"
    session=""
  else
    run_ctest "$tree" "static checks of the $name build (its code does not run here)" -L static
  fi
done
run_ctest fuzz "fuzz targets over their corpora" -R '^fuzz\.'

tiers=$(IFS=,; echo "${names[*]}" | sed 's/,/, /g')
echo "tests (Windows tiers: $tiers): $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
