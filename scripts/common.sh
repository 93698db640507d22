# Shared by build.sh and test.sh: configure and build the three build trees.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

configure_and_build() {  # name, [--target T], extra cmake arguments...
  local dir="$root/build/$1" target=()
  shift
  if [ "${1:-}" = --target ]; then target=("$2"); shift 2; fi
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "$@" >"$root/build/$(basename "$dir").configure.log" 2>&1 || {
      cat "$root/build/$(basename "$dir").configure.log" >&2
      return 1
    }
  fi
  ninja -C "$dir" -j "$jobs" "${target[@]}" >"$dir/build.log" 2>&1 || { tail -50 "$dir/build.log" >&2; return 1; }
}

# Windows build trees: x86 (build/win, the products of record in dist/) and
# x64 (build/win64, its programs in dist/x64/).
win_tree() { case "$1" in x86) echo win ;; x64) echo win64 ;; esac; }
win_dist() { case "$1" in x86) echo "$root/dist" ;; x64) echo "$root/dist/x64" ;; esac; }
stub_budget() { case "$1" in x86) echo 91136 ;; x64) echo 94208 ;; esac; }
uninstaller_budget() { case "$1" in x86) echo 49152 ;; x64) echo 53248 ;; esac; }

build_windows() {  # x86 | x64
  local arch=$1 toolchain tree dist
  case "$arch" in
    x86) toolchain=mingw-i686.cmake ;;
    x64) toolchain=mingw-x86_64.cmake ;;
    *) echo "build_windows: unknown architecture $arch" >&2; return 1 ;;
  esac
  tree=$(win_tree "$arch")
  dist=$(win_dist "$arch")
  configure_and_build "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" \
    -DCMAKE_BUILD_TYPE=Release || return 1
  mkdir -p "$dist" || return 1
  cp "$root/build/$tree/setup/packsetup.exe" "$root/build/$tree/setup/packunsetup.exe" \
    "$root/build/$tree/launcher/pitchwright.exe" \
    "$root/build/$tree/tools/packbuild/packbuild.exe" "$dist/" || return 1
  echo "${dist#"$root/"}/packsetup.exe: $(stat -c %s "$dist/packsetup.exe") bytes (budget $(stub_budget "$arch"))"
  echo "${dist#"$root/"}/packunsetup.exe: $(stat -c %s "$dist/packunsetup.exe") bytes (budget $(uninstaller_budget "$arch"))"
  echo "${dist#"$root/"}/pitchwright.exe: $(stat -c %s "$dist/pitchwright.exe") bytes"
}

# Whether this machine runs 32-bit Windows code: found by starting the
# 32-bit Wine loader (refused with "Exec format error" where the kernel
# runs no 32-bit code).
runs_x86() {
  [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1
}

build_native() {
  configure_and_build native -DCMAKE_BUILD_TYPE=Debug
}

# The package builder for this machine: a plain optimised build of its own
# (the native test tree carries the sanitizers).
build_packbuild() {
  configure_and_build tool --target packbuild -DCMAKE_BUILD_TYPE=Release -DNATIVE_SANITIZE=OFF ||
    return 1
  mkdir -p "$root/dist"
  cp "$root/build/tool/tools/packbuild/packbuild" "$root/dist/" || return 1
  echo "dist/packbuild, dist/packbuild.exe: package builder"
}

# The sample installer of the README: examples/sample/manifest.json on the
# dist/packsetup.exe stub, with the wizard's pictures drawn beside a copy of
# the manifest and its files (its paths count from its own folder).
build_sample() {  # [stub, default dist/packsetup.exe]
  local stub=${1:-$root/dist/packsetup.exe} work="$root/build/sample/src"
  rm -rf "$work" && mkdir -p "$work" || return 1
  cp -r "$root/examples/sample/manifest.json" "$root/examples/sample/files" "$work/" || return 1
  "$root/examples/sample/make_pictures.sh" "$work/pictures" || return 1
  "$root/dist/packbuild" --stub "$stub" -o "$root/build/sample/setup.exe" \
    "$work/manifest.json" || return 1
  echo "build/sample/setup.exe: $(stat -c %s "$root/build/sample/setup.exe") bytes"
}

build_fuzz() {
  configure_and_build fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DBUILD_FUZZERS=ON -DCMAKE_BUILD_TYPE=Debug
}

# Counts of a ctest run from its output on standard input: "PASSED FAILED
# SKIPPED". Tests that did not run (skipped, disabled) count as skipped,
# never as passed; output without ctest's summary line counts as one failure.
ctest_counts() {
  local out line f total s
  out=$(cat)
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' <<<"$out" | tail -1)
  if [ -z "$line" ]; then
    echo "0 1 0"
    return
  fi
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  s=$(sed -n '/The following tests did not run:/,/^$/p' <<<"$out" | grep -cE '\((Skipped|Disabled)\)')
  echo "$((total - f - s)) $f $s"
}
