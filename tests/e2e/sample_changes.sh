#!/usr/bin/env bash
# Installs the sample installer unattended (/Q /T) and checks what it
# changed on the machine: shortcuts read back through the shell, registry
# values, the INI file, the edited file, the font and its registry value,
# and the shortcuts listed in the uninstall data. With SHOW set it also
# prints what was installed. Runs inside a Wine session.
# Usage: sample_changes.sh PACKBUILD PACKSETUP_EXE LINK_READER_EXE SAMPLE_DIR
set -u
. "$(dirname "$0")/lib.sh"
packbuild=$1 stub=$2 reader=$3 sample=$4
work=$(mktemp -d /tmp/samplechanges.XXXXXX)
target_win='C:\Lumen Changes Test'
target_unix="$WINEPREFIX/drive_c/Lumen Changes Test"
app_key='HKCU\Software\Quillfeather\Lumen Atlas'
shared_key='HKLM\Software\Quillfeather\Shared'
entry_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumen Atlas'
fonts_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
font_value='DejaVu Sans Mono (TrueType)'
font_file=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf

# Output of a Windows program, through a file (wineserver keeps pipes open).
win_out() {
  timeout 30 wine "$@" >"$work/out" 2>/dev/null </dev/null
  local rc=$?
  tr -d '\r' <"$work/out"
  return $rc
}
# "TYPE DATA" of a registry value, empty when it is missing.
reg_value() {  # key name
  win_out reg query "$1" /v "$2" | sed -n "s/^ *$2 \{1,\}\(REG_[A-Z_]*\) *\(.*\)\$/\1 \2/p"
}
# A key of an INI file on the Unix side (sections and keys as written).
ini_value() {  # file section key
  tr -d '\r' <"$1" | awk -v s="[$2]" -v k="$3" \
    '/^\[/ { in_s = ($0 == s); next } in_s && index($0, k "=") == 1 { print substr($0, length(k) + 2) }'
}

# Shell folders: programs (2), desktop (16), application data (26).
mapfile -t folders < <(win_out "$reader" --folder 2 16 26)
programs_win=${folders[0]:-} desktop_win=${folders[1]:-} appdata_win=${folders[2]:-}
[ -n "$programs_win" ] && [ -n "$desktop_win" ] && [ -n "$appdata_win" ] ||
  { fail "shell folders: ${folders[*]}"; finish; }
menu_win="$programs_win\\Lumen Atlas"
quick_win="$appdata_win\\Microsoft\\Internet Explorer\\Quick Launch"
links_win=("$menu_win\\Release Notes.lnk" "$menu_win\\Star Catalogue.lnk"
  "$quick_win\\Star Catalogue.lnk" "$desktop_win\\Lumen Atlas Star Catalogue.lnk")
fonts_unix="$WINEPREFIX/drive_c/windows/Fonts"

forget_sample() {
  wine reg delete "$app_key" /f >/dev/null 2>&1
  wine reg delete "$shared_key" /f >/dev/null 2>&1
  wine reg delete "$entry_key" /f >/dev/null 2>&1
  wine reg delete "$fonts_key" /v "$font_value" /f >/dev/null 2>&1
  local link
  for link in "${links_win[@]}"; do rm -f "$(winepath -u "$link" 2>/dev/null)"; done
  rmdir "$(winepath -u "$menu_win" 2>/dev/null)" 2>/dev/null
  rm -f "$fonts_unix/DejaVuSansMono.ttf"
  rm -rf "$target_unix"
}
cleanup() {
  forget_sample
  rm -rf "$work"
}
trap cleanup EXIT
forget_sample

cp -r "$sample/manifest.json" "$sample/files" "$work/"
"$sample/make_pictures.sh" "$work/pictures" >/dev/null || fail "pictures"
# The separate data files come from a web server, as from the product's
# site: the package's prefix points at a local server that lives as long
# as the installation.
python3 - "$work/manifest.json" <<'PY' || { fail "manifest"; finish; }
import json, sys
m = json.load(open(sys.argv[1]))
m["layout"]["data_file_prefix"] = "http://@SERVER@/ok/"
json.dump(m, open(sys.argv[1], "w"))
PY
cat >"$work/install.sh" <<'SH'
set -e
packbuild=$1 stub=$2 work=$3 target=$4
sed -i "s/@SERVER@/$DOWNLOAD_SERVER/" "$work/manifest.json"
"$packbuild" --stub "$stub" -o "$work/setup.exe" "$work/manifest.json" >/dev/null
cp "$work"/*.bin "$DOWNLOAD_ROOT/"
timeout 120 wine "$work/setup.exe" /Q /T "$target" </dev/null >/dev/null 2>&1
SH

# Choices the user made before: the installation keeps them.
mkdir -p "$target_unix"
printf '[Place]\r\nObserver=Paris\r\n' >"$target_unix/atlas.ini"
wine reg add "$app_key\\Settings" /v Observer /d Paris /f >/dev/null 2>&1

python3 "$(dirname "$0")/../harness/http_server.py" -- \
  bash "$work/install.sh" "$packbuild" "$stub" "$work" "$target_win"
expect_eq 0 $? "exit code of the unattended installation"

# Built from the catalogue by a patch, fetched over HTTP, and the program
# run after the files, which left its note and was deleted.
cmp -s "$sample/files/names-de.txt" "$target_unix/names/de.txt" || fail "names\\de.txt not rebuilt"
cmp -s "$sample/files/northern-sky.txt" "$target_unix/charts/northern-sky.txt" ||
  fail "charts\\northern-sky.txt not downloaded"
expect_eq "Lumen Atlas 2.1 is ready." "$(tr -d '\r' <"$target_unix/first-run.log" 2>/dev/null)" \
  "note of the program run after the files"
[ -e "$target_unix/first-run.cmd" ] && fail "first-run.cmd not deleted after its run"
ls -d "$WINEPREFIX"/drive_c/users/*/Temp/qxztmp* 2>/dev/null && fail "download folder left behind"

# Files as packed; /Q installs the first version, English.
for f in readme.txt constellations.txt; do
  cmp -s "$sample/files/$f" "$target_unix/$f" || fail "$f not installed as packed"
done
[ -e "$target_unix/liesmich.txt" ] && fail "the German version was installed"

# The file edit: the catalogue path written after "catalogue=", then a new
# line appended.
want_cfg="$work/atlas.cfg"
{ cat "$sample/files/atlas.cfg"; printf '%s\r\ninstalled=2.1' "$target_win\\constellations.txt"; } \
  >"$want_cfg"
cmp -s "$want_cfg" "$target_unix/atlas.cfg" ||
  fail "atlas.cfg: $(od -c "$target_unix/atlas.cfg" | tail -4)"

# INI entries; the observer chosen before stays.
ini="$target_unix/atlas.ini"
expect_eq English "$(ini_value "$ini" Display Language)" "atlas.ini [Display] Language"
expect_eq "DejaVu Sans Mono" "$(ini_value "$ini" Display Font)" "atlas.ini [Display] Font"
expect_eq "$target_win\\constellations.txt" "$(ini_value "$ini" Catalogue Path)" \
  "atlas.ini [Catalogue] Path"
expect_eq Paris "$(ini_value "$ini" Place Observer)" "atlas.ini [Place] Observer (kept)"

# Registry entries: text, number, binary, written only when absent.
expect_eq "REG_SZ $target_win" "$(reg_value "$app_key" InstallDir)" "InstallDir"
expect_eq "REG_SZ 2.1" "$(reg_value "$app_key" Version)" "Version"
expect_eq "REG_DWORD 0x409" "$(reg_value "$app_key" Language)" "Language"
expect_eq "REG_BINARY 0B1D3A" "$(reg_value "$app_key\\Settings" SkyColour)" "SkyColour"
expect_eq "REG_SZ Paris" "$(reg_value "$app_key\\Settings" Observer)" "Observer (kept)"
expect_eq "REG_SZ metric" "$(reg_value "$app_key\\Settings" Units)" "Units"
expect_eq "REG_SZ $target_win\\constellations.txt" "$(reg_value "$shared_key" Catalogue)" \
  "HKLM Catalogue"
# The x86-64 installer writes the native view of 64-bit Windows, never the
# 32-bit programs' one.
if [ "${WINEARCH:-}" = win64 ]; then
  expect_eq "" "$(reg_value 'HKLM\Software\Wow6432Node\Quillfeather\Shared' Catalogue)" \
    "HKLM Catalogue in the 32-bit view"
fi

# Shortcuts as the shell reads them: target, arguments, working folder,
# icon, icon index, show command (1 normal, 3 maximised, 7 minimised).
catalogue="$target_win\\constellations.txt"
want_links="$target_win\\readme.txt||$target_win||0|1
$catalogue||$target_win||0|3
$catalogue||$target_win||0|3
$catalogue||$target_win||0|7"
expect_eq "$want_links" "$(win_out "$reader" "${links_win[@]}")" "shortcuts"

# The font in the fonts folder and in the font list.
cmp -s "$font_file" "$fonts_unix/DejaVuSansMono.ttf" || fail "font not installed as packed"
expect_eq "REG_SZ DejaVuSansMono.ttf" "$(reg_value "$fonts_key" "$font_value")" "font list value"

# The uninstall data after the installed uninstaller's own bytes (the
# builder's uninstaller, from beside the stub): files, shortcuts, the keys
# to remove, end marker.
listed=$(python3 - "$target_unix/uninstall.exe" "$(dirname "$stub")/packunsetup.exe" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
head = open(sys.argv[2], "rb").read()
if not data.startswith(head):
    print("not the builder's uninstaller")
at = len(head)
def text(at):
    n, = struct.unpack_from("<H", data, at)
    return data[at + 2:at + 2 + n].decode("cp1252"), at + 2 + n
while at + 8 <= len(data):
    tag, flags, size = struct.unpack_from("<HHI", data, at)
    body = at + 8
    if tag == 0x1235:
        count, = struct.unpack_from("<I", data, body)
        p = body + 4
        for _ in range(count):
            folder, p = text(p)
            name, p = text(p)
            print("file %s|%s|%d" % (folder, name, data[p]))
            p += 1
    elif tag == 0x1236:
        count, = struct.unpack_from("<I", data, body)
        p = body + 4
        for _ in range(count):
            level = data[p]
            folder, p = text(p + 1)
            alternative, p = text(p)
            name, p = text(p)
            print("link %d|%s|%s|%s" % (level, folder, alternative, name))
    elif tag == 0x1237:
        count, = struct.unpack_from("<I", data, body)
        p = body + 4
        for _ in range(count):
            root, = struct.unpack_from("<I", data, p)
            key, p = text(p + 4)
            print("key %x|%s" % (root, key))
    elif tag == 0x7F7F:
        print("end %d %d %d" % (flags, size, len(data) - body))
    else:
        print("block %d" % tag)
    at = body + size
PY
)
want_listed="file .|readme.txt|0
file .|constellations.txt|0
file .\\names|de.txt|0
file .|atlas.cfg|0
file C:\\windows\\Fonts|DejaVuSansMono.ttf|2
file .\\charts|northern-sky.txt|0
file .|first-run.cmd|0
file .|first-run.log|0
file .|atlas.ini|0
link 0|$menu_win||Release Notes.lnk
link 0|$menu_win||Star Catalogue.lnk
link 0|$quick_win||Star Catalogue.lnk
link 0|$desktop_win||Lumen Atlas Star Catalogue.lnk
key 80000001|Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumen Atlas
key 80000001|Software\\Quillfeather\\Lumen Atlas
key 80000002|Software\\Quillfeather\\Shared
end 2 0 0"
expect_eq "$want_listed" "$listed" "uninstall data"
# Windows lists the installation with its uninstaller.
expect_eq "REG_SZ $target_win\\uninstall.exe" \
  "$(reg_value "$entry_key" UninstallString)" \
  "UninstallString of the uninstall entry"

if [ -n "${SHOW:-}" ]; then
  echo "The sample installer ($target_win) made these changes:"
  echo "  shortcuts:"
  for link in "${links_win[@]}"; do echo "    $link"; done
  echo "  registry:"
  for key in "$app_key" "$shared_key"; do
    win_out reg query "$key" /s | grep -v '^$' | sed 's/^ */    /'
  done
  echo "  $target_win\\atlas.ini:"
  tr -d '\r' <"$ini" | sed 's/^/    /'
  echo "  $target_win\\atlas.cfg (edited):"
  tr -d '\r' <"$target_unix/atlas.cfg" | sed 's/^/    /'
  echo
  echo "  font: C:\\windows\\Fonts\\DejaVuSansMono.ttf, \"$font_value\" in the font list"
fi
finish
