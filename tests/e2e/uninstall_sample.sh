#!/usr/bin/env bash
# Installs the sample (with a shared, self-registering component added) and
# removes it again with the uninstaller it carries: silently, then through
# the uninstaller's windows (a declined confirmation first, which changes
# nothing). After each removal the prefix's files (with their contents) and
# its registry are what they were before the installation, apart from what
# Wine changes by itself. Runs inside a Wine session.
# Usage: uninstall_sample.sh PACKBUILD PACKSETUP_EXE DRIVER_EXE COMPONENT_DLL SAMPLE_DIR
set -u
. "$(dirname "$0")/lib.sh"
packbuild=$1 stub=$2 driver=$3 component=$4 sample=$5
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/uninstallsample.XXXXXX)
target_win='C:\Lumen Uninstall Test'
target_unix="$WINEPREFIX/drive_c/Lumen Uninstall Test"
data_unix="$WINEPREFIX/drive_c/Lumen Atlas Data"
title='Lumen Atlas Uninstall'
entry_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumen Atlas'
trap 'rm -rf "$work" "$target_unix" "$data_unix"' EXIT

win_out() {
  timeout 60 wine "$@" >"$work/out" 2>/dev/null </dev/null
  local rc=$?
  tr -d '\r' <"$work/out"
  return $rc
}

# The installer, with a component in the system folder that counts its
# users and registers itself; its data files where the package expects them.
cp -r "$sample/manifest.json" "$sample/files" "$work/"
"$sample/make_pictures.sh" "$work/pictures" >/dev/null || fail "pictures"
python3 - "$work/manifest.json" "$component" <<'PY' || fail "manifest"
import json, sys
m = json.load(open(sys.argv[1]))
m["languages"][0]["files"].append({"path": "skyglobe.dll", "type": "shared", "source": sys.argv[2],
                                   "flags": ["shared", "self_registering"]})
json.dump(m, open(sys.argv[1], "w"))
PY
"$packbuild" --stub "$stub" -o "$work/setup.exe" "$work/manifest.json" >/dev/null ||
  { fail "packbuild"; finish; }
mkdir -p "$data_unix" && cp "$work"/*.bin "$data_unix/"
# The component's key lives below this one, which other tests share.
wine reg add 'HKCU\Software\PackTest' /f >/dev/null 2>&1
# Earlier installations of the sample in this prefix are forgotten (their
# keys are the product's, which the removal takes); the Quick Launch folder
# is there, as on Windows.
wine reg delete 'HKCU\Software\Quillfeather' /f >/dev/null 2>&1
wine reg delete 'HKLM\Software\Quillfeather' /f >/dev/null 2>&1
for roaming in "$WINEPREFIX"/drive_c/users/*/AppData/Roaming; do
  mkdir -p "$roaming/Microsoft/Internet Explorer/Quick Launch"
done

# Pending renames of earlier tests are done now, not during our comparison.
restart_windows() { timeout 60 wine wineboot -r >/dev/null 2>&1; }

snapshot() {  # name
  python3 "$here/prefix_snapshot.py" files "$WINEPREFIX/drive_c" "$work/$1.files"
  local root
  for root in HKLM HKCU; do
    timeout 60 wine reg export "$root" "$(winepath -w "$work/$1.$root.reg" 2>/dev/null)" /y \
      >/dev/null 2>&1
    python3 "$here/prefix_snapshot.py" registry "$work/$1.$root.reg" "$work/$1.$root"
  done
}

# What Wine changes by itself between two snapshots: its device, hardware
# and session keys (renewed at each start), its own settings, and the values it
# gives the Linux system's fonts (Z: paths), which an installed font of the
# same name replaces.
wine_noise='(\\System\\CurrentControlSet\\|HKEY_LOCAL_MACHINE\\Hardware\\|HKEY_CURRENT_USER\\Console|\\Software\\Wine\\|\\Fonts \| "[^"]*"="Z:)'

compare_with_before() {  # when
  snapshot after
  local part changes
  for part in files HKLM HKCU; do
    changes=$(diff "$work/before.$part" "$work/after.$part" | grep '^[<>]' | grep -Ev "$wine_noise")
    [ -z "$changes" ] || fail "$1: $part differ from before the installation:
$(head -40 <<<"$changes")"
  done
}

install() {
  timeout 120 wine "$work/setup.exe" /Q /T "$target_win" </dev/null >/dev/null 2>&1
  expect_eq 0 $? "exit code of the installation"
  # What the removal must undo is really there.
  [ -f "$target_unix/uninstall.exe" ] || fail "no uninstaller installed"
  [ -f "$WINEPREFIX/drive_c/windows/system32/skyglobe.dll" ] || fail "no component installed"
  win_out reg query 'HKCU\Software\PackTest\SelfReg' >/dev/null || fail "component not registered"
  expect_eq "$target_win\\uninstall.exe" \
    "$(win_out reg query "$entry_key" /v UninstallString | sed -n 's/^ *UninstallString *REG_SZ *//p')" \
    "UninstallString"
}

# The folder goes once the original uninstaller has ended.
wait_removed() {
  for _ in $(seq 50); do
    [ -e "$target_unix" ] || return 0
    sleep 0.2
  done
  fail "installation folder still there: $(ls -A "$target_unix" 2>&1 | tr '\n' ' ')"
}

restart_windows
snapshot before

# 1. Silently.
install
timeout 120 wine "$target_win\\uninstall.exe" /S </dev/null >/dev/null 2>&1
expect_eq 0 $? "exit code of the silent removal"
wait_removed
restart_windows
compare_with_before "silent removal"

# 2. Through the windows: No keeps everything, Yes removes it.
install
timeout 120 wine "$target_win\\uninstall.exe" </dev/null >/dev/null 2>&1 &
pid=$!
question=$(win_out "$driver" box "$title" 20000)
grep -q "Do you want to remove Lumen Atlas and all of its components" <<<"$question" ||
  fail "confirmation: $question"
win_out "$driver" box-answer "$title" 7 >/dev/null || fail "answer No"
wait_exit "$pid"
expect_eq 1 $? "exit code after No"
[ -f "$target_unix/readme.txt" ] && [ -f "$target_unix/uninstall.exe" ] || fail "No removed files"
win_out reg query "$entry_key" >/dev/null || fail "No removed the uninstall entry"

timeout 120 wine "$target_win\\uninstall.exe" </dev/null >/dev/null 2>&1 &
pid=$!
win_out "$driver" box "$title" 20000 >/dev/null || fail "no confirmation"
win_out "$driver" box-answer "$title" 6 >/dev/null || fail "answer Yes"
result=$(win_out "$driver" box "$title" 30000)
expect_eq "Lumen Atlas was removed from your computer." "$result" "result message"
win_out "$driver" box-answer "$title" 1 >/dev/null || fail "answer OK"
wait_exit "$pid"
expect_eq 0 $? "exit code of the removal through its windows"
wait_removed
restart_windows
compare_with_before "removal through the windows"

finish
