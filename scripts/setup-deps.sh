#!/usr/bin/env bash
# Installs every system package the build and the tests need, and fetches the
# libbzip2 source that the Windows build compiles. Safe to run again: it only
# installs what is missing and only fetches what is not already verified.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/.deps"
mkdir -p "$deps"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive

packages=(
  cmake ninja-build g++ clang python3 pkg-config
  mingw-w64 g++-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev
  zlib1g-dev libbz2-dev bzip2 libgtest-dev googletest nlohmann-json3-dev
  wine wine32:i386 wine64 xvfb xdotool imagemagick x11-utils fonts-wine fonts-dejavu-core
  dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

updated=0
apt_update() { [ "$updated" -eq 1 ] || { as_root apt-get update -qq; updated=1; }; }

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  apt_update
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# libbzip2 for the Windows build: Debian's source package, checksum pinned.
bz_version=1.0.8
bz_sha256=ab5a03176ee106d3f0fa90e381da478ddae405918153cca248e682cd0c4a2269
bz_tar="$deps/bzip2_${bz_version}.orig.tar.gz"
bz_dir="$deps/bzip2-$bz_version"

verify() { echo "$bz_sha256  $bz_tar" | sha256sum -c --status; }

if [ ! -f "$bz_dir/bzlib.h" ] || ! verify 2>/dev/null; then
  if [ ! -f "$bz_tar" ] || ! verify; then
    rm -f "$bz_tar"
    # apt-get source needs a deb-src entry; derive one from the machine's own
    # Debian entry so no mirror name is written by hand.
    if ! apt-get indextargets 2>/dev/null | grep -q 'Identifier: Sources'; then
      src=""
      for f in /etc/apt/sources.list.d/debian.sources; do [ -f "$f" ] && src=$f; done
      if [ -n "$src" ]; then
        sed 's/^Types: deb$/Types: deb-src/' "$src" | as_root tee /etc/apt/sources.list.d/packsetup-src.sources >/dev/null
      elif [ -f /etc/apt/sources.list ]; then
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee /etc/apt/sources.list.d/packsetup-src.list >/dev/null
      fi
      updated=0
    fi
    apt_update
    tmp=$(mktemp -d)
    (cd "$tmp" && apt-get source --download-only "bzip2=${bz_version}-*" >/dev/null 2>&1 \
      || apt-get source --download-only bzip2 >/dev/null 2>&1)
    cp "$tmp/bzip2_${bz_version}.orig.tar.gz" "$bz_tar"
    rm -rf "$tmp"
    verify || { echo "setup: bzip2 source checksum mismatch" >&2; exit 1; }
  fi
  rm -rf "$bz_dir"
  tar -xzf "$bz_tar" -C "$deps"
fi
echo "setup: dependencies ready"
