#!/usr/bin/env bash
# The real panel on a real X display, with the accessibility bridge on, and
# a session bus that does not answer at some point of the start, or none at
# all. Each row must end in the absence message and exit code 1 within the
# call bound (call_bound_ms, from the product's facts) and one second for a
# loaded machine and the box's dismissal, counted from the panel's start, however
# long the bus stays as it is. The panel runs under the environment guard.
source "$(dirname "$0")/lib.sh"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
bound_ms=$((call_bound_ms + 1000))
pids=()
trap 'for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null; kill "$p" 2>/dev/null || true; done; kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# A bus daemon of the row's own, in a process group of its own since the
# row may stop it (tools/own_process_group.py); sets $address and $daemon.
real_bus() {
  /usr/bin/python3 "$tools/own_process_group.py" dbus-daemon --session --nofork --print-address=3 3>"$work/address" 2>/dev/null &
  daemon=$!
  pids+=("$daemon")
  wait_until "$(bounds 2)" test -s "$work/address" || fail "no bus daemon"
  address=$(head -n 1 "$work/address")
}

# The fixture at a socket of its own; sets $address.
stalled_bus() {
  start_stalled stalled "$1" "$work/$1.socket"
  address=unix:path=$work/$1.socket
}

# Starts the panel on $address, then expects the message (in a box and on
# standard error), no window, and exit code 1 in time.
expect_absence() {
  local row=$1
  local started
  started=$(date +%s%N)
  env $(guarded) \
    DBUS_SESSION_BUS_ADDRESS="$address" "${panel_env[@]}" $launcher "$bin/kesmira" 2>"$work/panel.err" &
  local panel=$!
  local box
  box=$(wait_until "$(bounds 2)" window_or_end DIALOG) || fail "$row: no message appeared"
  [[ -n $box ]] || fail "$row: the panel ended before its message appeared"
  if kesmira_windows | grep -q NORMAL; then fail "$row: the main window appeared"; fi
  answer_box "$box"
  wait_exit $panel "$(bounds 2)"
  local spent=$((($(date +%s%N) - started) / 1000000))
  [[ $status == 1 ]] || fail "$row: exit code $status, expected 1"
  ((spent <= bound_ms)) || fail "$row: ended after $spent ms, more than $bound_ms"
  grep -qxF -- "$absence_message" "$work/panel.err" ||
    fail "$row: standard error holds no line \"$absence_message\": $(tr '\n' '|' <"$work/panel.err")"
  echo "$row: message, exit code 1, after $spent ms"
}

# The same on TCP; sets $address.
stalled_tcp_bus() {
  stalled_bus never-accepts-tcp
  address="tcp:host=127.0.0.1,port=$(cat "$work/never-accepts-tcp.socket")"
}

freeze_daemon() { kill -STOP "$daemon"; }

# No session bus anywhere: none set, and none in XDG_RUNTIME_DIR.
no_bus() {
  address=
  mkdir -p "$work/runtime"
  panel_env+=("XDG_RUNTIME_DIR=$work/runtime")
}

# row | how the bus is made. "Just after the panel's own connection" is the
# toolkit's turn: its connection is the one that gets no answer.
rows=(
  "frozen before the start|real_bus; freeze_daemon"
  "frozen just after the panel's own connection|stalled_bus hello-then-silent"
  "a socket that never accepts|stalled_bus never-accepts"
  "a TCP port that never accepts|stalled_tcp_bus"
  "a socket that accepts and never answers the authentication|stalled_bus silent-auth"
  "frozen just after the panel's own connection, started through the dynamic loader|stalled_bus hello-then-silent; launcher=/lib64/ld-linux-x86-64.so.2"
  "no session bus, and an accessibility bus that never answers|no_bus; silent_accessibility_bus"
)
for entry in "${rows[@]}"; do
  IFS='|' read -r row setup <<<"$entry"
  panel_env=() launcher=
  eval "$setup"
  expect_absence "$row"
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
  pids=()
done
no_unguarded_changes
echo "bounded start: every row showed the absence message and ended with 1 in time"
