#!/bin/sh
# Draws the README's pictures: the settings sheet with its live preview, and the
# overlay (banner and clock) at 720p beside a crop of the same frame at 4K.
#   tools/docs-pictures.sh [BUILD]     (default build/; writes into docs/)
# Needs Xvfb, xwd, xdotool and ImageMagick (apt-get install xvfb x11-apps xdotool imagemagick).
set -eu
build=${1:-build}
program=$build/app/korvel3d
work=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT

# The sheet on a private 1920 x 1080 X server at GDK_SCALE=2, with the defaults in a settings
# folder of its own, its controls scrolled to the Glyphs group (the wheel over the scroll bar,
# where it moves no slider); the whole screen is the picture.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset 3>"$work/display" 2>/dev/null &
server=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
display=:$(cat "$work/display")
mkdir "$work/config"
DISPLAY=$display GDK_SCALE=2 KORVEL3D_CONFIG_DIR=$work/config "$program" --configure 2>/dev/null &
sheet=$!
sleep 6
DISPLAY=$display xdotool mousemove 1773 600
for step in 1 2 3 4 5; do DISPLAY=$display xdotool click 5; sleep 0.2; done
DISPLAY=$display xdotool mousemove 1919 1079
sleep 4  # the preview's first seconds of falling code
DISPLAY=$display xwd -silent -root | convert xwd:- docs/sheet.png
kill $sheet

# 18 s at two frames a second: the intro is over, a banner has come in, the clock shows.
for size in 1280x720 3840x2160; do
  "$program" --render "$work/$size" --frames 36 --fps 2 --size $size --seed 7 --clock >/dev/null
done
# The same part of both frames, one pixel for one: the middle three fifths across and the
# top three fifths down, where the banner and the clock are.
convert "$work/1280x720/frame-00036.png" -crop 768x432+256+0 +repage docs/overlay_720p_crop.png
convert "$work/3840x2160/frame-00036.png" -crop 2304x1296+768+0 +repage docs/overlay_4k_crop.png

# Three glyph sets side by side, the same seed, eight seconds in, as the preview draws them:
# binary, the Greek capitals as a set of one's own, and the design's glyphs.
for set in binary ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ design; do
  XDG_CACHE_HOME=$work/cache "$program" --render "$work/set-$set" --frames 64 --fps 8 --size 640x360 \
    --seed 7 --preview --glyphs "$set" >/dev/null
done
convert "$work/set-binary/frame-00064.png" "$work/set-ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ/frame-00064.png" \
  "$work/set-design/frame-00064.png" +append docs/glyph_sets.png
