# Shared helpers of the end-to-end tests; sourced inside a Wine session
# (tests/harness/wine-session.sh run ...), so WINEPREFIX and DISPLAY are set.

e2e_name=$(basename "$0" .sh)
e2e_failures=0

# Marks a failure and keeps a screenshot of the display for the report.
fail() {
  echo "FAIL: $*" >&2
  e2e_failures=$((e2e_failures + 1))
  if [ -n "${SESSION_ARTIFACTS:-}" ]; then
    import -display "$DISPLAY" -window root "$SESSION_ARTIFACTS/$e2e_name-$e2e_failures.png" 2>/dev/null &&
      echo "  screenshot: $SESSION_ARTIFACTS/$e2e_name-$e2e_failures.png" >&2
  fi
}

expect_eq() {  # expected actual what
  [ "$1" = "$2" ] || fail "$3: expected '$1', got '$2'"
}

# Runs a Windows program with a time bound; prints nothing, returns its exit
# code (as the shell sees it: 0..255).
run_exe() {
  local bound=$1
  shift
  timeout "$bound" wine "$@" </dev/null >/dev/null 2>&1
}

# DLLs that ship with every Windows the programs support.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|version|msvcrt|msimg32|shlwapi|uxtheme|wininet)\.dll$'

# The program is a PE image of the build's architecture (x86: PE32 i386,
# x64: PE32+ x86-64) for the given subsystem (2 GUI, 3 console) that imports
# only system DLLs.
check_pe() {  # exe arch subsystem
  local exe=$1 format info
  case "$2" in x86) format=pei-i386 ;; x64) format=pei-x86-64 ;; *) fail "unknown arch $2"; return ;; esac
  info=$(objdump -p "$exe" 2>&1)
  grep -q "file format $format\$" <<<"$info" || fail "$exe is not $format"
  grep -Eq "^Subsystem\s+0*$3\s" <<<"$info" || fail "$exe is not of subsystem $3"
  local dll
  for dll in $(awk '/DLL Name:/ {print tolower($3)}' <<<"$info"); do
    grep -Eq "$system_dlls" <<<"$dll" || fail "$exe imports non-system DLL $dll"
  done
}

# Waits (bounded) until a path is gone: an uninstaller's folder goes once
# the original uninstaller has ended. False when it stays.
wait_gone() {  # unix path
  for _ in $(seq 50); do
    [ -e "$1" ] || return 0
    sleep 0.2
  done
  return 1
}

finish() {
  if [ "$e2e_failures" -ne 0 ]; then
    echo "$e2e_name: $e2e_failures failure(s)" >&2
    exit 1
  fi
  echo "$e2e_name: ok"
}

# Title of the launcher's main window, as a pattern for windows_named.
main_title='Pitchwright 1\.0 \.:: Quillfen ::\.'

# Ids of the visible windows whose title is exactly $1 (a regular expression).
windows_named() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null
}

# Waits (bounded) until n windows have title $1; prints their ids.
wait_windows() {  # title n
  local ids
  for _ in $(seq 150); do
    ids=$(windows_named "$1")
    [ "$(printf '%s\n' "$ids" | grep -c .)" -ge "$2" ] && { echo "$ids"; return 0; }
    sleep 0.2
  done
  return 1
}

# Waits (bounded) for a background process; returns its exit code, or 124
# when it is still running.
wait_exit() {  # pid
  for _ in $(seq 150); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return; }
    sleep 0.2
  done
  return 124
}

# Presses the OK button of a message box (no window manager: a click works
# where keys need focus).
# A window just shown may miss its first click under Wine without a window
# manager, so the click is repeated (bounded) until the box is gone.
click_ok() {  # window id
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  for _ in 1 2 3 4 5; do
    xdotool mousemove --window "$1" $((WIDTH / 2)) $((HEIGHT - 20)) click 1 2>/dev/null
    for _ in $(seq 10); do
      xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || return 0
      sleep 0.2
    done
  done
}

# A sample game tree in a fresh folder of its own; prints the folder.
# Callers end when it fails: nothing can be tested without it.
make_sample_game() {  # launcher_exe standin_exe
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/pwgame.XXXXXX")
  "$(dirname "${BASH_SOURCE[0]}")/../fixtures/make_sample_game.sh" "$dir/game" "$1" "$2" >/dev/null ||
    { echo "FAIL: the sample game tree could not be made" >&2; return 1; }
  echo "$dir/game"
}
