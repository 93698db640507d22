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

build_windows() {
  configure_and_build win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release
  mkdir -p "$root/dist"
  cp "$root/build/win/setup/packsetup.exe" "$root/build/win/launcher/pitchwright.exe" \
    "$root/build/win/tools/packbuild/packbuild.exe" "$root/dist/"
  echo "dist/packsetup.exe: $(stat -c %s "$root/dist/packsetup.exe") bytes (budget 90112)"
  echo "dist/pitchwright.exe: $(stat -c %s "$root/dist/pitchwright.exe") bytes"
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
build_sample() {
  local work="$root/build/sample/src"
  rm -rf "$work" && mkdir -p "$work" || return 1
  cp -r "$root/examples/sample/manifest.json" "$root/examples/sample/files" "$work/" || return 1
  "$root/examples/sample/make_pictures.sh" "$work/pictures" || return 1
  "$root/dist/packbuild" --stub "$root/dist/packsetup.exe" -o "$root/build/sample/setup.exe" \
    "$work/manifest.json" || return 1
  echo "build/sample/setup.exe: $(stat -c %s "$root/build/sample/setup.exe") bytes"
}

build_fuzz() {
  configure_and_build fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DBUILD_FUZZERS=ON -DCMAKE_BUILD_TYPE=Debug
}
