#!/usr/bin/env bash
# Administrator rights. The installer and the uninstaller are started with
# the limited half of the token, as an administrator's programs start under
# user account control. A package for the machine has the installer start
# itself again for the rights, with its command line, and hand back that
# run's exit code; a package for the current user installs with the rights
# it was started with, and so does any package started with the rights
# already. An installed program reports what it inherited. The uninstaller
# of either removes its installation from a limited start.
# Wine starts a "runas" program with the token of the one that asks, so the
# run started again is limited too here: it must carry on as it is rather
# than start yet another run (as on Windows with user account control off).
# Runs inside a Wine session.
# Usage: administrator_rights.sh PACKBUILD PACKSETUP_EXE LIMITED_RUN_EXE RIGHTS_PROBE_EXE
set -u
. "$(dirname "$0")/lib.sh"
packbuild=$1 stub=$2 limited=$3 probe=$4
drive_c="$WINEPREFIX/drive_c"
# Inside the prefix: the limited run is given Windows paths.
work=$(mktemp -d "$drive_c/rights.XXXXXX")
work_win="C:\\$(basename "$work")"
report="$drive_c/rights.txt"
trap 'rm -rf "$work" "$drive_c"/Rights\ * "$report"' EXIT

machine_entries='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
user_entries='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# An installer for the machine or for the current user: our uninstaller,
# listed where that kind of installation is listed, and the probe, run as
# soon as the files are in place.
make_installer() {  # machine|user
  mkdir -p "$work/$1"
  cp "$probe" "$work/probe.exe"
  python3 - "$work/$1/manifest.json" "$1" <<'PY' || return 1
import json, sys
out, kind = sys.argv[1:3]
flags = ["write_uninstall_entry"] + (["uninstall_per_machine"] if kind == "machine" else [])
m = {"install_for": kind,
     "languages": [{"product_name": "Rights " + kind, "default_folder": "C:\\Rights " + kind,
                    "flags": flags,
                    "files": [{"path": "uninstall.exe", "uninstaller": True},
                              {"path": "probe.exe", "source": "../probe.exe",
                               "event": "after_files", "run_options": ["wait"],
                               "parameters": "installed " + kind}]}]}
json.dump(m, open(out, "w"), indent=1)
PY
  "$packbuild" --stub "$stub" -o "$work/$1/setup.exe" "$work/$1/manifest.json" >/dev/null
}

limited_run() {  # the whole command line, run limited
  timeout 120 wine "$limited" "$1" </dev/null >/dev/null 2>&1
}
# Whether an uninstall entry under the key starts the uninstaller in this
# installation folder.
entry_listed() {  # entries key, installation folder
  timeout 60 wine reg query "$1" /s </dev/null 2>/dev/null | tr -d '\r' |
    grep -qF "UninstallString    REG_SZ    $2\uninstall.exe"
}

make_installer machine || fail "packbuild: machine"
make_installer user || fail "packbuild: user"

# An installation unattended, into a folder whose name has a blank (the
# command line of the run started again must be the one given). The probe
# says how many installers run: two where the limited start waits for the
# run it started again.
install_case() {  # machine|user limited|elevated expected-report-pattern entries-key
  local kind=$1 start=$2 want=$3 entries=$4 target="C:\\Rights $1 $2" got
  rm -f "$report"
  if [ "$start" = limited ]; then
    limited_run "$work_win\\$kind\\setup.exe /Q /T \"$target\""
  else
    timeout 120 wine "$work/$kind/setup.exe" /Q /T "$target" </dev/null >/dev/null 2>&1
  fi
  expect_eq 0 $? "$kind, $start: exit code"
  [ -f "$drive_c/Rights $kind $start/probe.exe" ] || fail "$kind, $start: not installed where /T says"
  got=$(tr -d '\r' <"$report" 2>/dev/null)
  # shellcheck disable=SC2053 # $want is a pattern
  [[ "$got" == $want" | \"$target\\probe.exe\" installed $kind" ]] ||
    fail "$kind, $start: the installed program reported '$got', expected '$want | ...'"
  entry_listed "$entries" "$target" || fail "$kind, $start: no uninstall entry under $entries"
}
install_case machine limited 'elevated=? installers=2' "$machine_entries"
install_case user limited 'elevated=0 installers=1' "$user_entries"

# The exit code of the run started again comes back: a failure (a folder
# name Windows refuses) gives the limited start the code that the run gives
# when started with the rights already.
timeout 120 wine "$work/machine/setup.exe" /Q /T 'C:\Rights <bad>' </dev/null >/dev/null 2>&1
direct=$?
limited_run "$work_win\\machine\\setup.exe /Q /T \"C:\\Rights <bad>\""
forwarded=$?
[ "$direct" -ne 0 ] || fail "a bad folder was taken (exit code 0)"
expect_eq "$direct" "$forwarded" "exit code handed back by the run started again"

# Each installation removed by its uninstaller, started limited and silent
# (a run started again without /S would wait for an answer and time out).
for kind in machine user; do
  folder="C:\\Rights $kind limited"
  limited_run "\"$folder\\uninstall.exe\" /S"
  expect_eq 0 $? "$kind: exit code of the limited uninstall"
  wait_gone "$drive_c/Rights $kind limited" || fail "$kind: installation folder left"
  entry_listed "$machine_entries" "$folder" && fail "$kind: entry left under HKLM"
  entry_listed "$user_entries" "$folder" && fail "$kind: entry left under HKCU"
done

# Started with the rights already, the installer does not start again (the
# same product: after the removal above, so that its entry is its own).
install_case machine elevated 'elevated=1 installers=1' "$machine_entries"
timeout 120 wine 'C:\Rights machine elevated\uninstall.exe' /S </dev/null >/dev/null 2>&1
expect_eq 0 $? "machine, elevated: exit code of the uninstall"

finish
