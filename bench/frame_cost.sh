#!/usr/bin/env bash
# Frame cost of the saver against its peers, side by side in one run.
#
# 1. The field's pixels: headless preview frames (both modes, three seeds,
#    frames 100/200/300 at 640x360) hashed and compared with the table in
#    tests/scene/frame_hashes.txt, so a speed figure is never read off a frame
#    that draws something else.
# 2. For each size, under a private Xvfb of that size: korvel3d full screen
#    (default settings), glmatrix -root -delay 0 and glxgears -fullscreen (each
#    where installed). Every program runs with bench/swap_counter preloaded,
#    which counts its glXSwapBuffers calls: one way of counting frames for all
#    three, whatever each prints. After WARMUP seconds (the field fills in its
#    first ten) the script takes MEASURE seconds of frames and of CPU time, of
#    the program (all its threads, llvmpipe's included) and of the X server,
#    from /proc/PID/stat. Ratios are total CPU per frame against glmatrix's.
# 3. Two 1920x1080 monitors side by side on one Xvfb (RandR monitors), with
#    korvel3d drawing one view on each: frames per monitor and cost per monitor.
#
# Usage: bench/frame_cost.sh [BUILD_DIR]
# Environment: SIZES ("1280x720 1920x1080 3840x2160"), WARMUP (25), PEER_WARMUP (8),
# MEASURE (15), GLMATRIX (/usr/libexec/xscreensaver/glmatrix), GLXGEARS (glxgears),
# DUAL (1: measure two monitors; 0: skip), PIXELS (1: compare the frames; 0: skip),
# BASELINE (another korvel3d to measure beside this one, named BASELINE_NAME).
set -euo pipefail
BUILD=${1:-build}
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
read -r -a SIZES <<<"${SIZES:-1280x720 1920x1080 3840x2160}"
WARMUP=${WARMUP:-25}
PEER_WARMUP=${PEER_WARMUP:-8}
MEASURE=${MEASURE:-15}
GLMATRIX=${GLMATRIX:-/usr/libexec/xscreensaver/glmatrix}
GLXGEARS=${GLXGEARS:-$(command -v glxgears || true)}
PROGRAM=$BUILD/app/korvel3d
# Another build of korvel3d (BASELINE=other/build/app/korvel3d) measured beside this one.
BASELINE=${BASELINE:-}
BASELINE_NAME=${BASELINE_NAME:-baseline}
COUNTER=$(readlink -f "$BUILD/bench/libswap_counter.so")
HASHER=$BUILD/tools/frame_hash
TICKS=$(getconf CLK_TCK)

WORK=$(mktemp -d)
XVFB=""
cleanup() {
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null && wait "$XVFB" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

cpu_seconds() {  # utime + stime of a process (all threads), in seconds; after the ")" of its name
  sed 's/.*) //' "/proc/$1/stat" | awk -v t="$TICKS" '{ print ($12 + $13) / t }'
}

swap_counts() {  # "COUNT" per drawable, one a line, from the counter's file
  [ -s "$1" ] && awk '{ print $2 }' "$1" || true
}

# --- 1. pixels ---------------------------------------------------------------
if [ "${PIXELS:-1}" = 1 ]; then
  echo "== The field's pixels (preview, 640x360) against tests/scene/frame_hashes.txt"
  same=0 total=0
  for mode in 3d 2d; do
    for seed in 1 2024 31337; do
      out=$WORK/frames-$mode-$seed
      KORVEL3D_CONFIG_DIR=$WORK/config XDG_CACHE_HOME=$WORK/cache \
        "$PROGRAM" --render "$out" --preview --mode $mode --seed $seed --size 640x360 --frames 300 2>/dev/null
      for frame in 100 200 300; do
        got=$("$HASHER" "$out/frame-00$frame.png" | cut -c1-16)
        want=$(awk -v m=$mode -v s=$seed -v f=$frame '$1 == m && $2 == s && $3 == f { print $4 }' \
               "$SOURCE/tests/scene/frame_hashes.txt")
        total=$((total + 1))
        if [ "$got" = "$want" ]; then
          verdict=identical; same=$((same + 1))
        else  # how far from the stored frame, e.g. "largest difference 1/255, 5 pixels differ"
          verdict="not $want: $("$HASHER" --diff "$SOURCE/tests/scene/frames/$mode-$seed-$frame.png" \
                                 "$out/frame-00$frame.png" || true)"
        fi
        printf "  %s seed %-5s frame %s  %s  %s\n" $mode $seed $frame "$got" "$verdict"
      done
      rm -rf "$out"
    done
  done
  echo "  $same of $total frames identical to the reference (tests/scene/frames)"
fi

# --- 2. one screen of each size ----------------------------------------------
start_xvfb() {  # WIDTHxHEIGHT: a private server; sets XVFB and DISPLAY_NAME
  rm -f "$WORK/display"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -noreset 3>"$WORK/display" >/dev/null 2>&1 &
  XVFB=$!
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  DISPLAY_NAME=":$(cat "$WORK/display")"
}

stop_xvfb() {
  kill "$XVFB" 2>/dev/null || true
  wait "$XVFB" 2>/dev/null || true
  XVFB=""
}

# measure WARMUP COMMAND...: runs it on DISPLAY_NAME and sets FPS (frames per second of
# its busiest drawable), VIEWS (drawables swapped while measured), CLIENT and SERVER
# (CPU seconds per second of the program and of the X server).
measure() {
  local warmup=$1; shift
  local counts=$WORK/swaps
  rm -f "$counts"
  DISPLAY=$DISPLAY_NAME KORVEL3D_CONFIG_DIR=$WORK/config XDG_CACHE_HOME=$WORK/cache \
    LD_PRELOAD=$COUNTER SWAP_COUNT_FILE=$counts "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$warmup"
  if ! kill -0 $pid 2>/dev/null; then
    FPS=0 VIEWS=0 CLIENT=0 SERVER=0
    echo "  ($1 ended before the measurement)" >&2
    return
  fi
  local before c0 x0 t0 after c1 x1 t1
  before=$(swap_counts "$counts"); c0=$(cpu_seconds $pid); x0=$(cpu_seconds "$XVFB"); t0=$(date +%s.%N)
  sleep "$MEASURE"
  after=$(swap_counts "$counts"); c1=$(cpu_seconds $pid); x1=$(cpu_seconds "$XVFB"); t1=$(date +%s.%N)
  kill -TERM $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  read -r FPS VIEWS CLIENT SERVER < <(paste <(echo "$before") <(echo "$after") |
    awk -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" '
      { d = ($2 == "" ? $1 : $2 - $1); if (d > 0) { views++; if (d > most) most = d } }
      END { t = t1 - t0; printf "%.2f %d %.4f %.4f\n", most / t, views, (c1 - c0) / t, (x1 - x0) / t }')
}

# row NAME [REF]: one line of the table from the last measure, its total against REF ms.
row() {
  awk -v name="$1" -v fps="$FPS" -v c="$CLIENT" -v x="$SERVER" -v ref="${2:-}" 'BEGIN {
    if (fps <= 0) { printf "  %-10s   no frames counted\n", name; exit }
    client = 1000 * c / fps; server = 1000 * x / fps; total = client + server
    ratio = (ref > 0) ? sprintf("%.2f", total / ref) : "-"
    printf "  %-10s %7.1f %9.1f %9.1f %9.1f %8.0f%% %8s\n", name, fps, client, server, total,
           100 * (c + x), ratio }'
}

echo
echo "== CPU per displayed frame, full screen (client + X server; ms), ratios against glmatrix"
for size in "${SIZES[@]}"; do
  echo "-- $size"
  printf "  %-10s %7s %9s %9s %9s %9s %8s\n" program fps client Xvfb total "CPU" "÷glmatrix"
  start_xvfb "$size"
  ref=""
  if [ -x "$GLMATRIX" ]; then
    measure "$PEER_WARMUP" "$GLMATRIX" -root -delay 0
    ref=$(awk -v fps="$FPS" -v c="$CLIENT" -v x="$SERVER" 'BEGIN { if (fps > 0) print 1000 * (c + x) / fps }')
    row glmatrix "$ref"
  else
    echo "  glmatrix   not installed ($GLMATRIX; apt-get install xscreensaver-gl)"
  fi
  measure "$WARMUP" "$PROGRAM"
  row korvel3d "$ref"
  if [ -n "$BASELINE" ]; then
    measure "$WARMUP" "$BASELINE"
    row "$BASELINE_NAME" "$ref"
  fi
  if [ -n "$GLXGEARS" ]; then
    measure "$PEER_WARMUP" "$GLXGEARS" -fullscreen
    row glxgears "$ref"
  else
    echo "  glxgears   not installed (apt-get install mesa-utils)"
  fi
  stop_xvfb
done

# --- 3. two monitors -----------------------------------------------------------
if [ "${DUAL:-1}" = 1 ]; then
  echo
  echo "== Two 1920x1080 monitors on one 3840x1080 screen: korvel3d, one view each"
  start_xvfb 3840x1080
  DISPLAY=$DISPLAY_NAME xrandr --setmonitor LEFT 1920/508x1080/286+0+0 screen >/dev/null
  DISPLAY=$DISPLAY_NAME xrandr --setmonitor '*RIGHT' 1920/508x1080/286+1920+0 none  >/dev/null
  dual() {  # NAME PROGRAM
    measure "$WARMUP" "$2"
    awk -v name="$1" -v fps="$FPS" -v views="$VIEWS" -v c="$CLIENT" -v x="$SERVER" 'BEGIN {
      if (fps <= 0 || views <= 0) { printf "  %-10s no frames counted\n", name; exit }
      total = 1000 * (c + x) / fps
      printf "  %-10s %d views at %.1f fps; per tick %.1f ms (client %.1f, Xvfb %.1f); per monitor %.1f ms; %.0f%% CPU\n",
             name, views, fps, total, 1000 * c / fps, 1000 * x / fps, total / views, 100 * (c + x) }'
  }
  dual korvel3d "$PROGRAM"
  if [ -n "$BASELINE" ]; then dual "$BASELINE_NAME" "$BASELINE"; fi
  stop_xvfb
fi
