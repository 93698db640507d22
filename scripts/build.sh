#!/usr/bin/env bash
# Installs what is missing, builds everything, prepares the sample game tree
# build/sample-game (launcher in PTWK\PW10\, the game stand-in as
# fifa10demo.exe), builds the package builder (dist/packbuild,
# dist/packbuild.exe) and the sample installer build/sample/setup.exe, and
# runs the programs under Wine once: a smoke run of both, then the sample
# installer's wizard walked page by page to a real installation, with a
# screenshot of every page in build/sample/shots, and an unattended
# installation of the sample that lists the shortcuts, registry values, INI
# entries and font it made.
set -euo pipefail
. "$(dirname "$0")/common.sh"
mkdir -p "$root/build"

"$root/scripts/setup-deps.sh"
build_windows
build_native
echo "build: native core built (build/native)"
standin="$root/build/win/tests/launcher/game_standin.exe"
"$root/tests/fixtures/make_sample_game.sh" "$root/build/sample-game" \
  "$root/dist/pitchwright.exe" "$standin"
build_packbuild
build_sample

# Smoke run in a Wine session of its own, stopped again at the end.
session="$root/build/win/wine-smoke"
trap '"$root/tests/harness/wine-session.sh" stop "$session"' EXIT
"$root/tests/harness/wine-session.sh" start "$session" >/dev/null
"$root/tests/harness/wine-session.sh" run "$session" \
  "$root/tests/e2e/programs_smoke.sh" "$root/dist/packsetup.exe" "$root/dist/pitchwright.exe" \
  "$standin"
rm -rf "$root/build/sample/shots"
SHOTS="$root/build/sample/shots" "$root/tests/harness/wine-session.sh" run "$session" \
  "$root/tests/e2e/wizard_walk.sh" "$root/dist/packbuild" "$root/dist/packsetup.exe" \
  "$root/build/win/tests/wizard/wizard_driver.exe" "$root/build/win/tests/windows/open_recorder.exe" \
  "$root/examples/sample"
echo "build: wizard screenshots in build/sample/shots"
"$root/tests/harness/wine-session.sh" run "$session" env SHOW=1 \
  "$root/tests/e2e/sample_changes.sh" "$root/dist/packbuild" "$root/dist/packsetup.exe" \
  "$root/build/win/tests/windows/link_reader.exe" "$root/examples/sample"
