#!/usr/bin/env bash
# The test command's own bookkeeping (scripts/common.sh): ctest's counts with
# skipped, disabled and failed tests and a run without its summary; a failed
# build of a Windows tree stops the command rather than being printed over.
set -u
. "$(dirname "$0")/../../scripts/common.sh"
failures=0
check() {  # what expected actual
  [ "$2" = "$3" ] || { echo "FAIL: $1: expected '$2', got '$3'" >&2; failures=$((failures + 1)); }
}

all_passed='100% tests passed, 0 tests failed out of 4

Total Test time (real) =   2.00 sec'
with_skipped='  3/4 Test  #3: e2e.fault_cases_drives .....***Skipped   1.00 sec
75% tests passed, 1 tests failed out of 4

Total Test time (real) =   2.00 sec

The following tests did not run:
	  3 - e2e.fault_cases_drives (Skipped)
	  4 - wine.other (Disabled)

The following tests FAILED:
	  2 - wine.setup_core (Failed)'
one_failed='0% tests passed, 1 test failed out of 1'
cases=(
  "$all_passed|4 0 0"
  "$with_skipped|1 1 2"
  "$one_failed|0 1 0"
  "No tests were found!!!|0 1 0"
  "|0 1 0"
)
for c in "${cases[@]}"; do
  check "counts of: ${c%%|*}" "${c##*|}" "$(ctest_counts <<<"${c%|*}")"
done

# A build that fails makes build_windows fail, whatever it prints after.
configure_and_build() { return 1; }
build_windows x64 >/dev/null 2>&1
check "build_windows after a failed build" 1 "$?"
build_windows arm >/dev/null 2>&1
check "build_windows of an unknown architecture" 1 "$?"

[ "$failures" -eq 0 ] && echo "script_checks: ok"
[ "$failures" -eq 0 ]
