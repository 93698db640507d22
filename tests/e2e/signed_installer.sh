#!/usr/bin/env bash
# Installers signed after packbuild with osslsigncode: the Authenticode
# signature goes after the data area (the PE certificate table at the end
# of the file, 8-byte aligned), and the PE header's certificate table entry
# and checksum change. Each signed installer must pass the signature check
# with this run's own certificate authority, list as before with
# `packbuild --list`, and install every file unattended: from one file with
# a data file fetched from a file:// folder, spread over disk files, and
# small enough that the signature lies inside the bytes scanned for the
# package; and from the copy that the installer starts from a CD-ROM. A
# signed installer changed afterwards must fail the check. The
# certificates are made for this run only. Runs inside a Wine session.
# Usage: signed_installer.sh PACKBUILD PACKSETUP_EXE
set -u
. "$(dirname "$0")/lib.sh"
packbuild=$1 stub=$2
work=$(mktemp -d /tmp/signedinst.XXXXXX)
drive_c="$WINEPREFIX/drive_c"
cd_drive="$WINEPREFIX/dosdevices/p:"
renames='HKLM\System\CurrentControlSet\Control\Session Manager'
cleanup() {
  if [ -L "$cd_drive" ]; then
    rm -f "$cd_drive"
    wine reg delete 'HKLM\Software\Wine\Drives' /v p: /f /reg:64 >/dev/null 2>&1
    wine reg delete "$renames" /v PendingFileRenameOperations /f >/dev/null 2>&1
    wineserver -k 2>/dev/null
  fi
  rm -f "$drive_c"/users/*/Temp/_inst*.exe
  rm -rf "$work" "$drive_c"/Signed\ *
}
trap cleanup EXIT
command -v osslsigncode >/dev/null ||
  { echo "FAIL: osslsigncode is missing (scripts/setup-deps.sh installs it)" >&2; exit 1; }

# A throw-away certificate authority and the code-signing certificate it
# issues; only osslsigncode's check trusts it, through -CAfile.
cat >"$work/x509.cnf" <<'CNF'
[req]
distinguished_name = name
prompt = no
[name]
CN = Signed Installer Test CA
[authority]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF
{
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -config "$work/x509.cnf" \
    -extensions authority -keyout "$work/ca.key" -out "$work/ca.pem" &&
    openssl req -newkey rsa:2048 -nodes -subj "/CN=Signed Installer Test Publisher" \
      -keyout "$work/signer.key" -out "$work/signer.csr" &&
    openssl x509 -req -days 2 -in "$work/signer.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
      -CAcreateserial -extfile "$work/x509.cnf" -extensions signer -out "$work/signer.pem"
} >/dev/null 2>&1 || { echo "FAIL: the test certificates could not be made" >&2; exit 1; }

sign() {  # in out
  osslsigncode sign -certs "$work/signer.pem" -key "$work/signer.key" -h sha256 \
    -n "Signed Installer Test" -in "$1" -out "$2" >/dev/null 2>&1
}
verify() {  # file
  osslsigncode verify -CAfile "$work/ca.pem" -in "$1" >"$work/verify.out" 2>&1 &&
    grep -q '^Signature verification: ok' "$work/verify.out"
}

# The sources: texts, a bzip2 file of two bzip2 blocks, and random bytes
# that no compressor shrinks, so their streams take many reads.
python3 - "$work/files" <<'PY' || { echo "FAIL: the source files could not be made" >&2; exit 1; }
import os, random, sys
root, rng = sys.argv[1], random.Random(25)
def put(name, data):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").write(data)
words = ["".join(rng.choice("abcdefghijklmnop") for _ in range(rng.randint(2, 9))) for _ in range(400)]
put("readme.txt", b"A signed installer installed this.\r\n")
put("data/words.txt", " ".join(rng.choice(words) for _ in range(220000)).encode())
put("notes/small.txt", b"small")
put("movie.bin", rng.randbytes(120000))
put("data/random.bin", rng.randbytes(300000))
PY

# The manifest of a case: `all` files (movie.bin a data file fetched from
# the prefix), or the two `small` ones; with a disk size, disk files.
write_manifest() {  # dir files prefix [disk_size]
  python3 - "$@" <<'PY'
import json, sys
folder, files, prefix = sys.argv[1:4]
records = [("readme.txt", "zlib", []), ("data\\words.txt", "bzip2", []),
           ("notes\\small.txt", "bzip2", []), ("movie.bin", "zlib", ["download"]),
           ("data\\random.bin", "zlib", [])]
if files == "small":
    records = [r for r in records if r[0] in ("readme.txt", "notes\\small.txt")]
m = {"layout": {"data_file_prefix": prefix},
     "languages": [{"product_name": "Signed Installer Test", "default_folder": "C:\\Signed",
                    "files": [{"path": p, "source": "../files/" + p.replace("\\", "/"),
                               "storage": s, "flags": f} for p, s, f in records]}]}
if len(sys.argv) > 4:
    m["data"] = {"disk_size": int(sys.argv[4])}
json.dump(m, open(folder + "/manifest.json", "w"), indent=1)
PY
}

# What signing changed: nothing but the PE checksum and the certificate
# table entry up to the unsigned file's end, then zero padding to the next
# 8 bytes, then the certificate table to the end of the file. Prints each
# difference from that; nothing when there is none.
signature_problems() {  # unsigned signed
  python3 - "$1" "$2" <<'PY'
import struct, sys
unsigned, signed = (bytearray(open(p, "rb").read()) for p in sys.argv[1:3])
pe = struct.unpack_from("<I", signed, 0x3C)[0]
optional = pe + 24
pe32 = struct.unpack_from("<H", signed, optional)[0] == 0x10B
entry = optional + (96 if pe32 else 112) + 4 * 8  # data directory 4: certificates
at, size = struct.unpack_from("<II", signed, entry)
end = len(unsigned)
if struct.unpack_from("<II", unsigned, entry) != (0, 0):
    print("the unsigned installer has a certificate table already")
if at < end:
    print(f"the certificate table starts at {at}, inside the installer's {end} bytes")
if at % 8 or at - end >= 8 or any(signed[end:at]):
    print(f"after the data area at {end}: not zero padding up to the table at {at}")
if at + size != len(signed):
    print(f"the certificate table ends at {at + size}, the file at {len(signed)}")
elif struct.unpack_from("<IHH", signed, at)[1:] != (0x200, 2):
    print("the certificate table holds no Authenticode signature")
for b in (unsigned, signed):
    b[optional + 64:optional + 68] = bytes(4)  # the PE checksum
    b[entry:entry + 8] = bytes(8)
if signed[:end] != unsigned:
    first = next(i for i in range(end) if signed[i] != unsigned[i])
    print(f"signing changed the installer's own bytes, first at {first}")
PY
}

# Every file of the set (`all` or `small`) installed in the folder, each
# the same bytes as its source, and nothing else.
check_installed() {  # what files folder
  local path expected
  expected=$(cd "$work/files" && find . -type f | sort)
  [ "$2" = small ] && expected=$(printf './notes/small.txt\n./readme.txt')
  expect_eq "$expected" "$(cd "$3" 2>/dev/null && find . -type f | sort)" "$1: the installed files"
  for path in $expected; do  # a missing one is named above
    [ ! -f "$3/$path" ] || cmp -s "$work/files/$path" "$3/$path" ||
      fail "$1: $path differs from its source"
  done
}

# Builds, signs, lists and installs case NAME; FILES and QUARTERS as in the
# table below.
run_case() {  # name files quarters
  local name=$1 files=$2 quarters=$3 dir="$work/$1"
  local target="C:\\Signed $1" target_unix="$drive_c/Signed $1" pub prefix
  mkdir -p "$dir/pub"
  pub=$(winepath -w "$dir/pub" 2>/dev/null | tr -d '\r')
  [ -n "$pub" ] || { fail "$name: no Windows path for the data folder"; return 1; }
  prefix="file:///${pub//\\//}/"
  write_manifest "$dir" "$files" "$prefix" &&
    "$packbuild" -q --stub "$stub" -o "$dir/setup.exe" "$dir/manifest.json" ||
    { fail "$name: packbuild"; return 1; }
  if [ "$quarters" -gt 0 ]; then
    # The installer file keeps QUARTERS quarters of the data area; the
    # rest goes to disk files of the same size.
    local total data
    total=$(stat -c %s "$dir/setup.exe")
    data=$("$packbuild" --list "$dir/setup.exe" | sed -n 's/.*; data area \([0-9]*\) bytes.*/\1/p')
    [ -n "$data" ] || { fail "$name: --list names no data area"; return 1; }
    write_manifest "$dir" "$files" "$prefix" $((total - data + data * quarters / 4)) &&
      "$packbuild" -q --stub "$stub" -o "$dir/setup.exe" "$dir/manifest.json" ||
      { fail "$name: packbuild with disk files"; return 1; }
    [ -f "$dir/setup.D02" ] || fail "$name: fewer than two disk files"
  fi
  find "$dir" -maxdepth 1 -name '*.bin' -exec mv -t "$dir/pub" {} +

  "$packbuild" --list "$dir/setup.exe" >"$dir/list.unsigned" || fail "$name: --list before signing"
  mv "$dir/setup.exe" "$dir/unsigned.exe"
  sign "$dir/unsigned.exe" "$dir/setup.exe" || { fail "$name: osslsigncode sign"; return 1; }
  verify "$dir/setup.exe" ||
    fail "$name: the signature is not accepted: $(grep -iE 'unable|mismatch|error|fail' "$work/verify.out" | head -3 | tr '\n' ' ')"
  local problems
  problems=$(signature_problems "$dir/unsigned.exe" "$dir/setup.exe")
  [ -z "$problems" ] || fail "$name: $problems"
  local size
  size=$(stat -c %s "$dir/setup.exe")
  if [ "$files" = small ]; then
    [ "$size" -lt 200000 ] || fail "$name: $size bytes: the signature is beyond the scanned bytes"
  fi

  # The listing reads the signed file as it read the unsigned one.
  "$packbuild" --list "$dir/setup.exe" >"$dir/list.signed" || fail "$name: --list after signing"
  head -n 1 "$dir/list.signed" | grep -q ": $size bytes, package at " ||
    fail "$name: --list: $(head -n 1 "$dir/list.signed")"
  diff <(tail -n +2 "$dir/list.unsigned") <(tail -n +2 "$dir/list.signed") >"$dir/list.diff" ||
    fail "$name: --list differs after signing: $(head -c 300 "$dir/list.diff")"
  grep -q 'the package region matches its digest' "$dir/list.signed" ||
    fail "$name: --list: the package region no longer matches its digest"

  run_exe 180 "$dir/setup.exe" /Q /T "$target"
  expect_eq 0 $? "$name: exit code of the unattended installation"
  check_installed "$name" "$files" "$target_unix"
}

# name|files|quarters of the data area in the installer file (0: all of it)
while IFS='|' read -r name files quarters; do
  run_case "$name" "$files" "$quarters"
done <<'CASES'
one|all|0
disks|all|1
small|small|0
CASES

# From a CD-ROM the signed installer with disk files starts a copy of
# itself in the temporary folder, made of its bytes before the data area:
# nothing of the signature. The copy, run unattended with the switches it
# is started with (/S and /DEL), installs from the signed installer and its
# disks.
disks="$work/disks"
if [ -f "$disks/list.signed" ]; then
  ln -sfn "$disks" "$cd_drive"
  wine reg add 'HKLM\Software\Wine\Drives' /v p: /d cdrom /f /reg:64 >/dev/null 2>&1
  wineserver -k 2>/dev/null  # drive types are read when the server starts
  rm -f "$drive_c"/users/*/Temp/_inst*.exe
  run_exe 60 'P:\setup.exe'
  expect_eq 0 $? "exit code of the installer that started its copy"
  wineserver -k 2>/dev/null  # the copy's wizard
  copy=$(find "$drive_c"/users/*/Temp -maxdepth 1 -name '_inst*.exe' 2>/dev/null | head -n 1)
  held=$(sed -n 's/.* bytes, \([0-9]*\) in this file$/\1/p' "$disks/list.signed")
  data_start=$(($(stat -c %s "$disks/unsigned.exe") - ${held:-0}))
  if [ -z "$copy" ] || [ -z "$held" ]; then
    fail "no copy in the temporary folder ('$copy'), or --list names no data in the installer"
  else
    expect_eq "$data_start" "$(stat -c %s "$copy")" "size of the copy"
    cmp -s -n "$data_start" "$copy" "$disks/setup.exe" || fail "the copy is not the installer's start"
    run_exe 180 "$copy" '/SP:\setup.exe' /DEL /Q /T 'C:\Signed CD'
    expect_eq 0 $? "exit code of the copy"
    check_installed "copy" all "$drive_c/Signed CD"
  fi
fi

# A signed installer changed afterwards: one byte of the data area, the
# last before the signature, is no longer what was signed.
one="$work/one"
if [ -f "$one/setup.exe" ]; then
  cp "$one/setup.exe" "$work/changed.exe"
  python3 - "$work/changed.exe" $(($(stat -c %s "$one/unsigned.exe") - 1)) <<'PY'
import sys
path, at = sys.argv[1], int(sys.argv[2])
d = bytearray(open(path, "rb").read())
d[at] ^= 0x01
open(path, "wb").write(d)
PY
  verify "$work/changed.exe" && fail "a signed installer changed after signing passes the check"
fi

finish
