#!/usr/bin/env bash
# What the live wallpaper costs when nobody sees it: the CPU of `korvel3d --background` at
# SIZE (default 1920x1080), its user and system time from /proc/PID/stat over WINDOW seconds
# after WARMUP seconds, first uncovered, then under a window of another client that covers
# the whole screen; and, once that window goes, the time until the wallpaper's next frame
# reaches the display server. On X11 (a private Xvfb; the cover is bench/cover_window, an
# override-redirect window the size of the screen) and on Wayland (a private headless sway;
# the cover is weston-terminal made full screen with swaymsg). The frames are counted by
# bench/swap_counter, preloaded into the saver: the time to the next frame is from the
# cover's kill to the first swap after it, polled every half millisecond. ROUNDS rounds
# (default 3), each printing the load average before it; then per measure the median and
# the range.
# Usage: bench/unseen.sh [BUILD_DIR]   (ROUNDS, WARMUP, WINDOW, SIZE in the environment)
set -euo pipefail
export LC_ALL=C
BUILD=${1:-build}
ROUNDS=${ROUNDS:-3}
WARMUP=${WARMUP:-5}
WINDOW=${WINDOW:-10}
SIZE=${SIZE:-1920x1080}
PROGRAM=$(readlink -f "$BUILD/app/korvel3d")
COVER=$(readlink -f "$BUILD/bench/cover_window")
COUNTER=$(readlink -f "$BUILD/bench/libswap_counter.so")
TERMINAL=${TERMINAL:-/usr/bin/weston-terminal}
[ -x "$PROGRAM" ] && [ -x "$COVER" ] && [ -f "$COUNTER" ] || {
  echo "unseen.sh: build $BUILD/app/korvel3d, $BUILD/bench/cover_window and $BUILD/bench/libswap_counter.so first" >&2
  exit 1
}
TICKS=$(getconf CLK_TCK)

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/config"

# utime + stime of a process, in clock ticks (the fields after the command's parentheses).
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# CPU per second of the process over WINDOW seconds, in per cent of one core.
cpu_share() {
  local before after
  before=$(ticks "$1")
  sleep "$WINDOW"
  after=$(ticks "$1")
  awk -v d=$((after - before)) -v t="$TICKS" -v w="$WINDOW" 'BEGIN { printf "%.1f", 100 * d / t / w }'
}

# Kills the cover and prints the milliseconds until the swap counter moves on (- after 5 s).
uncover_to_frame() {
  python3 - "$1" "$2" <<'EOF'
import os, signal, sys, time
cover, counts = int(sys.argv[1]), sys.argv[2]
def swaps():
    try:
        with open(counts) as f:
            return sum(int(line.split()[1]) for line in f if line.strip())
    except (OSError, ValueError, IndexError):
        return 0
before = swaps()
start = time.monotonic()
os.kill(cover, signal.SIGTERM)
while time.monotonic() - start < 5:
    if swaps() > before:
        print(f"{(time.monotonic() - start) * 1000:.1f}")
        sys.exit(0)
    time.sleep(0.0005)
print("-")
EOF
}

# Ends the processes and waits until they are gone (the saver is no child of this shell).
stop() {
  kill "$@" 2>/dev/null || true
  for pid in "$@"; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  done
  wait 2>/dev/null || true
}

# The saver as the wallpaper with the swap counter; its pid.
start_wallpaper() {
  rm -f "$work/swaps"
  env -u XSCREENSAVER_WINDOW -u WAYLAND_DISPLAY -u DISPLAY KORVEL3D_CONFIG_DIR="$work/config" LD_PRELOAD="$COUNTER" SWAP_COUNT_FILE="$work/swaps" \
    "$@" "$PROGRAM" --background >/dev/null 2>"$work/wallpaper.log" &
  echo $!
}

x11_round() {
  Xvfb -displayfd 3 -screen 0 "${SIZE}x24" -noreset 3>"$work/display" >/dev/null 2>&1 &
  local xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  local display=":$(cat "$work/display")"
  local saver
  saver=$(start_wallpaper DISPLAY="$display")
  pids+=("$saver")
  sleep "$WARMUP"
  echo "x11-uncovered-cpu $(cpu_share "$saver")"
  DISPLAY=$display "$COVER" >"$work/cover.out" &
  local cover=$!
  for _ in $(seq 100); do grep -q covered "$work/cover.out" 2>/dev/null && break; sleep 0.05; done
  sleep "$WARMUP"
  echo "x11-covered-cpu $(cpu_share "$saver")"
  echo "x11-uncover-ms $(uncover_to_frame "$cover" "$work/swaps")"
  wait "$cover" 2>/dev/null || true
  stop "$saver" "$xvfb"
  rm -f "$work/display"
}

wayland_round() {
  local runtime=$work/runtime
  rm -rf "$runtime"
  mkdir -m 700 "$runtime"
  printf 'xwayland disable\noutput HEADLESS-1 resolution %s position 0 0\n' "$SIZE" >"$work/sway.conf"
  chmod 644 "$work/sway.conf"
  # sway refuses to run as root: then it runs as nobody, in a runtime folder of nobody's.
  local as=()
  if [ "$(id -u)" = 0 ]; then
    chown nobody:nogroup "$runtime"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  "${as[@]}" env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 sway -c "$work/sway.conf" \
    >"$work/sway.log" 2>&1 &
  local sway=$!
  pids+=("$sway")
  local socket="" ipc=""
  for _ in $(seq 100); do
    socket=$(find "$runtime" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' -printf '%f\n' 2>/dev/null | head -1)
    ipc=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*.sock' 2>/dev/null | head -1)
    [ -n "$socket" ] && [ -n "$ipc" ] && break
    sleep 0.1
  done
  [ -n "$socket" ] && [ -n "$ipc" ] || { echo "unseen.sh: sway did not start: $(cat "$work/sway.log")" >&2; return 1; }
  local saver
  saver=$(start_wallpaper XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket")
  pids+=("$saver")
  sleep "$WARMUP"
  echo "wayland-uncovered-cpu $(cpu_share "$saver")"
  XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket DISPLAY= "$TERMINAL" >/dev/null 2>&1 &
  local cover=$!
  for _ in $(seq 100); do
    SWAYSOCK=$ipc swaymsg -t get_tree 2>/dev/null | grep -q "\"pid\": $cover," && break
    sleep 0.05
  done
  SWAYSOCK=$ipc swaymsg "[pid=$cover] fullscreen enable" >/dev/null
  sleep "$WARMUP"
  echo "wayland-covered-cpu $(cpu_share "$saver")"
  echo "wayland-uncover-ms $(uncover_to_frame "$cover" "$work/swaps")"
  wait "$cover" 2>/dev/null || true
  stop "$saver" "$sway"
}

have_wayland=1
command -v sway >/dev/null && command -v swaymsg >/dev/null && [ -x "$TERMINAL" ] || {
  have_wayland=0
  echo "unseen.sh: sway, swaymsg or $TERMINAL is missing: X11 only" >&2
}

echo "== the unseen wallpaper: korvel3d --background at $SIZE, $ROUNDS rounds (${WARMUP} s warm-up, ${WINDOW} s measured)"
for round in $(seq "$ROUNDS"); do
  echo "  round $round: load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  x11_round
  if [ "$have_wayland" = 1 ]; then wayland_round; fi
done >"$work/results"

awk '
  function median(a, n,   i, j, x) {
    for (i = 1; i < n; i++) for (j = i; j > 0 && a[j - 1] > a[j]; j--) { x = a[j]; a[j] = a[j - 1]; a[j - 1] = x }
    return (n % 2) ? a[int(n / 2)] : (a[n / 2 - 1] + a[n / 2]) / 2
  }
  !($1 in n) { order[count++] = $1; n[$1] = 0 }
  $2 == "-" { missed[$1]++; next }
  { value[$1, n[$1]++] = $2 }
  END {
    printf "  %-24s %8s %8s %8s\n", "measure", "median", "least", "most"
    for (k = 0; k < count; k++) {
      m = order[k]
      if (!n[m]) { printf "  %-24s no value\n", m; continue }
      split("", v)
      for (i = 0; i < n[m]; i++) v[i] = value[m, i]
      med = median(v, n[m])
      printf "  %-24s %8.1f %8.1f %8.1f", m, med, v[0], v[n[m] - 1]
      if (missed[m]) printf "  (%d rounds without a frame)", missed[m]
      print ""
    }
    print "  (cpu: per cent of one core, user and system time; uncover-ms: milliseconds to the next frame)"
  }' "$work/results"
