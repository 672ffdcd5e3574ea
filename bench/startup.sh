#!/usr/bin/env bash
# Start-up to the first frame on screen: the time from exec of `korvel3d` (full
# screen, default settings) to its first buffer swap reaching the X server, under
# a private Xvfb, beside what other programs pay on the same display in the same
# run: bench/first_frame_floor (the least a GLX program pays: load the driver,
# make a context, clear, swap), and where installed glxgears -fullscreen and
# XScreenSaver's glmatrix -root. bench/first_swap_clock (preloaded) takes the time
# at each program's first swap and ends it there. One untimed round first warms
# the file cache and writes the saver's preference file; then RUNS rounds, each
# program once a round: per program the median, fastest and slowest wall time,
# the median CPU time until then (all its threads; steadier on a busy machine)
# and the ratio of medians against the floor. korvel3d-set is the saver drawing a set of
# its own (CUSTOM_SET, 24 Greek capitals by default) from a warm glyph cache, beside the
# default; its one cold start, with the cache empty, comes before every other run and is
# reported on its own. The runs start once the load average has settled below 0.5
# (bench/quiet_load.sh).
# On a machine busy with other work, REALTIME=1 runs the server and the programs
# under a real-time scheduling class (chrt, as root).
# Usage: bench/startup.sh [BUILD_DIR] [SIZE]   (size defaults to 1920x1080)
set -euo pipefail
# shellcheck source=bench/quiet_load.sh
. "$(dirname "$0")/quiet_load.sh"
export LC_ALL=C
BUILD=${1:-build}
SIZE=${2:-1920x1080}
RUNS=${RUNS:-15}
PROGRAM=$BUILD/app/korvel3d
FLOOR=$BUILD/bench/first_frame_floor
CLOCK=$(readlink -f "$BUILD/bench/libfirst_swap_clock.so")
GLMATRIX=${GLMATRIX:-/usr/libexec/xscreensaver/glmatrix}
GLXGEARS=${GLXGEARS:-$(command -v glxgears || true)}
[ -x "$PROGRAM" ] && [ -x "$FLOOR" ] && [ -f "$CLOCK" ] || {
  echo "startup.sh: build $PROGRAM, $FLOOR and $CLOCK first" >&2
  exit 1
}

RUN=()
[ "${REALTIME:-0}" = 1 ] && RUN=(chrt -f 10)

# name and command line of each program measured; the floor first.
CUSTOM_SET=${CUSTOM_SET:-ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ}
names=(floor korvel3d korvel3d-set)
commands=("$FLOOR" "$PROGRAM" "$PROGRAM --glyphs=$CUSTOM_SET")
if [ -n "$GLXGEARS" ] && [ -x "$GLXGEARS" ]; then names+=(glxgears); commands+=("$GLXGEARS -fullscreen"); fi
if [ -x "$GLMATRIX" ]; then names+=(glmatrix); commands+=("$GLMATRIX -root"); fi

work=$(mktemp -d)
"${RUN[@]}" Xvfb -displayfd 3 -screen 0 "${SIZE}x24" -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"
mkdir "$work/config" "$work/cache"

# Prints "WALL CPU" milliseconds of one run of the command line, or "-" when no
# frame came within 10 s.
one_run() {
  rm -f "$work/first"
  (
    export DISPLAY=$display KORVEL3D_CONFIG_DIR=$work/config XDG_CACHE_HOME=$work/cache LD_PRELOAD=$CLOCK FIRST_SWAP_FILE=$work/first FIRST_SWAP_EXIT=1
    # shellcheck disable=SC2086  # the command line splits into the program and its options
    FIRST_SWAP_START=$EPOCHREALTIME exec "${RUN[@]}" $1
  ) >/dev/null 2>&1 &
  local started=$!
  for _ in $(seq 1000); do [ -s "$work/first" ] && break; sleep 0.01; done
  kill -TERM $started 2>/dev/null || true
  wait $started 2>/dev/null || true
  if [ -s "$work/first" ]; then cat "$work/first"; else echo "-"; fi
}

wait_for_quiet_load
echo "== load average $load (5 min: $load5) after $waited s waiting for it to settle$busy"
cold=$(one_run "${commands[2]}")
for i in "${!names[@]}"; do one_run "${commands[$i]}" >/dev/null; done
for _ in $(seq "$RUNS"); do
  for i in "${!names[@]}"; do echo "${names[$i]} $(one_run "${commands[$i]}")"; done
done >"$work/times"

echo "== start-up to the first frame on screen, $SIZE, $RUNS runs each (ms)"
awk '
  function median(a, n,   i, j, x) {
    for (i = 1; i < n; i++) for (j = i; j > 0 && a[j - 1] > a[j]; j--) { x = a[j]; a[j] = a[j - 1]; a[j - 1] = x }
    return (n % 2) ? a[int(n / 2)] : (a[n / 2 - 1] + a[n / 2]) / 2
  }
  !($1 in seen) { seen[$1] = 1; order[count++] = $1 }
  $2 == "-" { missed[$1]++; next }
  { i = n[$1] + 0; wall[$1, i] = $2; cpu[$1, i] = $3; n[$1] = i + 1 }
  END {
    printf "  %-10s %8s %8s %8s %8s %8s\n", "program", "median", "fastest", "slowest", "CPU", "÷floor"
    for (k = 0; k < count; k++) {
      p = order[k]
      if (!n[p]) { printf "  %-10s no first frame\n", p; continue }
      split("", w); split("", c)
      for (i = 0; i < n[p]; i++) { w[i] = wall[p, i]; c[i] = cpu[p, i] }
      m = median(w, n[p]); mc = median(c, n[p])
      if (p == "floor") floor = m
      median_of[p] = m
      printf "  %-10s %8.1f %8.1f %8.1f %8.1f %8.2f", p, m, w[0], w[n[p] - 1], mc, floor ? m / floor : 0
      if (missed[p]) printf "  (%d runs without a frame)", missed[p]
      print ""
    }
    if (median_of["korvel3d"] && median_of["korvel3d-set"])
      printf "  korvel3d-set ÷ korvel3d: %.2f (its own set from a warm cache)\n", median_of["korvel3d-set"] / median_of["korvel3d"]
  }' "$work/times"
echo "  korvel3d-set, first start with an empty cache (wall CPU, ms): $cold"
uptime | sed 's/.*load/load/'
