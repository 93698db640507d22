#!/usr/bin/env bash
# The Wine side of the test harness. Everything lives under one state folder
# in the build tree: its own WINEPREFIX, its own HOME, its own Xvfb display.
# The user's own prefix and display are never touched.
#
#   wine-session.sh start STATE_DIR   fresh prefix, Xvfb on a free display
#   wine-session.sh stop STATE_DIR    stops wineserver and Xvfb
#   wine-session.sh run STATE_DIR CMD...   runs CMD inside the session
#                                     (starts one first when none is up)
#   wine-session.sh shot STATE_DIR NAME    screenshot of the display
#
# WINE_SESSION_ARCH chooses the prefix a new session gets: win32 (the
# default, 32-bit Wine) or win64 (64-bit Wine alone: the wine64 loader
# called directly, since Debian's `wine` wrapper prefers the 32-bit one).
set -euo pipefail

cmd=${1:?usage: wine-session.sh start|stop|run|shot STATE_DIR ...}
state=${2:?state folder missing}
shift 2
mkdir -p "$state"
state=$(cd "$state" && pwd)
envfile="$state/session.env"

session_alive() {
  [ -f "$envfile" ] || return 1
  # shellcheck disable=SC1090
  . "$envfile"
  kill -0 "$XVFB_PID" 2>/dev/null && [ -d "$WINEPREFIX/drive_c" ]
}

stop_session() {
  [ -f "$envfile" ] || return 0
  # shellcheck disable=SC1090
  . "$envfile"
  wineserver -k 2>/dev/null || true
  if kill -0 "$XVFB_PID" 2>/dev/null; then
    kill "$XVFB_PID" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$XVFB_PID" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$envfile"
}

# wine, wineboot and winepath for a win64 prefix, ahead of Debian's wrappers.
make_wine64_commands() {  # folder
  mkdir -p "$1"
  printf '#!/bin/sh\nexport WINELOADER=/usr/lib/wine/wine64\nexec /usr/lib/wine/wine64 "$@"\n' >"$1/wine"
  ln -s wine "$1/wine64"
  local tool
  for tool in wineboot winepath; do
    printf '#!/bin/sh\nexec "$(dirname "$0")/wine" %s.exe "$@"\n' "$tool" >"$1/$tool"
  done
  chmod +x "$1"/wine "$1"/wineboot "$1"/winepath
}

start_session() {
  stop_session
  rm -rf "$state/prefix" "$state/home" "$state/bin"
  mkdir -p "$state/home" "$state/artifacts"
  local arch=${WINE_SESSION_ARCH:-win32} path=$PATH
  case "$arch" in
    win32) ;;
    win64) make_wine64_commands "$state/bin"; path="$state/bin:$PATH" ;;
    *) echo "wine-session: unknown architecture $arch" >&2; exit 2 ;;
  esac

  local display=""
  for n in $(seq 91 199); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
  done
  [ -n "$display" ] || { echo "wine-session: no free X display" >&2; exit 1; }
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp </dev/null >"$state/xvfb.log" 2>&1 9>&- &
  local xvfb_pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done

  cat >"$envfile" <<ENV
export WINEPREFIX='$state/prefix'
export WINEARCH='$arch'
export PATH='$path'
export HOME='$state/home'
export DISPLAY=':$display'
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export XVFB_PID=$xvfb_pid
export SESSION_ARTIFACTS='$state/artifacts'
ENV
  # shellcheck disable=SC1090
  . "$envfile"
  # Everything that may outlive this script gets its output sent to logs, so
  # it never holds the pipes of whoever started the session (ctest waits for
  # them to close).
  wineboot -i </dev/null >"$state/wineboot.log" 2>&1 9>&-
  # A crash ends the program (winedbg prints its report) instead of waiting
  # in a crash dialog nobody can see.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >>"$state/wineboot.log" 2>&1 9>&-
  # Real Windows fonts make screenshots stable (Wine would use Liberation).
  local fonts=/usr/share/wine/fonts
  for f in tahoma.ttf marlett.ttf; do
    [ -f "$fonts/$f" ] && cp "$fonts/$f" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
  # Wine's Tahoma Bold has the regular outlines (only some of its bitmap
  # sizes are bold): most bold text would be drawn regular. A copy with
  # bold outlines takes its place.
  if [ -f "$fonts/tahomabd.ttf" ]; then
    python3 "$(dirname "${BASH_SOURCE[0]}")/bold_tahoma.py" "$fonts/tahoma.ttf" \
      "$fonts/tahomabd.ttf" "$WINEPREFIX/drive_c/windows/Fonts/tahomabd.ttf"
  fi
  wineserver -k 2>/dev/null || true
  wineserver -p </dev/null >>"$state/wineboot.log" 2>&1 9>&-
  echo "wine-session: prefix $WINEPREFIX on display :$display"
}

case "$cmd" in
  start) start_session ;;
  stop) stop_session ;;
  run)
    # Tests may run in parallel: one of them starts a missing session.
    exec 9>"$state/.lock"
    flock 9
    session_alive || start_session >/dev/null
    exec 9>&-
    # shellcheck disable=SC1090
    . "$envfile"
    # Wine hands a program's standard handles to wineserver, which keeps them
    # open after the program ends; given the caller's pipe, the caller would
    # wait forever. So the program writes to a file, copied out afterwards.
    log=$(mktemp "$state/run.XXXXXX")
    rc=0
    "$@" </dev/null >"$log" 2>&1 || rc=$?
    cat "$log"
    rm -f "$log"
    exit "$rc"
    ;;
  shot)
    # shellcheck disable=SC1090
    . "$envfile"
    import -display "$DISPLAY" -window root "$SESSION_ARTIFACTS/${1:-shot}.png" 2>/dev/null || true
    echo "$SESSION_ARTIFACTS/${1:-shot}.png"
    ;;
  *) echo "wine-session: unknown command $cmd" >&2; exit 2 ;;
esac
