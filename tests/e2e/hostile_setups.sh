#!/usr/bin/env bash
# The installer started from a hostile folder: libraries planted beside it
# and in the current folder under the names of the libraries it loads, and
# programs planted beside it, in the current folder and in the installation
# folder under the names of the Windows programs it starts. One installer
# uses all of them (rich text, themes, common controls, a version check, a
# download, a type library through oleaut32 and one left to regtlib, a
# registry script, a component, an .msi, a screen saver), run through its
# wizard and unattended: nothing planted runs, and the Windows programs do
# their work. Runs inside a Wine session, with the local HTTP server of
# tests/harness/http_server.py (DOWNLOAD_ROOT, DOWNLOAD_SERVER) for the
# download.
# Usage: hostile_setups.sh PACKBUILD PACKSETUP_EXE DRIVER_EXE PLANTED_DLL PLANTED_EXE
#          DISPLAY_PANEL_CPL COMPONENT_DLL VERSIONED_EXE PROBE_MSI TYPE_LIBRARY SAMPLE_DIR
set -u
. "$(dirname "$0")/lib.sh"
packbuild=$1 stub=$2 driver=$3 planted_dll=$4 planted_exe=$5 panel=$6 component=$7
versioned=$8 probe_msi=$9 type_library=${10} sample=${11}
work=$(mktemp -d /tmp/hostile.XXXXXX)
drive_c="$WINEPREFIX/drive_c"
installer_dir="$work/Downloads"  # the installer's own folder
current_dir="$work/Elsewhere"    # the folder it is started from
target_win='C:\Hostile Target'
target_unix="$drive_c/Hostile Target"
system_unix="$drive_c/windows/system32"  # the session's prefix has the build's architecture
markers=("$drive_c/planted.txt" "$drive_c/system-tool.txt")
typelib_key='HKCR\TypeLib\{6B2D1E4A-3C5F-4E7A-9B1D-2A8F0C4E5D71}'
keys=('HKCU\Software\QxHostile' 'HKCU\Software\PackTest\SelfReg' "$typelib_key")

# Every library the installer loads. The known ones (oleaut32) Windows takes
# from its system folder whatever lies elsewhere; Wine prefers its own
# copies of all of them. Told to prefer files, as Windows does for the
# others, it finds a planted one wherever Windows would. Not so for the
# version library: Wine's own user32 imports it, so that told to prefer
# files, Wine loads a planted one into every program at its start (the
# static check makes sure that the installer does not import it).
libraries='uxtheme.dll riched20.dll riched32.dll version.dll wininet.dll oleaut32.dll comctl32.dll'
overrides='uxtheme,riched20,riched32,wininet,oleaut32,comctl32=n,b'
# Every program the installer starts (the registry editor lives in the
# Windows folder, the others in the system folder).
programs='msiexec.exe regsvr32.exe regedit.exe rundll32.exe regtlib.exe'

win_out() {
  timeout 60 wine "$@" >"$work/out" 2>/dev/null </dev/null
  local rc=$?
  tr -d '\r' <"$work/out"
  return $rc
}
# A text value ("" names the default one); when it is not `data`, says what
# the registry answered.
registered() {  # what key value data
  local out
  if [ -n "$3" ]; then out=$(win_out reg query "$2" /v "$3"); else out=$(win_out reg query "$2" /ve); fi
  [ "$(sed -n 's/^ \{4\}.* \{4\}REG_SZ \{4\}//p' <<<"$out")" = "$4" ] ||
    fail "$1: expected '$4', the registry says: $(tr '\n' ' ' <<<"$out")"
}
probe_installed() { ls "$drive_c"/Program\ Files*/QxEventProbe/probe.txt >/dev/null 2>&1; }

forget() {
  local key
  for key in "${keys[@]}"; do wine reg delete "$key" /f >/dev/null 2>&1; done
  [ -f "$target_unix/probe.msi" ] && probe_installed &&
    win_out msiexec /x "$target_win\\probe.msi" /qn >/dev/null
  rm -rf "$target_unix" "$installer_dir" "$current_dir"
  rm -f "${markers[@]}"
}
cleanup() {
  [ -n "${setup_pid:-}" ] && kill "$setup_pid" 2>/dev/null
  forget
  rm -f "${placed[@]}"
  rm -rf "$work"
}
placed=()
trap cleanup EXIT

# Wine lacks both regtlib and the display control panel: stand-ins in the
# system folder, for this test only, tell that the system folder's regtlib
# and the system's own rundll32 were started. (One left by a test that was
# stopped is ours too.)
place_stand_in() {  # file name
  local at="$system_unix/$2"
  [ -e "$at" ] && ! cmp -s "$1" "$at" && { fail "the prefix has a $2 of its own"; finish; }
  cp "$1" "$at" && placed+=("$at")
}
place_stand_in "$planted_exe" regtlib.exe
place_stand_in "$panel" desk.cpl

# The sample's wizard, one version, four pages; files that make the
# installer load and start everything above.
cp -r "$sample/files" "$work/"
"$sample/make_pictures.sh" "$work/pictures" >/dev/null || fail "pictures"
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QxHostile]\r\n"Imported"="yes"\r\n' \
  >"$work/settings.reg"
head -c 600 /dev/urandom >"$work/broken.tlb"  # no type library: left to regtlib
python3 - "$sample/manifest.json" "$work/manifest.json" "$DOWNLOAD_SERVER" "$component" \
  "$versioned" "$probe_msi" "$type_library" <<'PY' || fail "manifest"
import json, sys
source, out, server, component, versioned, msi, tlb = sys.argv[1:8]
m = json.load(open(source))
m["layout"]["data_file_prefix"] = "http://%s/ok/" % server
l = m["languages"][0]
l["pages"] = [3, 4, 5, 6]
l["flags"] = []
l["default_folder"] = "C:\\Hostile Target"
for key in ("ini_entries", "registry_entries", "file_edits"):
    l.pop(key, None)
registered = ["self_registering"]
l["files"] = [
    {"path": "readme.txt", "source": "files/readme.txt"},
    {"path": "versioned.exe", "source": versioned, "flags": ["version_check"]},
    {"path": "charts\\northern-sky.txt", "source": "files/northern-sky.txt", "flags": ["download"]},
    {"path": "settings.reg", "source": "settings.reg", "flags": registered,
     "registration": "registry_script"},
    {"path": "component.dll", "source": component, "flags": registered},
    {"path": "sky.tlb", "source": tlb, "flags": registered, "registration": "type_library"},
    {"path": "broken.tlb", "source": "broken.tlb", "flags": registered,
     "registration": "type_library"},
    {"path": "stars.scr", "source": "files/atlas.cfg", "flags": ["screen_saver"]},
    {"path": "probe.msi", "source": msi, "event": "after_files", "run_options": ["wait"],
     "parameters": "/qn"}]
messages = [""] * 36
messages[0] = "Hostile Setup"
messages[4] = "Checking..."
messages[5] = "Invalid folder."
messages[13] = "Stop installing?"
messages[15] = "Not completed."
l["strings"]["group7"] = messages
l["strings"]["group8"] = [None, None, None, "&Install"]
m["languages"] = [l]
json.dump(m, open(out, "w"))
PY
mkdir -p "$work/build"
"$packbuild" -q --stub "$stub" -o "$work/build/setup.exe" "$work/manifest.json" ||
  { fail "packbuild"; finish; }
bins=("$work"/build/*.bin)
[ -f "${bins[0]}" ] || { fail "no data file"; finish; }
cp "${bins[@]}" "$DOWNLOAD_ROOT/"

# A fresh installer folder and current folder, and an installation folder,
# with the libraries (beside the installer and in the current folder) or
# the programs (there and in the installation folder) planted.
plant() {  # libraries|programs
  mkdir -p "$installer_dir" "$current_dir" "$target_unix"
  cp "$work/build/setup.exe" "$installer_dir/"
  local name folder
  if [ "$1" = libraries ]; then
    for name in $libraries; do
      for folder in "$installer_dir" "$current_dir"; do cp "$planted_dll" "$folder/$name"; done
    done
  else
    for name in $programs; do
      for folder in "$installer_dir" "$current_dir" "$target_unix"; do
        cp "$planted_exe" "$folder/$name"
      done
    done
  fi
}

# Started from the current folder, with Wine told to prefer files for the
# libraries.
start_setup() {  # arguments
  (cd "$current_dir" && WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$overrides" \
    exec timeout 180 wine "$installer_dir/setup.exe" "$@" </dev/null >/dev/null 2>&1)
}
drv() {
  timeout 60 wine "$driver" "$@" >"$work/drv.out" 2>&1 </dev/null
  local rc=$?
  tr -d '\r' <"$work/drv.out"
  return $rc
}
step() {  # case, then a driver command; false (said) when it cannot be done
  local what=$1 out
  shift
  out=$(drv "$@") || { fail "$what: $* -> $out"; return 1; }
}
through_wizard() {  # case
  step "$1" wait-page "Destination folder" 30000 && step "$1" click 1 &&
    step "$1" wait-page "Ready to install" && step "$1" click 1 &&
    step "$1" wait-page "Lumen Atlas is ready" 60000 && step "$1" click 1 &&
    step "$1" wait-gone 30000
}

# What the installation must have done, through the system's own programs.
check_work() {  # case how
  local marker
  cmp -s "$sample/files/readme.txt" "$target_unix/readme.txt" || fail "$1: readme.txt not installed"
  cmp -s "$versioned" "$target_unix/versioned.exe" || fail "$1: the version-checked file not installed"
  cmp -s "$sample/files/northern-sky.txt" "$target_unix/charts/northern-sky.txt" ||
    fail "$1: the downloaded file not installed"
  registered "$1: the registry script (regedit)" 'HKCU\Software\QxHostile' Imported yes
  registered "$1: the component (regsvr32)" 'HKCU\Software\PackTest\SelfReg' Registered \
    "$target_win\\component.dll"
  registered "$1: the type library (oleaut32)" "$typelib_key\\2.1" "" "Lumen Atlas sky objects"
  marker=$(tr -d '\r' 2>/dev/null <"$drive_c/system-tool.txt")
  grep -qiF "regtlib.exe\" -q \"$target_win\\broken.tlb\"" <<<"$marker" ||
    fail "$1: the system folder's regtlib did not get broken.tlb"
  probe_installed || fail "$1: the .msi package (msiexec) installed nothing"
  # The screen saver goes to the display control panel once the wizard has
  # ended (not waited for).
  if [ "$2" = wizard ]; then
    for _ in $(seq 100); do
      grep -q InstallScreenSaver "$drive_c/system-tool.txt" 2>/dev/null && break
      sleep 0.2
    done
    expect_eq "InstallScreenSaver $target_win\\stars.scr" \
      "$(tr -d '\r' 2>/dev/null <"$drive_c/system-tool.txt" | grep InstallScreenSaver)" \
      "$1: the screen saver (rundll32)"
  fi
}

for case in "libraries unattended" "libraries wizard" "programs unattended" "programs wizard"; do
  read -r what how <<<"$case"
  plant "$what"
  if [ "$how" = unattended ]; then
    start_setup /Q /T "$target_win"
    expect_eq 0 $? "$case: exit code"
  else
    start_setup &
    setup_pid=$!
    if through_wizard "$case"; then
      wait_exit "$setup_pid"
      expect_eq 0 $? "$case: exit code"
    else
      kill "$setup_pid" 2>/dev/null
    fi
    setup_pid=
  fi
  check_work "$case" "$how"
  sleep 1  # anything planted that was started without being waited for has run by now
  [ -e "$drive_c/planted.txt" ] &&
    fail "$case: planted files ran: $(tr -d '\r' <"$drive_c/planted.txt" | tr '\n' ';')"
  forget
done

finish
