#!/usr/bin/env bash
# Start-up to the first frame on screen: the time from exec of `korvel3d` (full
# screen, default settings) to its first buffer swap reaching the X server, under
# a private Xvfb. bench/first_swap_clock (preloaded) takes the time at the swap.
# One run first warms the file cache and writes the preference file; then RUNS
# runs are timed: the median, fastest and slowest wall time, and the median CPU
# time of the program until then (all its threads; steadier on a busy machine).
# On a machine busy with other work, REALTIME=1 runs the server and the saver
# under a real-time scheduling class (chrt, as root) so the figure shows the
# saver's own start-up. Each run ends itself right after its first frame.
# Usage: bench/startup.sh [BUILD_DIR] [SIZE]   (size defaults to 1920x1080)
set -euo pipefail
export LC_ALL=C
BUILD=${1:-build}
SIZE=${2:-1920x1080}
RUNS=${RUNS:-15}
PROGRAM=$BUILD/app/korvel3d
CLOCK=$(readlink -f "$BUILD/bench/libfirst_swap_clock.so")
[ -x "$PROGRAM" ] && [ -f "$CLOCK" ] || { echo "startup.sh: build $PROGRAM and $CLOCK first" >&2; exit 1; }

RUN=()
[ "${REALTIME:-0}" = 1 ] && RUN=(chrt -f 10)

work=$(mktemp -d)
"${RUN[@]}" Xvfb -displayfd 3 -screen 0 "${SIZE}x24" -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"
mkdir "$work/config"

# Prints "WALL CPU" milliseconds of one run, or "-" when no frame came within 10 s.
one_run() {
  rm -f "$work/first"
  (
    export DISPLAY=$display KORVEL3D_CONFIG_DIR=$work/config LD_PRELOAD=$CLOCK FIRST_SWAP_FILE=$work/first FIRST_SWAP_EXIT=1
    FIRST_SWAP_START=$EPOCHREALTIME exec "${RUN[@]}" "$PROGRAM"
  ) >/dev/null 2>&1 &
  local saver=$!
  for _ in $(seq 1000); do [ -s "$work/first" ] && break; sleep 0.01; done
  kill -TERM $saver 2>/dev/null || true
  wait $saver 2>/dev/null || true
  if [ -s "$work/first" ]; then cat "$work/first"; else echo "-"; fi
}

one_run >/dev/null
times=()
for _ in $(seq "$RUNS"); do times+=("$(one_run)"); done
printf '%s\n' "${times[@]}" | awk -v size="$SIZE" -v runs="$RUNS" '
  function median(a, n,   i, j, x) {
    for (i = 1; i < n; i++) for (j = i; j > 0 && a[j - 1] > a[j]; j--) { x = a[j]; a[j] = a[j - 1]; a[j - 1] = x }
    return (n % 2) ? a[int(n / 2)] : (a[n / 2 - 1] + a[n / 2]) / 2
  }
  BEGIN { n = 0; missed = 0 }
  $1 == "-" { missed++; next }
  { wall[n] = $1; cpu[n] = $2; n++ }
  END {
    if (n == 0) { printf "%-10s no first frame in %d runs\n", size, runs; exit 1 }
    m = median(wall, n); c = median(cpu, n)
    printf "%-10s start-up to the first frame: median %.1f ms (fastest %.1f, slowest %.1f), CPU %.1f ms; %d runs",
           size, m, wall[0], wall[n - 1], c, n
    if (missed) printf ", %d without a frame", missed
    print ""
  }'
uptime | sed 's/.*load/load/'
