#!/usr/bin/env bash
# Other clients flood every connection the panel has on the bus, its own and
# any its toolkit opened, with signals and method calls while Load waits 3 s
# for a good answer. The window comes with its values, and the flood leaves
# the panel's memory where it was.
source "$(dirname "$0")/lib.sh"

bus_call() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "org.freedesktop.DBus.$1" "${@:2}"
}
# The unique names of the connections a process holds.
connections_of() {
  local name
  for name in $(bus_call ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
    [[ $(bus_call GetConnectionUnixProcessID "string:$name" 2>/dev/null | awk '/uint32/ {print $2}') == "$1" ]] &&
      echo "$name"
  done
}
kib() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status"; }

for kind in signals calls; do
  log=$work/runtime-$kind.log
  "$bin/hostile_runtime" --first GetRealTimeDB=delay:3000 >"$log" 2>&1 &
  runtime=$!
  wait_until 10 grep -q '^ready ' "$log" || fail "the runtime did not start: $(cat "$log")"
  "$bin/kesmira" &
  panel=$!
  wait_until 10 grep -q '^call GetRealTimeDB' "$log" || fail "the panel never called the runtime"
  names=$(connections_of $panel)
  [[ -n $names ]] || fail "no connection of the panel on the bus"
  before=$(kib $panel VmRSS)
  floods=()
  i=0
  for name in $names; do
    i=$((i + 1))
    "$bin/hostile_runtime" --class-id "Hostile.Flood._$i" --flood-to "$name" --flood "$kind:2500" \
      >"$work/flood-$kind-$i.log" 2>&1 &
    floods+=($!)
  done
  window=$(wait_window NORMAL)
  for log_i in "$work"/flood-$kind-*.log; do
    wait_until 10 grep -q '^flooded ' "$log_i" || fail "$kind: a flood never ended"
  done
  sleep 0.5
  peak=$(kib $panel VmHWM)
  [[ $(grep -c '^call GetVariableValue' "$log") == 4 ]] || fail "$kind: not every row was read"
  grep -h '^flooded ' "$work"/flood-$kind-*.log | awk '$2 < 1000 {exit 1}' || fail "$kind: no flood was sent"
  ((peak - before < 32768)) || fail "$kind: the panel's peak memory grew by $((peak - before)) KiB"
  /usr/bin/python3 "$tools/close_window.py" "$window"
  wait_exit $panel
  [[ $status == 0 ]] || fail "$kind: exit code $status after closing, expected 0"
  kill $runtime "${floods[@]}"
  echo "$kind to $(echo $names | wc -w) connections: read all four rows, peak grew $((peak - before)) KiB"
done
echo "unasked messages: the window came with its values and memory stayed put"
