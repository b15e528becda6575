#!/usr/bin/env bash
# The panel on the toolkit's offscreen platform, beside accessibility
# services that never answer: offscreen the toolkit starts no accessibility
# bridge, so the panel asks them nothing either, and nothing of the start
# waits on them. Each row must load every value with no message sent to
# the accessibility launcher's name and no connection made to an
# accessibility bus, then end on SIGTERM as a close does.
source "$(dirname "$0")/lib.sh"

pids=()
stop_row() {
  # A row's process may have ended already; that must not end the script.
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pids=()
}
trap 'stop_row; kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

start_sim
reads() { grep -c '^call GetVariableValue' "$simlog" || true; }
read_since() { (($(reads) - before >= ${#row_paths[@]})); }

silent_owner() { start_stalled owner silent-owner org.a11y.Bus; }
launcher_of_silent_bus() {
  start_stalled a11y silent-auth "$work/a11y.socket"
  start_stalled launcher launcher "unix:path=$work/a11y.socket"
}

# Every method call about the launcher's name, to it or to its object,
# from anyone, once the monitor has said its own greeting.
watch_launcher() {
  dbus-monitor --session "arg0='org.a11y.Bus'" "destination='org.a11y.Bus'" "path='/org/a11y/bus'" \
    >"$work/monitor.log" 2>/dev/null &
  pids+=($!)
  wait_until "$(bounds 2)" grep -q 'member=NameLost' "$work/monitor.log" || fail "dbus-monitor did not start"
}

expect_offscreen_window() {
  local row=$1
  before=$(reads)
  env $(guarded) QT_QPA_PLATFORM=offscreen "${panel_env[@]}" "$bin/kesmira" &
  local panel=$!
  wait_until "$(bounds 2)" read_since || fail "$row: the panel loaded no values ($(($(reads) - before)) read)"
  kill -TERM "$panel"
  wait_exit "$panel" "$(bounds 2)"
  [[ $status == 143 ]] || fail "$row: exit status $status after SIGTERM, expected 143"
  # A mark of the test's own comes behind anything the panel sent or made,
  # on the monitor and on the accessibility bus alike.
  dbus-send --session --type=signal /org/a11y/bus org.kesmira.Test.Mark
  wait_until "$(bounds 1)" grep -q 'member=Mark$' "$work/monitor.log" || fail "$row: the monitor saw no mark"
  local asked
  asked=$(sed -n '/member=Mark$/q; /^method call/{N;p}' "$work/monitor.log")
  [[ -z $asked ]] || fail "$row: the accessibility launcher was asked: $asked"
  if [[ -s $work/a11y.log ]]; then
    /usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$work/a11y.socket"
    wait_until "$(bounds 1)" grep -q '^connection' "$work/a11y.log" || fail "$row: the accessibility bus took no mark"
    (($(grep -c '^connection' "$work/a11y.log") == 1)) || fail "$row: a connection was made to the accessibility bus"
  fi
  echo "$row: every row's value, and nothing asked of accessibility"
}

# row | how accessibility is made
rows=(
  "an accessibility launcher that never answers|silent_owner"
  "the same with the accessibility bridge always on|silent_owner; panel_env+=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)"
  "an accessibility bus address that never answers|silent_accessibility_bus"
  "the same with the bridge always on|silent_accessibility_bus; panel_env+=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)"
  "a launcher that says accessibility is on and names a bus that never answers|launcher_of_silent_bus"
)
for entry in "${rows[@]}"; do
  IFS='|' read -r row setup <<<"$entry"
  panel_env=()
  rm -f "$work/a11y.log"
  eval "$setup"
  watch_launcher
  expect_offscreen_window "$row"
  stop_row
done
no_unguarded_changes
echo "offscreen start: every row loaded its values and asked nothing of accessibility"
