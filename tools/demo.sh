#!/usr/bin/env bash
# The main job: the panel attached to the stand-in runtime. With no display
# it runs on Xvfb, drives the panel once and saves a screenshot.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
bin=$build/bin
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
  echo "No session bus: starting a private one for the demo."
  exec dbus-run-session -- bash "$0" "$build"
fi
if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} && -z ${KESMIRA_DEMO_XVFB:-} ]]; then
  echo "No display: running the demo on Xvfb."
  KESMIRA_DEMO_XVFB=1 exec bash "$here/on_xvfb.sh" -s "-screen 0 640x480x24" bash "$0" "$build"
fi

simlog=$build/demo-sim.log
"$bin/quendra-sim" >"$simlog" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true; wait $sim 2>/dev/null || true' EXIT
ready_or_gone() { grep -q '^ready ' "$simlog" || process_ended "$sim"; }
wait_until 5 ready_or_gone || true
if process_ended "$sim"; then cat "$simlog"; exit 1; fi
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
wait_until 5 grep -q '^changed VAR00001 ' "$simlog" || true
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
wait_until 5 grep -q '^ready ' "$simlog" || true
echo "kesmira against a runtime that refuses ChildPrj\\VAR00001; its report:"
type_15_and_set_values
# The report is the visible "Kesmira" window that is not the form.
other_window() { xdotool search --onlyvisible --name '^Kesmira$' | grep -vx "$window" | head -n 1 | grep .; }
report=$(wait_until 5 other_window || true)
sleep 0.3
if [[ -n $report ]]; then
  import -window "$report" "$build/demo-report.png"
  xdotool windowfocus --sync "$report" key Return
  echo "Screenshot of an error report: $build/demo-report.png"
fi
wait_until 5 process_ended "$panel" || true
kill $panel 2>/dev/null || true
wait $panel 2>/dev/null || true
exit $status
