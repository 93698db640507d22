#!/usr/bin/env bash
# Install-time benchmark of packsetup against NSIS 3 and the native limit.
#   bench/run.sh [--arch x86|x64] [--small] [--runs N] [--startup-runs N]
# --arch x86 (the default where this machine runs 32-bit code) measures the
# 32-bit stub against NSIS's x86 stubs in a win32 prefix; --arch x64 (the
# default elsewhere) the 64-bit stub against NSIS's amd64 stubs in a win64
# prefix, in build/bench-x64/.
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
arch=""
if [ "${1:-}" = --arch ]; then arch=$2; shift 2; fi
if [ -z "$arch" ]; then if runs_x86; then arch=x86; else arch=x64; fi; fi
case "$arch" in
  x86) gcc=i686-w64-mingw32-gcc; bench=$root/build/bench; wine_arch=win32 ;;
  x64) gcc=x86_64-w64-mingw32-gcc; bench=$root/build/bench-x64; wine_arch=win64 ;;
  *) echo "bench: --arch takes x86 or x64" >&2; exit 2 ;;
esac
build_windows "$arch"
build_packbuild

tools=$bench/tools
mkdir -p "$tools"
$gcc -O2 -s "$root/bench/startup_probe.c" -o "$tools/startup_probe.exe"
$gcc -O2 -s -mwindows "$root/bench/minimal_window.c" -o "$tools/minimal_window.exe"

session=$bench/wine
WINE_SESSION_ARCH=$wine_arch "$root/tests/harness/wine-session.sh" start "$session" >/dev/null
trap '"$root/tests/harness/wine-session.sh" stop "$session"' EXIT
# shellcheck disable=SC1091
. "$session/session.env"
BENCH_ARCH=$arch python3 "$root/bench/bench.py" "$@"
