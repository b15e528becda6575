#!/usr/bin/env bash
# make bench: each figure against a yardstick measured in the same run, with
# their samples interleaved, on a private session bus.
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
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

# N variables: the demo set first (so that every runtime answers the same
# read with the same value), then integers, doubles, texts and Booleans
# spread over a main project and a hundred child projects.
variables() {
  awk -v n="$1" 'BEGIN {
    print "# generated for make bench"
    print "VAR00001=12"; print "VAR00002=-5"; print "ChildPrj\\VAR00001=3.75"; print "ChildPrj\\VAR00002=7"
    for (i = 4; i < n; i++) {
      path = (i % 2 ? sprintf("Prj%02d\\", i % 100) : "") sprintf("V%07d", i)
      k = i % 4
      if (k == 0) printf "%s=%d\n", path, i % 60000 - 30000
      else if (k == 1) printf "%s=%d.25\n", path, i
      else if (k == 2) printf "%s=text:value %d\n", path, i
      else printf "%s=%s\n", path, (i % 8 == 3 ? "true" : "false")
    }
  }'
}
variables 1000000 >"$work/big.txt"
variables 10 >"$work/small.txt"

owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}
# start NAME BUS_NAME PROGRAM ARGS...: started in the background, its output
# to /dev/null (a line per call costs as little as it can and never blocks),
# until it owns its bus name.
start() {
  local name=$1 busName=$2
  shift 2
  "$@" >/dev/null 2>"$work/$name.err" &
  pids+=($!)
  for _ in $(seq 600); do
    owned "$busName" && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || { echo "$name did not start: $(cat "$work/$name.err")" >&2; exit 1; }
    sleep 0.05
  done
  echo "$name never took its bus name $busName" >&2
  exit 1
}
start sim Quendra.Document._10._1 "$bin/quendra-sim"
start minimal Bench.Minimal._1 "$bin/minimal_runtime" Bench.Minimal._1
start small Bench.Small._1 "$bin/quendra-sim" --class-id Bench.Small.1 --variables "$work/small.txt"
start big Bench.Big._1 "$bin/quendra-sim" --class-id Bench.Big.1 --variables "$work/big.txt"

rows=$work/rows
"$bin/bench_calls" "${KESMIRA_BENCH_ROUNDS:-300}" Bench.Minimal.1 Bench.Small.1 Bench.Big.1 >>"$rows"
"$bin/bench_sim_load" "${KESMIRA_BENCH_LOADS:-5}" "$bin/quendra-sim" "$work/big.txt" \
  "1,000,000 variables" >>"$rows"

starts=${KESMIRA_BENCH_STARTS:-60}
"$bin/bench_bus_start" "$starts" >>"$rows"
# The icon theme as a machine with the panel installed has it: the system's
# hicolor with the panel's icons in it, once with its cache rebuilt after
# (valid), and once with a folder newer than the cache (stale, as where
# icons were added and the cache not rebuilt), which makes a lookup probe
# every folder the theme's index names. All three programs see the same.
icon_themes() {
  local theme=$work/$1/icons/hicolor
  mkdir -p "$work/$1/icons"
  cp -a /usr/share/icons/hicolor "$theme"
  cp "$(dirname "$0")/../packaging/kesmira.svg" "$theme/scalable/apps/org.kesmira.Kesmira.svg"
  local png side
  for png in "$build"/packaging/icons/*.png; do
    side=$(basename "$png" .png)
    mkdir -p "$theme/${side}x$side/apps"
    cp "$png" "$theme/${side}x$side/apps/org.kesmira.Kesmira.png"
  done
  gtk-update-icon-cache -q -f "$theme"
  if [[ $1 == stale ]]; then
    touch -d '2000-01-01' "$theme/icon-theme.cache"
  fi
}
# startups PLATFORM: the panel against the floor and the bare window, with a
# valid and with a stale icon cache.
startups() {
  local cache
  for cache in valid stale; do
    XDG_DATA_DIRS=$work/$cache "$bin/bench_startup" "$starts" "$1" "$cache icon cache" \
      "$bin/kesmira_startup_probe" "$bin/floor_window" "$bin/bare_window" >>"$rows"
  done
}
if command -v gtk-update-icon-cache >/dev/null; then
  icon_themes valid
  icon_themes stale
else
  printf 'kesmira start until shown\tnot measured: gtk-update-icon-cache is missing\t-\t-\t-\t-\n' >>"$rows"
fi
startups offscreen
# What of the panel's start the bare window does not have: Load's bus work
# (connection, lookup, four reads) in a fresh process, the median of many.
for _ in $(seq "$starts"); do "$bin/bench_fresh_load"; done |
  sort -n | awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "Load in a fresh process (connection, lookup, four reads)\t%.2f ms\t-\t-\t-\twatch\n", m }' >>"$rows"
# The same on a real X server, Xvfb, which the panel paints through xcb.
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
  pids+=($!)
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
  DISPLAY=:$(cat "$work/display") startups xcb
else
  printf 'kesmira start until shown (xcb)\tnot measured: Xvfb is missing\t-\t-\t-\t-\n' >>"$rows"
fi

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

awk -f "$(dirname "$0")/table.awk" "$rows"
echo
echo "Yardsticks: the same calls prebuilt and sent by a minimal libdbus client from the calling"
echo "thread (bench/minimal_client.h); a minimal runtime in C (bench/minimal_runtime.c); a bare"
echo "Qt window of the same size with nine plain controls, and the floor: that window doing the"
echo "panel's bus work raw (start-up and memory). \"main to first frame\" is marked inside each process;"
echo "\"whole process\" is timed from outside, from posix_spawn until the shown line."
