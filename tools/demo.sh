#!/usr/bin/env bash
# The main job: the panel attached to the stand-in runtime. With no display
# it runs on Xvfb, drives the panel once and saves a screenshot.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
bin=$build/bin
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
  echo "No session bus: starting a private one for the demo."
  exec dbus-run-session -- bash "$0" "$build"
fi
if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} && -z ${KESMIRA_DEMO_XVFB:-} ]]; then
  echo "No display: running the demo on Xvfb."
  KESMIRA_DEMO_XVFB=1 exec xvfb-run -a -s "-screen 0 640x480x24" bash "$0" "$build"
fi

simlog=$build/demo-sim.log
"$bin/quendra-sim" >"$simlog" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true; wait $sim 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q '^ready ' "$simlog" && break
  kill -0 $sim 2>/dev/null || { cat "$simlog"; exit 1; }
  sleep 0.05
done
echo "quendra-sim is serving:"
sed 's/^/  sim | /' "$simlog"

if [[ -z ${KESMIRA_DEMO_XVFB:-} ]]; then
  status=0
  "$bin/kesmira" || status=$?
  echo "kesmira ended with exit code $status. What the runtime saw:"
  sed 's/^/  sim | /' "$simlog"
  exit $status
fi

# Starts the panel and does what an operator does first. The first box has
# the focus and its value is selected: typing 15 replaces it. Then press
# "Set Values" (its pixel position at 96 dots per inch). Sets $panel and
# $window.
type_15_and_set_values() {
  "$bin/kesmira" &
  panel=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kesmira$' | head -n 1)
  sleep 0.5
  xdotool windowfocus --sync "$window" type 15
  xdotool mousemove --window "$window" 157 291 click 1
}

type_15_and_set_values
for _ in $(seq 100); do
  grep -q '^changed VAR00001 ' "$simlog" && break
  sleep 0.05
done
sleep 0.3
import -window "$window" "$build/demo.png"
/usr/bin/python3 "$here/close_window.py" "$window"
status=0
wait $panel || status=$?
echo "kesmira ended with exit code $status. What the runtime saw:"
sed 's/^/  sim | /' "$simlog"
echo "Screenshot of the window: $build/demo.png"

# Once more against a stand-in that refuses the third write, for a
# screenshot of the report the operator then gets.
kill $sim 2>/dev/null || true
wait $sim 2>/dev/null || true
"$bin/quendra-sim" --read-only 'ChildPrj\VAR00001' >"$simlog" 2>&1 &
sim=$!
for _ in $(seq 100); do
  grep -q '^ready ' "$simlog" && break
  sleep 0.05
done
echo "kesmira against a runtime that refuses ChildPrj\\VAR00001; its report:"
type_15_and_set_values
report=
for _ in $(seq 100); do
  report=$(xdotool search --onlyvisible --name '^Kesmira$' | grep -vx "$window" | head -n 1 || true)
  [[ -n $report ]] && break
  sleep 0.05
done
sleep 0.3
if [[ -n $report ]]; then
  import -window "$report" "$build/demo-report.png"
  xdotool windowfocus --sync "$report" key Return
  echo "Screenshot of an error report: $build/demo-report.png"
fi
for _ in $(seq 100); do
  kill -0 $panel 2>/dev/null || break
  sleep 0.05
done
kill $panel 2>/dev/null || true
wait $panel 2>/dev/null || true
exit $status
