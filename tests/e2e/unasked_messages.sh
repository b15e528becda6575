#!/usr/bin/env bash
# Other clients flood every connection the panel has on the bus, its own and
# any its toolkit opened, with signals and method calls while the panel waits
# three fifths of a call bound for a good answer: during Load, and during
# "Set Values". Every row is read or written, and the flood leaves the
# panel's memory where it was.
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

# flood_panel KIND PANEL TAG: floods every connection of PANEL for half a
# call bound;
# sets names, before (the panel's RSS in KiB) and floods (their pids).
flood_panel() {
  names=$(connections_of "$2")
  [[ -n $names ]] || fail "no connection of the panel on the bus"
  before=$(kib "$2" VmRSS)
  echo 5 >"/proc/$2/clear_refs"  # the peak from here on
  floods=()
  local i=0 name
  for name in $names; do
    i=$((i + 1))
    "$bin/hostile_runtime" --class-id "Hostile.Flood._$3_$i" --flood-to "$name" --flood "$1:$((call_bound_ms / 2))" \
      >"$work/flood-$3-$i.log" 2>&1 &
    floods+=($!)
  done
}

# flood_over KIND PANEL TAG: waits for the floods' end, checks the peak.
flood_over() {
  local log
  for log in "$work"/flood-$3-*.log; do
    wait_until "$(bounds 2)" grep -q '^flooded ' "$log" || fail "$3: a flood never ended"
  done
  grep -h '^flooded ' "$work"/flood-$3-*.log | awk '$2 < 1000 {exit 1}' || fail "$3: no flood was sent"
  sleep 0.5  # time for what is still queued to reach the panel, whose peak must not grow
  peak=$(kib "$2" VmHWM)
  ((peak - before < 32768)) || fail "$3: the panel's peak memory grew by $((peak - before)) KiB"
  echo "$3: $1 to $(echo $names | wc -w) connections, peak grew $((peak - before)) KiB"
}

for kind in signals calls; do
  log=$work/runtime-$kind.log
  # Its first answers come three fifths of a bound late: in time.
  answer=$((call_bound_ms * 3 / 5))
  "$bin/hostile_runtime" --first GetRealTimeDB=delay:$answer --first SetVariableValue=delay:$answer >"$log" 2>&1 &
  runtime=$!
  wait_until "$(bounds 2)" grep -q '^ready ' "$log" || fail "the runtime did not start: $(cat "$log")"

  # During Load: the first answer comes late.
  "$bin/kesmira" &
  panel=$!
  wait_until "$(bounds 2)" grep -q '^call GetRealTimeDB' "$log" || fail "the panel never called the runtime"
  flood_panel $kind $panel load-$kind
  window=$(wait_window NORMAL)
  [[ $(grep -c '^call GetVariableValue' "$log") == "${#row_paths[@]}" ]] || fail "load-$kind: not every row was read"
  flood_over $kind $panel load-$kind
  kill "${floods[@]}"

  # During "Set Values": the first write is answered as late, and the
  # values read are written back, every row once and in the rows' order.
  flood_panel $kind $panel set-$kind
  xdotool mousemove --window "$window" "${button[@]}" click 1
  wait_until "$(bounds 2)" grep -qF "set ${row_paths[-1]} " "$log" || fail "set-$kind: not every row was written"
  [[ $(grep '^set ' "$log" | cut -d' ' -f2 | tr '\n' ' ') == "${row_paths[*]} " ]] ||
    fail "set-$kind: the runtime got $(grep '^set ' "$log")"
  [[ $(grep '^set ' "$log" | cut -d' ' -f2- | sort) == "$(grep '^holds ' "$log" | cut -d' ' -f2- | sort)" ]] ||
    fail "set-$kind: not the values it held: $(grep '^set ' "$log")"
  flood_over $kind $panel set-$kind
  [[ -z $(find_window DIALOG) ]] || fail "set-$kind: a report appeared"

  /usr/bin/python3 "$tools/close_window.py" "$window"
  wait_exit $panel
  [[ $status == 0 ]] || fail "$kind: exit code $status after closing, expected 0"
  kill $runtime "${floods[@]}"
done
echo "unasked messages: every row read and written, and memory stayed put"
