#!/usr/bin/env bash
# packsetup.exe loads the packages that packbuild makes: with /A it loads the
# package first and ends with 0 when the layout's installed key exists. A
# data area cut short makes the load fail (-1). Runs inside a Wine session.
set -u
. "$(dirname "$0")/../e2e/lib.sh"
packbuild=$1 stub=$2
[ -x "$packbuild" ] || { echo "FAIL: $packbuild missing (scripts/build.sh builds it)" >&2; exit 1; }
work=$(mktemp -d /tmp/pbload.XXXXXX)
trap 'rm -rf "$work"; wine reg delete "HKCU\Software\PackbuildLoadTest" /f >/dev/null 2>&1' EXIT
disk_size=$(($(stat -c %s "$stub") + 20000))
head -c $((disk_size * 2)) /dev/urandom >"$work/payload.bin"
# Message (7, 31) emptied: a failed load then ends without a message box.
cat >"$work/manifest.json" <<JSON
{
  "storage": "bzip2",
  "layout": {"installed_key": {"root": "HKCU", "key": "Software\\\\PackbuildLoadTest"}},
  "languages": [{"version_name": "English", "strings": {"group7": [$(printf 'null,%.0s' $(seq 31)) ""]}},
                {"version_name": "Deutsch", "storage": "zlib"}],
  "data": {"payload": "payload.bin", "disk_size": $disk_size}
}
JSON
"$packbuild" --stub "$stub" -o "$work/setup.exe" "$work/manifest.json" || fail "packbuild"
[ -f "$work/setup.D02" ] || fail "no disk files"

wine reg add 'HKCU\Software\PackbuildLoadTest' /f >/dev/null 2>&1
run_exe 60 "$work/setup.exe" /A
expect_eq 0 $? "setup.exe /A with the installed key present"

# The other run modes on packages packbuild made.
small_manifest() {  # extra manifest members
  cat <<JSON
{
  "languages": [{"version_name": "English", "strings": {"group7": [$(printf 'null,%.0s' $(seq 31)) ""]}},
                {"version_name": "Deutsch"}]$1
}
JSON
}
small_manifest ', "data": {"payload": "payload.bin"}' >"$work/small.json"
small_manifest '' >"$work/nodata.json"
# Uninstall mode: complete whatever the data area says.
small_manifest ', "uninstall_mode": {"forced_page": 6, "language": 1}, "data": {"payload": "payload.bin"}' >"$work/uninstall.json"
mkdir -p "$work/with blank"
"$packbuild" --stub "$stub" -o "$work/with blank/small.exe" "$work/small.json" || fail "packbuild small"
"$packbuild" --stub "$stub" -o "$work/restart.exe" "$work/nodata.json" || fail "packbuild restart copy"
"$packbuild" --stub "$stub" -o "$work/uninstall.exe" "$work/uninstall.json" || fail "packbuild uninstall"
head -c $(($(stat -c %s "$work/uninstall.exe") - 100)) "$work/uninstall.exe" >"$work/uninstall_cut.exe"
cp "$stub" "$work/bare.exe"
win_small=$(winepath -w "$work/with blank/small.exe" 2>/dev/null)
while read -r want exe args; do
  run_exe 60 "$work/$exe" $args
  expect_eq "$want" $? "$exe $args"
done <<RUNS
0 restart.exe /B2
0 restart.exe /H
0 uninstall_cut.exe /H
255 bare.exe
RUNS
run_exe 60 "$work/with blank/small.exe"
expect_eq 0 $? "installer mode"
run_exe 60 "$work/with blank/small.exe" /B1
expect_eq 255 $? "after-restart mode on an installer that still holds its data"
run_exe 60 "$work/bare.exe" /S "$win_small" /DEL /H
expect_eq 0 $? "relaunch copy reading the package named with /S"

# One byte short of the data area it announces.
head -c $(($(stat -c %s "$work/setup.exe") - 1)) "$work/setup.exe" >"$work/cut.exe"
run_exe 60 "$work/cut.exe" /A
expect_eq 255 $? "setup.exe /A with its data area cut short"
finish
