#!/usr/bin/env bash
# Installs every system package the build and the tests need, and fetches the
# zlib, libbzip2 and libdivsufsort sources that the Windows build compiles. Safe to run again: it only
# installs what is missing and only fetches what is not already verified.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/.deps"
mkdir -p "$deps"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive

packages=(
  cmake ninja-build g++ clang python3 pkg-config
  mingw-w64 g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  mingw-w64-tools
  zlib1g-dev libbz2-dev libdivsufsort-dev bzip2 libgtest-dev googletest nlohmann-json3-dev libssl-dev
  wine wine32:i386 wine64 xvfb xdotool imagemagick x11-utils fonts-wine fonts-dejavu-core fonts-noto-mono
  dpkg-dev wixl python3-jsonschema python3-pefile osslsigncode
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

# zlib and libbzip2 for the Windows build: Debian's source packages,
# checksums pinned. They are compiled for size with the installer's flags.
# libdivsufsort likewise, for packbuild.exe only.
ensure_deb_src() {
  # apt-get source needs a deb-src entry; derive one from the machine's own
  # Debian entry so no mirror name is written by hand.
  if ! apt-get indextargets 2>/dev/null | grep -q 'Identifier: Sources'; then
    local src=""
    for f in /etc/apt/sources.list.d/debian.sources; do [ -f "$f" ] && src=$f; done
    if [ -n "$src" ]; then
      sed 's/^Types: deb$/Types: deb-src/' "$src" | as_root tee /etc/apt/sources.list.d/packsetup-src.sources >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
      grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee /etc/apt/sources.list.d/packsetup-src.list >/dev/null
    fi
    updated=0
  fi
  apt_update
}

# fetch_source PACKAGE DEBIAN-VERSION TARBALL SHA256 DIR: unpacks the pinned
# upstream tarball of a Debian source package into .deps/DIR.
fetch_source() {
  local package=$1 version=$2 tarball=$3 sha=$4 dir=$5
  local tar="$deps/$tarball"
  verify() { echo "$sha  $tar" | sha256sum -c --status; }
  if [ -f "$deps/$dir/.unpacked" ] && verify 2>/dev/null; then return; fi
  if [ ! -f "$tar" ] || ! verify; then
    rm -f "$tar"
    ensure_deb_src
    local tmp
    tmp=$(mktemp -d)
    (cd "$tmp" && apt-get source --download-only "$package=$version" >/dev/null 2>&1 \
      || apt-get source --download-only "$package" >/dev/null 2>&1) || true
    [ -f "$tmp/$tarball" ] && cp "$tmp/$tarball" "$tar"
    rm -rf "$tmp"
    verify || { echo "setup: $package source missing or checksum mismatch" >&2; exit 1; }
  fi
  rm -rf "${deps:?}/$dir"
  tar -xf "$tar" -C "$deps"
  touch "$deps/$dir/.unpacked"
}

fetch_source bzip2 1.0.8-5 bzip2_1.0.8.orig.tar.gz \
  ab5a03176ee106d3f0fa90e381da478ddae405918153cca248e682cd0c4a2269 bzip2-1.0.8
fetch_source zlib 1:1.2.13.dfsg-1 zlib_1.2.13.dfsg.orig.tar.bz2 \
  71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1 zlib-1.2.13.dfsg
fetch_source libdivsufsort 2.0.1-5 libdivsufsort_2.0.1.orig.tar.bz2 \
  55c02c86ea1763f581e0f50440008c554b8da2272129adee4ac84cb1362018bc libdivsufsort-2.0.1
echo "setup: dependencies ready"
