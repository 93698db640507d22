#!/usr/bin/env bash
# packbuild's command line: --help, --version and usage errors (exit 2,
# naming what is wrong); errors that start with the manifest as given and
# the field, or with packbuild and another file; -D definitions; what a
# build says it wrote, and -q.
# Usage: command_line.sh PACKBUILD PROGRAM_DIR (make_programs.sh's output)
set -uo pipefail
packbuild=$(realpath "$1") programs=$(realpath "$2")
work=$(mktemp -d /tmp/pbcli.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
cd "$work" || exit 1

# run EXIT ARGS...: packbuild's output in out.txt and err.txt.
run() {
  local want=$1 got
  shift
  "$packbuild" "$@" >out.txt 2>err.txt
  got=$?
  [ "$got" -eq "$want" ] || fail "packbuild $*: exit $got, not $want: $(cat err.txt)"
}
size() { stat -c %s "$1"; }

run 0 --help
for option in --stub -o --output --uninstaller -D --define -q --quiet --list -h --help --version; do
  grep -q -- "^  .*$option[ ,]" out.txt || fail "--help does not name $option: $(cat out.txt)"
done
grep -q '^usage: packbuild ' out.txt || fail "--help: $(cat out.txt)"
[ ! -s err.txt ] || fail "--help wrote to stderr: $(cat err.txt)"
cp out.txt help.txt
run 0 -h
cmp -s out.txt help.txt || fail "-h differs from --help"
run 0 --version
grep -qE '^packbuild [0-9]+\.[0-9]+' out.txt || fail "--version: $(cat out.txt)"

# Usage errors: exit 2, one line on stderr, nothing on stdout.
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086 # the arguments are split on purpose
  run 2 $args
  [ "$(cat err.txt)" = "packbuild: $message; see packbuild --help" ] ||
    fail "packbuild $args: $(cat err.txt)"
  [ ! -s out.txt ] || fail "packbuild $args wrote to stdout: $(cat out.txt)"
done <<'CASES'
--frob m.json|unknown option --frob
-x m.json|unknown option -x
--stub=a.exe --frob=1 m.json|unknown option --frob
m.json --stub|--stub needs a value
m.json -D|-D needs a value
|no manifest given
-q|no manifest given
a.json b.json|more than one manifest: a.json, b.json
-D 1X=y m.json|-D 1X=y: expected NAME=VALUE, the name a letter or "_" and then letters, digits or "_"
-DX m.json|-D X: expected NAME=VALUE, the name a letter or "_" and then letters, digits or "_"
--list a.exe m.json|--list takes an installer and nothing else
-o x.exe --list a.exe|--list takes an installer and nothing else
CASES

# A build: two languages, a disk file, a data file and a note.
cp "$programs/program32.exe" stub.exe
printf 'Lumen Atlas readme\n%.0s' $(seq 40) >a.txt
head -c 3000 /dev/urandom >b.bin
head -c 50000 /dev/urandom >payload.bin
disk_size=$(($(size stub.exe) + 30000))
mkdir -p out out2 'with blank'
cat >m.json <<JSON
{"\$schema": "manifest.schema.json", "stub": "stub.exe", "output": "\${OUT}/setup.exe",
 "layout": {"data_file_prefix": "http://example.com/\${VERSION}/"},
 "data": {"payload": "payload.bin", "disk_size": $disk_size},
 "languages": [
   {"product_name": "Lumen \${VERSION}", "version_name": "English",
    "files": [{"path": "a.txt", "source": "a.txt"},
              {"path": "b.bin", "source": "b.bin", "storage": "bzip2"},
              {"path": "c.txt", "source": "a.txt", "flags": ["download"]},
              {"path": "u.exe", "uninstaller": true, "hex": "4D5A"}],
    "registry_entries": [{"root": "HKCR", "key": ".lum", "data": "Lumen \$\${VERSION}"}]},
   {"version_name": "Deutsch"}]}
JSON
run 0 -D VERSION=9 -DVERSION=2.1 -D OUT=out m.json
note='m.json: languages[0].registry_entries[0]: HKCR\.lum is kept at uninstall'
grep -qF "$note" err.txt || fail "no note: $(cat err.txt)"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "stderr: $(cat err.txt)"
cp out.txt said.txt
[ "$(wc -l <said.txt)" -eq 5 ] || fail "the summary is not 5 lines: $(cat said.txt)"
for f in out/setup.exe out/setup.D01 out/0.bin; do [ -f "$f" ] || fail "$f not written"; done
"$packbuild" --list out/setup.exe >list.txt || fail "--list: $(cat list.txt)"
grep -q 'language 0: version "English", product "Lumen 2.1"' list.txt || fail "-D: $(cat list.txt)"
stored=$(sed -n '/language 0:/,/language 1:/s/.*, \([0-9]*\) stored.*/\1/p' list.txt |
         awk '{ sum += $1 } END { print sum }')
original=$(($(size a.txt) * 2 + $(size b.bin) + 8))
for want in "wrote out/setup.exe ($(size out/setup.exe) bytes)" \
            "wrote out/setup.D01 ($(size out/setup.D01) bytes, disk 1)" \
            "wrote out/0.bin ($(size out/0.bin) bytes, data file)" \
            "language 0: version \"English\", product \"Lumen 2.1\", 4 files, $original bytes packed to $stored (" \
            'language 1: version "Deutsch", no files'; do
  grep -qF "$want" said.txt || fail "the summary lacks \"$want\": $(cat said.txt)"
done
grep -q '^      file 2 c.txt: [0-9]* bytes, zlib, [0-9]* stored in 0.bin$' list.txt ||
  fail "--list files: $(cat list.txt)"

# -q: the same files, nothing on stdout, the note still on stderr. The
# other ways to write the options, and "--" before a name like an option.
cp -- m.json -m.json
run 0 -q -D VERSION=2.1 --define=OUT=out2 --stub=stub.exe -o'with blank/setup.exe' -- -m.json
[ ! -s out.txt ] || fail "-q: $(cat out.txt)"
grep -qF -- "${note/m.json/-m.json}" err.txt || fail "-q: no note: $(cat err.txt)"
cmp -s out/setup.exe 'with blank/setup.exe' || fail "-q and the other spellings built another installer"

# Errors: the manifest as given, the field, the message; exit 1.
mkdir -p sub
printf '{"languages": [{"files": [{"path": "x", "source": "missing.bin"}]}]}' >sub/bad.json
printf '{"languages": [\n  {"version_name": "E"},\n  ]}' >broken.json
printf '{"languages": [{}]}' >nostub.json
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  run 1 $args
  case "$(cat err.txt)" in "$message"*) ;; *) fail "packbuild $args: $(cat err.txt), not $message" ;; esac
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "packbuild $args: $(cat err.txt)"
done <<'CASES'
-D OUT=out m.json|m.json: languages[0].product_name: undefined ${VERSION}; define it with -D VERSION=VALUE
--stub stub.exe -o x.exe sub/bad.json|sub/bad.json: languages[0].files[0].source: cannot read "missing.bin":
--stub stub.exe -o x.exe broken.json|broken.json: not valid JSON: line 3, column 3:
--stub stub.exe -o x.exe nothere.json|nothere.json: cannot read:
-o x.exe nostub.json|nostub.json: stub: missing: give it in the manifest or with --stub
--stub stub.exe nostub.json|nostub.json: output: missing: give it in the manifest or with -o
--stub none.exe -o x.exe nostub.json|packbuild: none.exe: cannot read the stub:
--stub stub.exe -o nodir/x.exe nostub.json|packbuild: nodir/x.exe: cannot write:
--list a.txt|packbuild: a.txt: no package found
CASES
[ ! -e x.exe ] || fail "a failed build left x.exe"

[ "$failures" -eq 0 ] || exit 1
echo "command_line: ok"
