#!/usr/bin/env bash
# The game tree on a drive that refuses every write: a small tree, bind-
# mounted read-only and mapped as drive R:, for the ReadOnlyDrive tests of
# launcher_tests.exe. Runs inside a Wine session (wine-session.sh run).
# Mounting needs root; elsewhere the test is skipped (exit code 77).
set -u
tests_exe=$1
standin=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/pwro.XXXXXX")
src=$work/src
ro=$work/ro
drive=$WINEPREFIX/dosdevices/r:
cleanup() {
  rm -f "$drive"
  if mountpoint -q "$ro"; then umount "$ro"; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$src/PTWK/PW10" "$src/data/cmn" "$ro"
printf 'Zeta FC,77\r\nArsenal,1\r\nReal,243\r\n' >"$src/PTWK/teams.ini"
printf 'Wembley,5\r\nAnfield,3\r\n' >"$src/PTWK/stads.ini"
printf 'fat' >"$src/data/fifa.fat"
printf 'db' >"$src/data/cmn/fifa.db"
printf 'loc=1\r\n' >"$src/locale.ini"
printf 'KEEP=1\r\n' >"$src/user.ini"
cp "$standin" "$src/fifa10demo.exe"

if ! { mount --bind "$src" "$ro" && mount -o remount,ro,bind "$ro"; } 2>/dev/null; then
  echo "readonly_drive: no read-only bind mount possible here; skipped"
  exit 77
fi
[ -e "$drive" ] && { echo "readonly_drive: drive R: is taken" >&2; exit 1; }
ln -s "$ro" "$drive"
READONLY_GAME='R:\' wine "$tests_exe" --gtest_filter='ReadOnlyDrive.*'
