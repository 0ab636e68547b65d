#!/usr/bin/env bash
# Makes the converters' sample pictures: one 320 x 200 grey picture as raw 8-bit bytes
# (sample.raw) and as a 256-colour PCX whose palette index is the grey value (sample.pcx).
# Needs ImageMagick (/usr/bin/convert) and netpbm (pgmramp, ppmtopcx).
set -euo pipefail
cd "$(dirname "$0")/pictures"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A sky gradient with a sun, a ground band and a few shapes: every grey level occurs.
/usr/bin/convert -size 320x200 gradient:white-black \
  -fill 'gray(235)' -draw 'circle 230,60 230,28' \
  -fill 'gray(40)' -draw 'rectangle 0,150 319,199' \
  -fill 'gray(120)' -draw 'polygon 20,150 80,90 140,150' \
  -fill 'gray(180)' -draw 'rectangle 180,110 230,150' \
  -fill 'gray(90)' -draw 'rectangle 196,126 212,150' \
  -depth 8 "gray:$tmp/sample.gray"
cp "$tmp/sample.gray" sample.raw

# The PCX through netpbm with an identity grey palette, so its pixels equal the raw bytes.
pgmramp -lr 256 1 >"$tmp/grey.pgm"
/usr/bin/convert -size 320x200 -depth 8 "gray:$tmp/sample.gray" "pgm:$tmp/sample.pgm"
ppmtopcx -8bit -palette="$tmp/grey.pgm" "$tmp/sample.pgm" >sample.pcx 2>/dev/null
ls -l sample.raw sample.pcx
