#!/usr/bin/env bash
# The sample installer's wizard pictures, drawn with ImageMagick: a night
# sky with an orbiting planet for the side panel of the welcome and end
# pages, and a small round emblem of the same for the banner.
# Usage: make_pictures.sh OUT_DIR
set -euo pipefail
out=$1
mkdir -p "$out"

# 164 x 392, 24 bits: the side panel is 164 pixels wide and reaches down
# to the button bar.
stars=()
for s in 20,30 40,60 120,40 140,90 70,110 30,150 130,160 90,20 15,200 150,200 \
         60,330 130,360 100,300 20,370 148,20 110,130 45,290 140,320; do
  stars+=(-draw "circle $s ${s%,*},$((${s#*,} + 1))")
done
convert -size 164x392 gradient:'#0B1D3A'-'#1D4E89' \
  -fill none -stroke '#5FA8D366' -strokewidth 1 \
  -draw "polyline 40,60 70,110 120,40 140,90 130,160" \
  -stroke none -fill '#CAE9FF' "${stars[@]}" \
  -fill none -stroke '#5FA8D3' -strokewidth 1.5 \
  -draw "ellipse 82,250 70,26 0,360" -draw "ellipse 82,250 50,18 0,360" \
  -draw "ellipse 82,250 30,11 0,360" \
  -stroke none -fill '#FFD166' -draw "circle 82,250 82,241" \
  -fill '#F4F1DE' -draw "circle 152,262 152,259" -draw "circle 34,236 34,234" \
  -draw "circle 112,268 112,266" \
  -type TrueColor -compress None "BMP3:$out/side.bmp"

# 52 x 52, 8 bits: the banner is 58 pixels high; the emblem stands 3
# pixels from its top and right edges.
convert -size 52x52 xc:white -fill '#13315C' -stroke none -draw "circle 26,26 26,2" \
  -fill none -stroke '#5FA8D3' -strokewidth 1.5 -draw "ellipse 26,28 19,7 0,360" \
  -stroke none -fill '#FFD166' -draw "circle 26,28 26,22" \
  -fill '#F4F1DE' -draw "circle 44,30 44,28" \
  -fill '#CAE9FF' -draw "point 16,12" -draw "point 34,10" -draw "point 12,38" -draw "point 38,42" \
  -colors 64 -type Palette -compress None "BMP3:$out/banner.bmp"
