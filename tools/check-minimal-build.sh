#!/usr/bin/env bash
# tools/check-minimal-build.sh [BUILD]: builds Korvel 3D with every optional back end off
# (-DKORVEL_WAYLAND=OFF -DKORVEL_SETTINGS=OFF), as a packager of an X11-only saver would,
# and checks the result: it links neither libwayland nor GTK, draws in a window on a
# private Xvfb, and says in one line what --configure and --backend wayland cannot do.
set -euo pipefail
build=${1:-build-minimal}
cd "$(dirname "$0")/.."

cmake -S . -B "$build" -DKORVEL_WAYLAND=OFF -DKORVEL_SETTINGS=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
program=$build/app/korvel3d

fail() { echo "check-minimal-build: $*" >&2; exit 1; }
[ ! -e "$build/app/korvel3d-settings" ] || fail "the settings program was built"
libraries=$(ldd "$program")
if grep -Eq 'libwayland|libgtk|libgdk' <<<"$libraries"; then
  fail "$program links what this build leaves out:"$'\n'"$(grep -E 'libwayland|libgtk|libgdk' <<<"$libraries")"
fi

said=$("$program" --configure 2>&1) && fail "--configure succeeded without a settings program"
grep -q 'no settings program' <<<"$said" || fail "--configure said: $said"

# A few seconds in a window on a private X server; the frame counter says it drew.
said=$(xvfb-run -a -s "-screen 0 1280x720x24" sh -c \
  'timeout 9 "$0" --window 640x360 --backend wayland --fps; echo "status $?"' "$program" 2>&1)
grep -q '^status 124$' <<<"$said" || fail "korvel3d --window did not run until stopped: $said"
grep -q 'no Wayland back end' <<<"$said" || fail "--backend wayland said nothing of the missing back end: $said"
grep -q 'frames per second' <<<"$said" || fail "no frames were drawn: $said"
echo "check-minimal-build: $program links no Wayland or GTK library and draws on X11"
