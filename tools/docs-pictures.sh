#!/bin/sh
# Draws the README's pictures: the settings sheet with its live preview, and the
# overlay (banner and clock) at 720p beside a crop of the same frame at 4K.
#   tools/docs-pictures.sh [BUILD]     (default build/; writes into docs/)
# Needs Xvfb, xwd and ImageMagick (apt-get install xvfb x11-apps imagemagick).
set -eu
build=${1:-build}
program=$build/app/korvel3d
work=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT

# The sheet on a private X server, with the defaults in a settings folder of its own.
Xvfb -displayfd 3 -screen 0 1400x900x24 -noreset 3>"$work/display" 2>/dev/null &
server=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
display=:$(cat "$work/display")
mkdir "$work/config"
DISPLAY=$display KORVEL3D_CONFIG_DIR=$work/config "$program" --configure 2>/dev/null &
sheet=$!
sleep 10  # the preview's first seconds of falling code
DISPLAY=$display xwd -silent -name "Korvel 3D Settings" | convert xwd:- docs/sheet.png
kill $sheet

# 18 s at two frames a second: the intro is over, a banner has come in, the clock shows.
for size in 1280x720 3840x2160; do
  "$program" --render "$work/$size" --frames 36 --fps 2 --size $size --seed 7 --clock >/dev/null
done
# The same part of both frames, one pixel for one: the middle three fifths across and the
# top three fifths down, where the banner and the clock are.
convert "$work/1280x720/frame-00036.png" -crop 768x432+256+0 +repage docs/overlay_720p_crop.png
convert "$work/3840x2160/frame-00036.png" -crop 2304x1296+768+0 +repage docs/overlay_4k_crop.png
