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
# Both Windows builds are made (dist/ for x86, dist/x64/ for x86-64); the
# programs run in the architecture this machine can run: x86 where it runs
# 32-bit code, x86-64 elsewhere (BUILD_ARCH=x86|x64 chooses).
set -euo pipefail
. "$(dirname "$0")/common.sh"
mkdir -p "$root/build"

"$root/scripts/setup-deps.sh"
build_windows x86
build_windows x64
arch=${BUILD_ARCH:-}
if [ -z "$arch" ]; then if runs_x86; then arch=x86; else arch=x64; fi; fi
case "$arch" in
  x86) wine_arch=win32 ;;
  x64) wine_arch=win64 ;;
  *) echo "build: BUILD_ARCH must be x86 or x64" >&2; exit 2 ;;
esac
tree="$root/build/$(win_tree "$arch")"
dist=$(win_dist "$arch")
echo "build: the programs run here as $arch ($dist)"
build_native
echo "build: native core built (build/native)"
standin="$tree/tests/launcher/game_standin.exe"
"$root/tests/fixtures/make_sample_game.sh" "$root/build/sample-game" \
  "$dist/pitchwright.exe" "$standin"
build_packbuild
build_sample "$dist/packsetup.exe"

# Smoke run in a Wine session of its own, stopped again at the end.
session="$tree/wine-smoke"
trap '"$root/tests/harness/wine-session.sh" stop "$session"' EXIT
WINE_SESSION_ARCH=$wine_arch "$root/tests/harness/wine-session.sh" start "$session" >/dev/null
"$root/tests/harness/wine-session.sh" run "$session" \
  "$root/tests/e2e/programs_smoke.sh" "$dist/packsetup.exe" "$dist/pitchwright.exe" "$standin"
rm -rf "$root/build/sample/shots"
SHOTS="$root/build/sample/shots" "$root/tests/harness/wine-session.sh" run "$session" \
  "$root/tests/e2e/wizard_walk.sh" "$root/dist/packbuild" "$dist/packsetup.exe" \
  "$tree/tests/wizard/wizard_driver.exe" "$tree/tests/windows/open_recorder.exe" \
  "$root/examples/sample"
echo "build: wizard screenshots in build/sample/shots"
"$root/tests/harness/wine-session.sh" run "$session" env SHOW=1 \
  "$root/tests/e2e/sample_changes.sh" "$root/dist/packbuild" "$dist/packsetup.exe" \
  "$tree/tests/windows/link_reader.exe" "$root/examples/sample"
"$root/tests/harness/wine-session.sh" run "$session" \
  "$root/tests/e2e/uninstall_sample.sh" "$root/dist/packbuild" "$dist/packsetup.exe" \
  "$tree/tests/wizard/wizard_driver.exe" "$tree/tests/windows/self_registering.dll" \
  "$root/examples/sample"
echo "build: the sample installed and removed again by its uninstaller"
