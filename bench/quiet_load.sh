# Sourced by the benchmarks: wait_for_quiet_load waits, up to LOAD_WAIT seconds (600), for
# the one-minute load average to fall below 0.5, since a build or a round just before
# leaves its own busy cores in it. It sets `load` and `load5` (the one- and five-minute
# averages at the end), `waited` (seconds) and `busy` (a note when it is still above 0.5).
wait_for_quiet_load() {
  waited=0
  while read -r load load5 _ </proc/loadavg && awk -v l="$load" 'BEGIN { exit !(l >= 0.5) }' &&
    [ "$waited" -lt "${LOAD_WAIT:-600}" ]; do
    sleep 5
    waited=$((waited + 5))
  done
  busy=""
  if awk -v l="$load" 'BEGIN { exit !(l > 0.5) }'; then busy=" (busy: above 0.5)"; fi
}
