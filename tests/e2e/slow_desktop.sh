#!/usr/bin/env bash
# A healthy session bus and a running runtime, on a desktop that is slow or
# odd for reasons that have nothing to do with the bus: each row must show
# the window with the runtime's values, however long the desktop takes, and
# never the absence message. The rows run the real panel on Xvfb, under the
# environment guard. The display's holds outlast the call bound
# (call_bound_ms, from the product's facts), so that no bound counted from
# the start can pass them.
source "$(dirname "$0")/lib.sh"

pids=()
stop_row() {
  kill -CONT "$XVFB_PID" 2>/dev/null
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null && kill "$p" 2>/dev/null || true; done
  pids=()
}
trap 'kill -CONT "$XVFB_PID" 2>/dev/null; stop_row; kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

start_sim
reads() { grep -c '^call GetVariableValue' "$simlog" || true; }
read_since() { (($(reads) - before >= 4)); }

# A display in front of Xvfb that holds each new connection; the panel is
# given it in place of the real one. Like a remote display, it passes no
# shared memory.
held_display() {
  /usr/bin/python3 "$(dirname "$0")/slow_display.py" "$1" "$work/display" &
  pids+=($!)
  wait_until "$(bounds 2)" test -s "$work/display" || fail "the slow display did not start"
  panel_env+=("DISPLAY=127.0.0.1:$(cat "$work/display")" QT_XCB_NO_MITSHM=1)
}

# Stops the X server for a while once the panel has started. The stop is
# the row's desktop, not a wait: it runs beside the test, which meanwhile
# waits for the window.
stop_x_for() { after_start="kill -STOP $XVFB_PID; (sleep $1; kill -CONT $XVFB_PID) & pids+=(\$!)"; }

# A name on the session bus whose owner never answers.
silent_owner() { start_stalled owner silent-owner "$1"; }

# A launcher that says accessibility is on and names an accessibility bus
# that never answers.
launcher_of_silent_bus() {
  start_stalled a11y silent-auth "$work/a11y.socket"
  start_stalled launcher launcher "unix:path=$work/a11y.socket"
}

window_message_or_end() { [[ -n $(kesmira_windows) ]] || process_ended "$panel"; }

expect_window() {
  local row=$1
  before=$(reads)
  local started
  started=$(date +%s%N)
  env $(guarded) "${panel_env[@]}" \
    $launcher "$bin/kesmira" &
  local panel=$!
  [[ -z $after_start ]] || eval "$after_start"
  # The desktop's holds, a bound and more each, come on top of the start.
  # A message instead of the window fails the row as soon as it shows.
  local window deadline
  deadline=$(bounds 6)
  wait_until "$deadline" window_message_or_end || fail "$row: no window appeared in $deadline s"
  if kesmira_windows | grep -q DIALOG; then fail "$row: a message appeared$(find_window NORMAL >/dev/null && echo ' beside the window')"; fi
  window=$(find_window NORMAL) || fail "$row: the panel ended before its window appeared"
  local spent=$((($(date +%s%N) - started) / 1000000))
  wait_until "$(bounds 1)" read_since || fail "$row: the window shows no values ($(($(reads) - before)) read)"
  /usr/bin/python3 "$tools/close_window.py" "$window"
  wait_exit $panel
  [[ $status == 0 ]] || fail "$row: exit code $status after the window was closed, expected 0"
  echo "$row: the window with its values after $spent ms"
}

# row | how the desktop is made
hold=$(((call_bound_ms + 1500) / 1000)).$(((call_bound_ms + 1500) % 1000 / 100))
stop=$(((call_bound_ms + 2000) / 1000))
rows=(
  "a display that holds each new connection for $hold s|held_display $hold"
  "an X server stopped for $stop s during the start|stop_x_for $stop"
  "an accessibility launcher that never answers|silent_owner org.a11y.Bus"
  "the same with the accessibility bridge always on|silent_owner org.a11y.Bus; panel_env+=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)"
  "an accessibility bus address that never answers|silent_accessibility_bus"
  "a launcher that says accessibility is on and names a bus that never answers|launcher_of_silent_bus"
  "a mark of a bus that does not answer, set from outside|panel_env+=(KESMIRA_SESSION_BUS_UNANSWERED=0)"
  "the same mark with another process's id|panel_env+=(KESMIRA_SESSION_BUS_UNANSWERED=$$)"
  "started through the dynamic loader|launcher=/lib64/ld-linux-x86-64.so.2"
)
for entry in "${rows[@]}"; do
  IFS='|' read -r row setup <<<"$entry"
  panel_env=() after_start= launcher=
  eval "$setup"
  expect_window "$row"
  stop_row
done
no_unguarded_changes
echo "slow desktop: every row showed the window with its values"
