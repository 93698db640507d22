#!/usr/bin/env bash
# The sample installer's manifest (examples/sample) builds with its drawn
# pictures, and the package holds what its wizard needs: both languages,
# a page record for every page of the sequence, both pictures, packbuild's
# own uninstaller (beside the stub) and the uninstall key lists.
# Usage: sample_builds.sh PACKBUILD SAMPLE_DIR PROGRAM_DIR (make_programs.sh's output)
set -uo pipefail
packbuild=$1 sample=$2 programs=$3
work=$(mktemp -d /tmp/pbsample.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp -r "$sample/manifest.json" "$sample/files" "$work/" || fail "no manifest"
"$sample/make_pictures.sh" "$work/pictures" || fail "make_pictures.sh"
cp "$programs/program32.exe" "$work/stub.exe"
cp "$programs/another32.exe" "$work/packunsetup.exe"
"$packbuild" --stub "$work/stub.exe" -o "$work/setup.exe" "$work/manifest.json" || fail "packbuild"
"$packbuild" --list "$work/setup.exe" >"$work/list.txt" || fail "packbuild --list"
for want in 'layout 600x440, button bar 48 px, 3 controls' \
            'page 0: 4 controls, flags 0x0, side panel 164 px, picture 1' \
            'page 6: 6 controls, flags 0x0, side panel 164 px, picture 1' \
            'page 1: 1 control, flags 0xB00, banner 58 px, picture 2, 2 controls' \
            'page 2: 4 controls' 'page 3: 10 controls' 'page 4: 4 controls' 'page 5: 6 controls' \
            'page 10: 4 controls' \
            'picture 1 at 12: 164x392, 24 bits' 'picture 2 at [0-9]*: 52x52, 8 bits' \
            'language 0: version "English", product "Lumen Atlas"' \
            'language 1: version "Deutsch", product "Lumen Atlas"' \
            'block  5178 file list' 'block  5183 file prefix' \
            'block  5189 uninstall keys .*: [1-9][0-9]* keys\?$'; do
  grep -q "$want" "$work/list.txt" || fail "--list lacks \"$want\":
$(cat "$work/list.txt")"
done
echo "sample_builds: ok"
