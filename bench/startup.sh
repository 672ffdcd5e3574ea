#!/usr/bin/env bash
# Start-up to the first frame on screen: the time from exec of `korvel3d` (full
# screen, default settings) to its first buffer swap reaching the X server, under
# a private Xvfb. bench/first_swap_clock (preloaded) takes the time at the swap.
# One run first warms the file cache and writes the preference file; then RUNS
# runs are timed, and their median, fastest and slowest are printed.
# Usage: bench/startup.sh [BUILD_DIR] [SIZE]   (size defaults to 1920x1080)
set -euo pipefail
export LC_ALL=C
BUILD=${1:-build}
SIZE=${2:-1920x1080}
RUNS=${RUNS:-15}
PROGRAM=$BUILD/app/korvel3d
CLOCK=$(readlink -f "$BUILD/bench/libfirst_swap_clock.so")
[ -x "$PROGRAM" ] && [ -f "$CLOCK" ] || { echo "startup.sh: build $PROGRAM and $CLOCK first" >&2; exit 1; }

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${SIZE}x24" -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"
mkdir "$work/config"

# Prints the milliseconds of one run, or "-" when no frame came within 10 s.
one_run() {
  rm -f "$work/first"
  (
    export DISPLAY=$display KORVEL3D_CONFIG_DIR=$work/config LD_PRELOAD=$CLOCK FIRST_SWAP_FILE=$work/first
    FIRST_SWAP_START=$EPOCHREALTIME exec "$PROGRAM"
  ) >/dev/null 2>&1 &
  local saver=$!
  for _ in $(seq 200); do [ -s "$work/first" ] && break; sleep 0.05; done
  kill -TERM $saver 2>/dev/null || true
  wait $saver 2>/dev/null || true
  if [ -s "$work/first" ]; then cat "$work/first"; else echo "-"; fi
}

one_run >/dev/null
times=()
for _ in $(seq "$RUNS"); do times+=("$(one_run)"); done
printf '%s\n' "${times[@]}" | sort -n | awk -v size="$SIZE" -v runs="$RUNS" '
  $1 == "-" { missed++; next }
  { t[n++] = $1 }
  END {
    if (n == 0) { printf "%-10s no first frame in %d runs\n", size, runs; exit 1 }
    median = (n % 2) ? t[int(n / 2)] : (t[n / 2 - 1] + t[n / 2]) / 2
    printf "%-10s start-up to the first frame: median %.1f ms, fastest %.1f ms, slowest %.1f ms (%d runs", size, median, t[0], t[n - 1], n
    if (missed) printf ", %d without a frame", missed
    print ")"
  }'
