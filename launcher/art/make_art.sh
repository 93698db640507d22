#!/usr/bin/env bash
# Draws the launcher's artwork into OUT_DIR as 24-bit BMPs for the resource
# script: the main window's background with its title, the picture buttons
# with their hover pictures and the About box background. All of it is made
# here from shapes and text; nothing is taken from elsewhere.
#   make_art.sh OUT_DIR
set -euo pipefail
out=${1:?output folder missing}
mkdir -p "$out"
font=DejaVu-Sans-Bold
save() { local f=$1; shift; convert "$@" -alpha off -type TrueColor "BMP3:$out/$f"; }

# Main window: a night pitch with mown stripes, two light panels for the
# controls, a dark top bar with the title and a dark foot for links and strips.
save background.bmp -size 725x591 gradient:'#0d3b1e'-'#062512' \
  \( -size 725x591 pattern:vertical3 -negate -fill '#0b4a24' -opaque white -transparent black -channel A -evaluate multiply 0.25 +channel \) -compose over -composite \
  -fill none -stroke '#2f7a45' -strokewidth 2 -draw "circle 362,300 362,380" -draw "line 362,30 362,545" \
  -stroke none -fill '#e9f0e6' -draw "roundrectangle 8,34 361,537 6,6" -draw "roundrectangle 370,34 718,537 6,6" \
  -fill '#10161c' -draw "rectangle 0,0 724,29" -fill '#d4a017' -draw "rectangle 0,28 724,29" \
  -fill '#10161c' -draw "rectangle 0,540 724,590" -fill '#d4a017' -draw "rectangle 0,540 724,540" \
  -font $font -pointsize 17 -fill '#d4a017' -annotate +12+21 'PITCHWRIGHT' \
  -font DejaVu-Sans -pointsize 10 -fill '#9fb7a5' -annotate +172+20 'quick match launcher' \
  -fill '#c9d8c9' -draw "circle 158,14 158,6" -fill '#10161c' -draw "polygon 158,9 162,12 161,17 155,17 154,12"

# Picture buttons: normal and hover.
button() {  # name w h text colour hover
  local name=$1 w=$2 h=$3 text=$4 top=$5 hover=$6 size=$7
  save "$name.bmp" -size ${w}x${h} gradient:"$top"-'#1a1a1a' -fill none -stroke '#d4a017' \
    -draw "rectangle 0,0 $((w-1)),$((h-1))" -stroke none -fill white -font $font -pointsize $size \
    -gravity center -annotate +0+0 "$text"
  save "${name}_hover.bmp" -size ${w}x${h} gradient:"$hover"-'#5a3a00' -fill none -stroke white \
    -draw "rectangle 0,0 $((w-1)),$((h-1))" -stroke none -fill '#10161c' -font $font -pointsize $size \
    -gravity center -annotate +0+0 "$text"
}
button save 75 22 SAVE '#2e6b3f' '#ffd34d' 11
button start 75 22 START '#2d4f8c' '#ffd34d' 11
button close 19 18 x '#8c2d2d' '#ff7b5a' 11
button minimise 19 18 _ '#3a4750' '#ffd34d' 11
button tuning 40 40 TT '#4a3a7a' '#ffd34d' 14

# About box: the title, a ball and three badges that link to the sites.
save about.bmp -size 363x264 gradient:'#123d24'-'#0a1a10' \
  -fill none -stroke '#2f7a45' -strokewidth 2 -draw "circle 181,110 181,170" \
  -stroke none -font $font -pointsize 24 -fill '#d4a017' -gravity north -annotate +0+18 'PITCHWRIGHT' \
  -font DejaVu-Sans -pointsize 11 -fill '#c9d8c9' -annotate +0+52 'quick match launcher' \
  -gravity northwest -fill '#2d4f8c' -draw "roundrectangle 20,150 120,185 5,5" \
  -fill '#8c2d2d' -draw "roundrectangle 131,150 231,185 5,5" -fill '#4a3a7a' -draw "roundrectangle 242,150 342,185 5,5" \
  -font $font -pointsize 10 -fill white -annotate +37+161 'Tinkerlane' -annotate +146+161 'Goalmouth' \
  -annotate +260+161 'Quillfen' -fill '#e9f0e6' -draw "circle 181,110 181,96" \
  -fill '#10161c' -draw "polygon 181,101 188,106 185,115 177,115 174,106"
