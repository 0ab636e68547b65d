#!/usr/bin/env bash
# Makes the bundled sample series frames/pic0.pcx .. frames/pic11.pcx: 320 x 200,
# one plane of 8 bits whose palette index is the grey level (index i = grey i),
# run-length coded. ImageMagick draws each frame, netpbm's ppmtopcx codes it
# against a 256-entry grey palette so that the indexes are the grey levels.
set -euo pipefail
cd "$(dirname "$0")"
convert=/usr/bin/convert   # by path: another "convert" may come first on PATH
for tool in "$convert" ppmtopcx; do
  command -v "$tool" >/dev/null || { echo "make-frames.sh: $tool is needed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{ echo P3; echo 256 1; echo 255; for i in $(seq 0 255); do echo "$i $i $i"; done; } > "$work/grey.ppm"
mkdir -p frames
frames=12
for ((i = 0; i < frames; i++)); do
  # A disc crosses the picture over a vertical grey ramp, a dark block climbs
  # up the right side, and a thin bar grows along the bottom.
  x=$((30 + i * 24)); by=$((150 - i * 10)); bar=$((20 + i * 25))
  "$convert" -size 320x200 gradient:'#202020-#c0c0c0' \
    -fill white -draw "circle $x,80 $((x + 26)),80" \
    -fill '#101010' -draw "rectangle 250,$by 290,$((by + 40))" \
    -fill '#808080' -draw "rectangle 10,185 $((10 + bar)),192" \
    -colorspace gray -depth 8 ppm:- \
    | ppmtopcx -8bit -palette="$work/grey.ppm" > "frames/pic$i.pcx" 2>/dev/null
done
echo "make-frames.sh: wrote $frames frames to $(pwd)/frames"
