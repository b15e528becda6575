#!/usr/bin/env bash
# make bench: each figure against a yardstick measured in the same run, with
# their samples interleaved, against quendra-sim on a private session bus.
#   bench/run.sh BUILD
# Prints one table; a goal that is missed is marked MISSED (the run still
# ends with 0: on a shared machine a figure is a measurement, not a test).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
bin=$build/bin

if [[ -z ${KESMIRA_BENCH_BUS:-} ]]; then
  KESMIRA_BENCH_BUS=1 exec dbus-run-session -- bash "$0" "$build"
fi

work=$(mktemp -d)
trap 'kill "${sim:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# The stand-in prints a line per call; /dev/null keeps that cheap and never blocks.
"$bin/quendra-sim" >/dev/null 2>"$work/sim.err" &
sim=$!
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:Quendra.Document._10._1 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 200); do
  owned && break
  kill -0 $sim 2>/dev/null || { echo "quendra-sim did not start: $(cat "$work/sim.err")" >&2; exit 1; }
  sleep 0.05
done
owned || { echo "quendra-sim never took its bus name" >&2; exit 1; }

rows=$work/rows
"$bin/bench_calls" "${KESMIRA_BENCH_ROUNDS:-300}" >>"$rows"
"$bin/bench_startup" "${KESMIRA_BENCH_STARTS:-60}" "$bin/kesmira_startup_probe" "$bin/bare_window" >>"$rows"

# Instructions, not time: callgrind counts them inside the measured function only.
calls=20000
if command -v valgrind >/dev/null; then
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    --toggle-collect='*measuredConversions*' "$bin/bench_convert" $calls >/dev/null 2>&1
  total=$(sed -n 's/^totals: //p' "$work/callgrind.out")
  printf 'toInt16 of a typed text (8 typical texts)\t%s instructions\t-\t-\t-\twatch\n' \
    "$(awk -v t="$total" -v n=$calls 'BEGIN { printf "%.1f", t / n }')" >>"$rows"
else
  printf 'toInt16 of a typed text\tnot measured: valgrind is missing\t-\t-\t-\t-\n' >>"$rows"
fi

awk -F'\t' '
  BEGIN { n = 0 }
  { for (i = 1; i <= 6; i++) cell[n, i] = $i; n++ }
  END {
    split("figure|median|yardstick median|ratio|goal|verdict", head, "|")
    for (i = 1; i <= 6; i++) { width[i] = length(head[i]); for (r = 0; r < n; r++) if (length(cell[r, i]) > width[i]) width[i] = length(cell[r, i]) }
    line = ""; rule = ""
    for (i = 1; i <= 6; i++) { line = line sprintf("%-*s  ", width[i], head[i]); rule = rule sprintf("%s  ", substr("------------------------------------------------------------", 1, width[i])) }
    print line; print rule
    for (r = 0; r < n; r++) { line = ""; for (i = 1; i <= 6; i++) line = line sprintf("%-*s  ", width[i], cell[r, i]); print line }
  }' "$rows"
echo
echo "Yardsticks: one org.freedesktop.DBus.Peer.Ping round trip to quendra-sim (calls);"
echo "a bare Qt window of the same size with nine plain controls (start-up and memory)."
