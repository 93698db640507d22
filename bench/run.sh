#!/usr/bin/env bash
# Install-time benchmark of packsetup against NSIS 3 and the native limit.
#   bench/run.sh [--small] [--runs N] [--startup-runs N]
# Needs the README's set-up (scripts/build.sh); installs Debian's nsis when
# makensis is missing. Works in build/bench/ with a Wine prefix and Xvfb
# display of its own (never the user's), stopped at the end. Inputs are
# made once and reused; delete build/bench/ to start over.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../scripts/common.sh
. "$root/scripts/common.sh"

if ! command -v makensis >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y nsis
fi
[ -x "$root/dist/packsetup.exe" ] || build_windows
[ -x "$root/dist/packbuild" ] || build_packbuild

tools=$root/build/bench/tools
mkdir -p "$tools"
i686-w64-mingw32-gcc -O2 -s "$root/bench/startup_probe.c" -o "$tools/startup_probe.exe"
i686-w64-mingw32-gcc -O2 -s -mwindows "$root/bench/minimal_window.c" -o "$tools/minimal_window.exe"

session=$root/build/bench/wine
"$root/tests/harness/wine-session.sh" start "$session" >/dev/null
trap '"$root/tests/harness/wine-session.sh" stop "$session"' EXIT
# shellcheck disable=SC1091
. "$session/session.env"
python3 "$root/bench/bench.py" "$@"
