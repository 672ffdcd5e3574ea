#!/usr/bin/env bash
# Frame cost of the saver against its peers, measured so that a figure can be repeated.
#
# 1. The field's pixels: headless preview frames (both modes, three seeds, frames
#    100/200/300 at 640x360) hashed and compared with tests/scene/frame_hashes.txt, so a
#    speed figure is never read off a frame that draws something else.
# 2. ROUNDS rounds (3). In each, for each size, every program runs once, the order turning
#    by one each round, each on a fresh private Xvfb of that size: korvel3d full screen
#    (default settings, a fresh preference folder: the 3-D field, and with --mode 2d the
#    flat one), glmatrix -root -delay 0 and glxgears -fullscreen (where installed), and
#    BASELINE if given. Every program is treated alike: from its start FIRST seconds (60)
#    are measured as "first minute" (the saver's intro, first banners and the lines filling
#    in are in it), then at once STEADY seconds (12) as "steady". At the sizes not in
#    FIRST_SIZES only the steady figure is taken, after WARMUP seconds (25) for every program.
#    Frames are counted the same way for all: bench/swap_counter, preloaded, counts each
#    program's glXSwapBuffers/eglSwapBuffers. CPU is the program's (all threads, llvmpipe's
#    included) plus the X server's, from /proc/PID/stat, per counted frame.
#    Before each round the bench waits (up to LOAD_WAIT seconds, 600) for the one-minute
#    load average to fall below 0.5, since the round before leaves its own two busy cores
#    in it; the load is printed, and a round that still starts above 0.5 is marked busy. The summary gives, per figure and per ratio (each ratio taken within a
#    round, then summarised), the median and the range over the rounds.
# 3. DUAL=1: two 1920x1080 RandR monitors on one Xvfb, korvel3d drawing one view on each,
#    once, after the rounds.
#
# Usage: bench/frame_cost.sh [BUILD_DIR]
# Environment: ROUNDS (3), LOAD_WAIT (600), SIZES ("1920x1080 3840x2160"), FIRST_SIZES ("1920x1080"),
# FIRST (60), STEADY (12), WARMUP (25), GLMATRIX (/usr/libexec/xscreensaver/glmatrix), GLXGEARS
# (glxgears), PIXELS (1), DUAL (0), BASELINE (another korvel3d, named BASELINE_NAME).
set -euo pipefail
# shellcheck source=bench/quiet_load.sh
. "$(dirname "$0")/quiet_load.sh"
BUILD=${1:-build}
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
read -r -a SIZES <<<"${SIZES:-1920x1080 3840x2160}"
FIRST_SIZES=" ${FIRST_SIZES:-1920x1080} "
ROUNDS=${ROUNDS:-3}
FIRST=${FIRST:-60}
STEADY=${STEADY:-12}
WARMUP=${WARMUP:-25}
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

# --- 2. rounds of every program at each size ----------------------------------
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

frames_total() {  # every frame the counter has seen, all drawables
  [ -s "$1" ] && awk '{ n += $2 } END { print n + 0 }' "$1" || echo 0
}

snapshot() {  # PID COUNTS: "frames program-CPU server-CPU wall"
  echo "$(frames_total "$2") $(cpu_seconds "$1") $(cpu_seconds "$XVFB") $(date +%s.%N)"
}

# per_frame A B: "ms-per-frame fps" between two snapshots (client and server CPU together)
per_frame() {
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ")
    f = y[1] - x[1]; t = y[4] - x[4]
    if (f <= 0 || t <= 0) { print "nan 0"; exit }
    printf "%.2f %.2f\n", 1000 * ((y[2] - x[2]) + (y[3] - x[3])) / f, f / t }'
}

RESULTS=$WORK/results  # lines: ROUND SIZE PROGRAM PHASE MS FPS
: >"$RESULTS"

# run_one ROUND SIZE NAME COMMAND...: one program on a fresh server, both phases.
run_one() {
  local round=$1 size=$2 name=$3; shift 3
  local counts=$WORK/swaps first=1
  case "$FIRST_SIZES" in *" $size "*) ;; *) first=0 ;; esac
  rm -f "$counts"; rm -rf "$WORK/config"
  start_xvfb "$size"
  DISPLAY=$DISPLAY_NAME KORVEL3D_CONFIG_DIR=$WORK/config XDG_CACHE_HOME=$WORK/cache \
    LD_PRELOAD=$COUNTER SWAP_COUNT_FILE=$counts "$@" >/dev/null 2>&1 &
  local pid=$! s0 s1 s2
  s0=$(snapshot $pid "$counts")
  if [ $first = 1 ]; then sleep "$FIRST"; else sleep "$WARMUP"; fi
  if ! kill -0 $pid 2>/dev/null; then
    echo "  $name ended before it was measured" >&2
    stop_xvfb; return
  fi
  s1=$(snapshot $pid "$counts")
  sleep "$STEADY"
  s2=$(snapshot $pid "$counts")
  kill -TERM $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  stop_xvfb
  [ $first = 1 ] && echo "$round $size $name first $(per_frame "$s0" "$s1")" >>"$RESULTS"
  echo "$round $size $name steady $(per_frame "$s1" "$s2")" >>"$RESULTS"
  tail -n $((first + 1)) "$RESULTS" | awk '{ printf "    %-9s %-10s %-7s %7.2f ms a frame at %5.1f fps\n", $2, $3, $4, $5, $6 }'
}

PROGRAMS=("korvel3d" "korvel3d-2d")
[ -x "$GLMATRIX" ] && PROGRAMS+=("glmatrix") || echo "glmatrix not installed ($GLMATRIX; apt-get install xscreensaver-gl)"
[ -n "$GLXGEARS" ] && PROGRAMS+=("glxgears") || echo "glxgears not installed (apt-get install mesa-utils)"
[ -n "$BASELINE" ] && PROGRAMS+=("$BASELINE_NAME")

command_of() {  # NAME: the command line that runs it
  case $1 in
    korvel3d) echo "$PROGRAM" ;;
    korvel3d-2d) echo "$PROGRAM --mode 2d" ;;
    glmatrix) echo "$GLMATRIX -root -delay 0" ;;
    glxgears) echo "$GLXGEARS -fullscreen" ;;
    *) echo "$BASELINE" ;;
  esac
}

echo
echo "== CPU per displayed frame, client + X server, $ROUNDS rounds; first $FIRST s from start, then $STEADY s steady"
for round in $(seq "$ROUNDS"); do
  wait_for_quiet_load
  echo "-- round $round, load average $load (5 min: $load5), after $waited s waiting for it to settle$busy"
  echo "$round load $load" >>"$WORK/loads"
  count=${#PROGRAMS[@]}
  for size in "${SIZES[@]}"; do
    for i in $(seq 0 $((count - 1))); do
      name=${PROGRAMS[$(((i + round - 1) % count))]}
      # The flat mode and the floor only where the first minute is measured.
      case "$FIRST_SIZES" in *" $size "*) ;; *) [ "$name" = korvel3d-2d ] && continue ;; esac
      read -r -a cmd <<<"$(command_of "$name")"
      run_one "$round" "$size" "$name" "${cmd[@]}"
    done
  done
done

echo
echo "== Summary: median [range] over $ROUNDS rounds"
# The machine beside its figures: another machine of the same kind may differ twofold.
bash "$SOURCE/bench/machine.sh" "$BUILD" | sed 's/^/  /'
awk -v rounds="$ROUNDS" -v sizes="${SIZES[*]}" -v programs="${PROGRAMS[*]}" '
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
    lo = v[1]; hi = v[n]
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  function show(label, list, unit,   m) {
    if (list == "") return
    m = median(list)
    printf "  %-40s %8.2f%s [%.2f-%.2f]\n", label, m, unit, lo, hi
  }
  function ratio(size, top, bottom, phase,   r, round, a, b) {
    r = ""
    for (round = 1; round <= rounds; round++) {
      a = v[round " " size " " top " " phase]; b = v[round " " size " " bottom " " phase]
      if (a > 0 && b > 0) r = r " " a / b
    }
    return r
  }
  { key = $2 " " $3 " " $4; ms[key] = ms[key] " " $5; fps[key] = fps[key] " " $6; v[$1 " " key] = $5 }
  END {
    ns = split(sizes, size, " "); np = split(programs, program, " ")
    for (i = 1; i <= ns; i++) {
      print "-- " size[i] ": CPU a frame (client + X server), frames a second"
      for (ph = 1; ph <= 2; ph++) {
        phase = ph == 1 ? "first" : "steady"
        for (j = 1; j <= np; j++) {
          key = size[i] " " program[j] " " phase
          if (ms[key] == "") continue
          show(program[j] ", " phase, ms[key], " ms"); show(program[j] ", " phase ", fps", fps[key], "")
        }
      }
      show("korvel3d / glmatrix, first minute", ratio(size[i], "korvel3d", "glmatrix", "first"), "")
      show("korvel3d / glmatrix, steady", ratio(size[i], "korvel3d", "glmatrix", "steady"), "")
      show("flat / 3-D, first minute", ratio(size[i], "korvel3d-2d", "korvel3d", "first"), "")
      show("flat / 3-D, steady", ratio(size[i], "korvel3d-2d", "korvel3d", "steady"), "")
      r = ""
      for (round = 1; round <= rounds; round++) {
        a = v[round " " size[i] " korvel3d first"]; b = v[round " " size[i] " korvel3d steady"]
        if (a > 0 && b > 0) r = r " " a / b
      }
      show("korvel3d first minute / steady", r, "")
    }
  }' "$RESULTS"
echo "  load average before each round: $(awk '{ printf "%s%s", sep, $3; sep = ", " }' "$WORK/loads")"

# --- 3. two monitors -----------------------------------------------------------
if [ "${DUAL:-0}" = 1 ]; then
  echo
  echo "== Two 1920x1080 monitors on one 3840x1080 screen: korvel3d, one view each"
  start_xvfb 3840x1080
  DISPLAY=$DISPLAY_NAME xrandr --setmonitor LEFT 1920/508x1080/286+0+0 screen >/dev/null
  DISPLAY=$DISPLAY_NAME xrandr --setmonitor '*RIGHT' 1920/508x1080/286+1920+0 none  >/dev/null
  # measure WARMUP COMMAND...: FPS (frames per second of the busiest drawable), VIEWS
  # (drawables swapped), CLIENT and SERVER (CPU seconds per second) over STEADY seconds.
  measure() {
    local warmup=$1; shift
    local counts=$WORK/swaps
    rm -f "$counts"
    DISPLAY=$DISPLAY_NAME KORVEL3D_CONFIG_DIR=$WORK/config XDG_CACHE_HOME=$WORK/cache \
      LD_PRELOAD=$COUNTER SWAP_COUNT_FILE=$counts "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep "$warmup"
    local before c0 x0 t0 after c1 x1 t1
    before=$(swap_counts "$counts"); c0=$(cpu_seconds $pid); x0=$(cpu_seconds "$XVFB"); t0=$(date +%s.%N)
    sleep "$STEADY"
    after=$(swap_counts "$counts"); c1=$(cpu_seconds $pid); x1=$(cpu_seconds "$XVFB"); t1=$(date +%s.%N)
    kill -TERM $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    read -r FPS VIEWS CLIENT SERVER < <(paste <(echo "$before") <(echo "$after") |
      awk -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" '
        { d = ($2 == "" ? $1 : $2 - $1); if (d > 0) { views++; if (d > most) most = d } }
        END { t = t1 - t0; printf "%.2f %d %.4f %.4f\n", most / t, views, (c1 - c0) / t, (x1 - x0) / t }')
  }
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
