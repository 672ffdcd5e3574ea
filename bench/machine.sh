#!/usr/bin/env bash
# The machine a figure was measured on, printed beside it: a frame's cost on llvmpipe follows
# the processor's vector units and the renderer's vector width as much as the code, so a
# figure without them cannot be compared with another machine's.
#   bench/machine.sh [BUILD_DIR]      (default build/; the renderer is read headless)
set -euo pipefail
BUILD=${1:-build}

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
# The vector extensions llvmpipe can use, as the kernel reports them.
flags=$(sed -n 's/^flags[[:space:]]*: //p' /proc/cpuinfo | head -n 1 | tr ' ' '\n' |
  grep -E '^(sse4_2|avx|avx2|fma|f16c|avx512f|avx512bw|avx512vl)$' | tr '\n' ' ' | sed 's/ $//')
cores=$(nproc)
online=$(getconf _NPROCESSORS_ONLN)
memory=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
echo "Machine: ${cpu:-unknown processor}; ${cores} of ${online} cores for this process; ${memory}"
echo "Vector units: ${flags:-none that llvmpipe uses}"

# The renderer, headless (no display needed): Mesa's version and llvmpipe's vector width.
renderer=""
if [ -x "$BUILD/app/korvel3d" ]; then
  renderer=$("$BUILD/app/korvel3d" --gl-info 2>/dev/null | sed -n 's/^Headless:[[:space:]]*//p' | head -n 1 || true)
fi
if [ -z "$renderer" ] && command -v eglinfo >/dev/null; then
  renderer=$(eglinfo 2>/dev/null | sed -n 's/^OpenGL core profile renderer: //p' | head -n 1 || true)
fi
echo "Renderer: ${renderer:-unknown (build korvel3d or install mesa-utils)}"
width=$(sed -n 's/.*llvmpipe (LLVM [0-9.]*, \([0-9]*\) bits).*/\1/p' <<<"$renderer")
[ -n "$width" ] && echo "llvmpipe vector width: $width bits; LP_NUM_THREADS=${LP_NUM_THREADS:-unset (one thread a core)}"
echo "Load now: $(cut -d ' ' -f 1-3 /proc/loadavg) (1, 5 and 15 minutes)"
