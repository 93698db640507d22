#!/usr/bin/env bash
# Draws the programs' icons at 64x64 with transparency, from shapes only:
#   draw_icons.sh OUT_DIR   ->  packsetup.png packunsetup.png pitchwright.png packbuild.png
# cmake/make_icon.py turns each into a 16-colour icon file.
set -euo pipefail
out=${1:?output folder missing}
mkdir -p "$out"
draw() { local f=$1; shift; convert -size 64x64 xc:none "$@" "PNG32:$out/$f"; }

# A parcel: a gold box with its lid, a green arrow down into it.
box=(-fill '#b8860b' -stroke '#5c4305' -strokewidth 2 -draw "polygon 8,26 56,26 56,58 8,58"
     -fill '#d4a017' -draw "polygon 4,18 60,18 56,28 8,28")
draw packsetup.png "${box[@]}" -stroke '#0b4a24' -fill '#1f8f4a' -strokewidth 2 \
  -draw "polygon 24,2 40,2 40,20 50,20 32,40 14,20 24,20"

# The parcel with a red arrow out of it: the uninstaller.
draw packunsetup.png "${box[@]}" -stroke '#5c0b0b' -fill '#c0392b' -strokewidth 2 \
  -draw "polygon 24,40 40,40 40,22 50,22 32,2 14,22 24,22"

# A pitch: green stripes, white lines and a centre circle.
draw pitchwright.png -fill '#0b4a24' -draw "roundrectangle 2,8 61,55 6,6" \
  -fill '#1f8f4a' -draw "rectangle 10,12 19,51" -draw "rectangle 30,12 39,51" -draw "rectangle 50,12 57,51" \
  -fill none -stroke white -strokewidth 2 -draw "rectangle 6,12 57,51" -draw "line 32,12 32,51" \
  -draw "circle 32,32 32,41" -draw "rectangle 6,22 13,41" -draw "rectangle 50,22 57,41" \
  -stroke none -fill '#d4a017' -draw "circle 32,32 32,35"

# The parcel again, with a hammer over it: the builder.
draw packbuild.png "${box[@]}" -stroke '#2b2b2b' -strokewidth 1 \
  -fill '#8b5a2b' -draw "polygon 30,30 36,24 58,46 52,52" \
  -fill '#9aa4ad' -draw "polygon 22,10 38,2 46,10 40,16 34,12 30,22"
