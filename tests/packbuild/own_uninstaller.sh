#!/usr/bin/env bash
# packbuild on the command line with its own uninstaller: taken from
# beside the stub, or from --uninstaller; a missing one is named with the
# option; the keys left out of the uninstall key list are noted on stderr,
# and --list shows the list.
# Usage: own_uninstaller.sh PACKBUILD PROGRAM_DIR (make_programs.sh's output)
set -uo pipefail
packbuild=$1 programs=$2
work=$(mktemp -d /tmp/pbown.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$work/stub" "$work/tools"
cp "$programs/program32.exe" "$work/stub/packsetup.exe"
cp "$programs/another32.exe" "$work/tools/uninstaller.exe"
cat >"$work/manifest.json" <<'JSON'
{"stub": "stub/packsetup.exe", "output": "setup.exe",
 "languages": [{"flags": ["write_uninstall_entry"], "product_name": "Lumen Atlas",
   "files": [{"path": "uninst.exe", "uninstaller": true}],
   "registry_entries": [{"root": "HKCU", "key": "Software\\Maker\\Lumen", "name": "a"},
                        {"root": "HKCR", "key": ".lum", "data": "Lumen.Map"}]}]}
JSON

if "$packbuild" "$work/manifest.json" 2>"$work/missing.log"; then
  fail "built without an uninstaller"
fi
grep -q "^packbuild: $work/stub/packunsetup.exe: .*--uninstaller" "$work/missing.log" ||
  fail "missing uninstaller: $(cat "$work/missing.log")"
[ ! -e "$work/setup.exe" ] || fail "a failed build left setup.exe"

"$packbuild" --uninstaller "$work/tools/uninstaller.exe" "$work/manifest.json" 2>"$work/notes.log" ||
  fail "--uninstaller: $(cat "$work/notes.log")"
want="$work/manifest.json: languages[0].registry_entries[1]: HKCR\\.lum is kept at uninstall"
grep -qF "$want" "$work/notes.log" || fail "no note: $(cat "$work/notes.log")"
[ "$(wc -l <"$work/notes.log")" -eq 1 ] || fail "notes: $(cat "$work/notes.log")"
"$packbuild" --list "$work/setup.exe" >"$work/list.txt" || fail "--list"
for line in 'block  5183 file prefix' 'uninstall keys .*: 2 keys$' \
            '^      HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumen Atlas$' \
            '^      HKCU\\Software\\Maker\\Lumen$'; do
  grep -q "$line" "$work/list.txt" || fail "--list lacks $line: $(cat "$work/list.txt")"
done
mv "$work/setup.exe" "$work/with-option.exe"

# Beside the stub: another program, so another installer.
cp "$programs/program32.exe" "$work/stub/packunsetup.exe"
"$packbuild" "$work/manifest.json" 2>"$work/beside.log" || fail "beside the stub: $(cat "$work/beside.log")"
! cmp -s "$work/setup.exe" "$work/with-option.exe" || fail "the option's uninstaller was not taken"

[ "$failures" -eq 0 ] || exit 1
echo "own_uninstaller: ok"
