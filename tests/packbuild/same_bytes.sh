#!/usr/bin/env bash
# packbuild.exe under Wine makes the same installer and disk files, byte for
# byte, as the native packbuild, a -D definition beyond ASCII included; it
# says what it wrote; its errors name the manifest and the field and leave
# no output. Runs inside a Wine session (tests/harness/wine-session.sh run).
set -uo pipefail
exe=$1 native=$2 stub=$3 pictures=$4
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[ -x "$native" ] || { echo "FAIL: $native missing (scripts/build.sh builds it)" >&2; exit 1; }
work=$(mktemp -d /tmp/pbsame.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$pictures/rgb24.bmp" "$pictures/palette.bmp" "$work/"
# Disks a little larger than the stub, and data for at least three of them.
disk_size=$(($(stat -c %s "$stub") + 40000))
head -c $((disk_size * 3)) /dev/urandom >"$work/payload.bin"
printf 'MZ uninstaller' >"$work/uninst.bin"
# Two versions of a file, the second stored as a patch against the first
# (small enough for the base and its patch to share a disk).
head -c 40000 /dev/urandom >"$work/v1.bin"
{ head -c 16000 "$work/v1.bin"; printf 'inserted'; tail -c 20000 "$work/v1.bin"; head -c 3000 "$work/v1.bin"; } >"$work/v2.bin"
cat >"$work/manifest.json" <<'JSON'
{
  "storage": "bzip2",
  "layout": {"flags": ["full_screen"], "client_width": 500, "client_height": 360,
             "installed_key": {"root": "HKCU", "key": "Software\\Maker\\Game"}, "storage": "zlib",
             "pictures": ["palette.bmp", {"name": "wide", "file": "rgb24.bmp"}],
             "button_bar_controls": [{"kind": "button", "id": 1, "rect": [400, 10, 480, 33]}],
             "pages": [{"page": 0, "side_panel": {"width": 120, "picture": "wide"},
                        "controls": [{"kind": "richtext", "id": 1000, "rect": [10, 10, "fill", 40]}]},
                       {"page": 3, "like": 0}, {"page": 4, "like": 0}, {"page": 5, "like": 0},
                       {"page": 6, "like": 0, "banner": {"height": 50, "picture": 1}}]},
  "backgrounds": [{"width": 800, "height": 600, "picture": "rgb24.bmp"},
                  {"width": 1024, "height": 768, "picture": "palette.bmp", "storage": "plain"}],
  "background_title": "Game Setup \u00e9",
  "title_style": {"text_colour": "#FFFFFF", "font": {"height": -20, "face": "Arial"}},
  "file_prefix": {"file": "uninst.bin"},
  "blocks": [{"tag": 6000, "hex": ""}, {"tag": 6001, "flags": 8, "hex": "CAFE"}],
  "languages": [
    {"product_name": "Game ${EDITION}", "version_name": "English", "pages": [0, 3, 4, 5, 6],
     "strings": {"group0": ["Welcome"]}, "blocks": [{"tag": 5178, "hex": "00000000"}]},
    {"product_name": "Spiel", "version_name": "Deutsch", "storage": "zlib",
     "files": [{"path": "v.bin", "source": "v1.bin"},
               {"path": "v.bin", "source": "v2.bin", "patch_base": 0}]}
  ],
  "data": {"payload": "payload.bin", "disk_size": DISK_SIZE}
}
JSON
sed -i "s/DISK_SIZE/$disk_size/" "$work/manifest.json"
mkdir -p "$work/native" "$work/wine"
# The native builder gets the definition written out, packbuild.exe gets -D.
edition='Édition café'
sed "s/\${EDITION}/$edition/" "$work/manifest.json" >"$work/native.json"
"$native" --stub "$stub" -o "$work/native/setup.exe" "$work/native.json" >/dev/null ||
  fail "native packbuild"
# Wine reads the command line in the locale's encoding.
LC_ALL=C.UTF-8 wine "$exe" --stub "$stub" -D "EDITION=$edition" -o "$work/wine/setup.exe" \
  "$work/manifest.json" </dev/null >"$work/wine.log" 2>&1 || fail "packbuild.exe: $(cat "$work/wine.log")"

files=$(cd "$work/native" && ls)
[ "$files" = "$(cd "$work/wine" && ls)" ] || fail "different files: $files / $(cd "$work/wine" && ls)"
case "$files" in *setup.D0[1-9]*) ;; *) fail "no disk files made: $files" ;; esac
for f in $files; do
  cmp -s "$work/native/$f" "$work/wine/$f" || fail "$f differs between packbuild and packbuild.exe"
done

for said in "wrote $work/wine/setup.exe ($(stat -c %s "$work/wine/setup.exe") bytes)" \
            "wrote $work/wine/setup.D01 ($(stat -c %s "$work/wine/setup.D01") bytes, disk 1)" \
            "language 0: version \"English\", product \"Game $edition\", no files" \
            'language 1: version "Deutsch", product "Spiel", 2 files, 79008 bytes packed to '; do
  grep -qF "$said" "$work/wine.log" || fail "packbuild.exe does not say \"$said\": $(cat "$work/wine.log")"
done

wine "$exe" --list "$work/wine/setup.exe" </dev/null >"$work/list.log" 2>&1 || fail "packbuild.exe --list"
grep -q 'language 1: version "Deutsch"' "$work/list.log" || fail "--list: $(cat "$work/list.log")"
grep -q '^      file 1 v.bin: 39008 bytes, patch of file 0, [0-9]* stored' "$work/list.log" ||
  fail "--list shows no files: $(cat "$work/list.log")"
grep -q 'setup.D03' "$work/list.log" || fail "--list shows no disk files: $(cat "$work/list.log")"
grep -q 'page 6: 1 control, flags 0x0, side panel 120 px, picture 2, banner 50 px, picture 1' "$work/list.log" ||
  fail "--list shows no page records: $(cat "$work/list.log")"

# A manifest error: the field is named, nothing is written.
printf '{"languages": [{}, {"strings": {"group7": [null, null, null, 4]}}]}' >"$work/bad.json"
mkdir -p "$work/bad"
if wine "$exe" --stub "$stub" -o "$work/bad/setup.exe" "$work/bad.json" </dev/null >"$work/bad.log" 2>&1; then
  fail "packbuild.exe accepted a bad manifest"
fi
grep -q "^$work/bad.json: languages\[1\].strings.group7\[3\]: expected a string" "$work/bad.log" ||
  fail "error text: $(cat "$work/bad.log")"
[ -z "$(ls "$work/bad")" ] || fail "a failed build left $(ls "$work/bad")"

[ "$failures" -eq 0 ] || exit 1
echo "same_bytes: ok"
