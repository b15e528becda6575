#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT to the real panel on Xvfb. Sent while the
# stand-in holds the first write of "Set Values", they wait for the round:
# every row is written, or the report on standard error says which were.
# Sent to a panel that waits for the operator, or is still starting, they
# end it at once. The exit status is the signal's (128 + its number), or
# the report's 2.
source "$(dirname "$0")/lib.sh"

readonly hold_ms=1500
declare -A status_of=([HUP]=129 [INT]=130 [TERM]=143)

writes_of() { grep -cF "call SetVariableValue $1 " "$simlog" || true; }

# A shell's background job starts with SIGINT ignored, and the panel keeps
# a signal that it was started ignoring: this one starts with all three
# at their default, as from a terminal or a service manager.
start_panel() {
  env --default-signal=HUP,INT,TERM "$bin/kesmira" 2>"$work/panel.err" &
  panel=$!
  window=$(wait_window NORMAL)
  wait_sim_line "call GetVariableValue ${row_paths[-1]} -> "
}

send_signals() {
  local name
  for name in "$@"; do
    kill -s "$name" "$panel"
  done
}

press_and_hold() {
  start_sim --hold-first-write "$hold_ms" "$@"
  sim=$!
  start_panel
  xdotool mousemove --window "$window" "${button[@]}" click 1
  wait_sim_line 'changed VAR00001 '
}

stop_sim() { kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true; }

report() { tr '\n' '|' <"$work/panel.err"; }

# during_write EXPECTED SIGNAL...: the signals while the first write is
# held; every row is then written once, no report, and EXPECTED.
during_write() {
  local expected=$1 row
  shift
  press_and_hold
  send_signals "$@"
  (($(writes_of VAR00002) == 0)) || fail "$*: the first write was not held while the signals came"
  process_ended "$panel" && fail "$*: the panel ended inside the held write"
  wait_exit "$panel"
  for row in "${row_paths[@]}"; do
    (($(writes_of "$row") == 1)) || fail "$*: $row written $(writes_of "$row") times"
  done
  [[ $status == "$expected" ]] || fail "$*: exit status $status, expected $expected"
  grep -q '^Run-time error' "$work/panel.err" && fail "$*: a report: $(report)"
  echo "during a write, $*: every row written, then $status"
  stop_sim
}

# The third write is refused after the signals came: the report on standard
# error lists what was written, its box waits for the operator, and the end
# is the report's 2.
during_a_failing_round() {
  press_and_hold --read-only 'ChildPrj\VAR00001'
  send_signals "$@"
  local box
  box=$(wait_window DIALOG)
  grep -qxF 'Already written: VAR00001, VAR00002.' "$work/panel.err" || fail "$*: not the written rows: $(report)"
  grep -qxF "Not written: $(paths_from 2)." "$work/panel.err" ||
    fail "$*: not the unwritten rows: $(report)"
  local row
  for row in "${row_paths[@]:3}"; do
    (($(writes_of "$row") == 0)) || fail "$*: $row written after the refused one"
  done
  sleep 0.5  # long enough for an end that should not come
  process_ended "$panel" && fail "$*: the panel ended under its report's box"
  answer_box "$box"
  wait_exit "$panel"
  [[ $status == 2 ]] || fail "$*: exit status $status after the report, expected 2"
  echo "during a failing round, $*: the report lists the rows written, then 2"
  stop_sim
}

# outside_round SIGNAL: the panel waits for the operator; it ends at once.
outside_round() {
  start_sim
  sim=$!
  start_panel
  send_signals "$1"
  wait_exit "$panel" "$(bounds 0.4)"
  [[ $status == "${status_of[$1]}" ]] || fail "$1 outside a round: exit status $status, expected ${status_of[$1]}"
  (($(grep -c '^call SetVariableValue' "$simlog") == 0)) || fail "$1 outside a round: a write"
  echo "outside a round, $1: ended at once with $status"
  stop_sim
}

# At a logout the display often goes before the signal comes, and the
# toolkit ends the program itself once it finds its display gone. The
# panel's own X server, killed while the first write is held: the round
# still ends first, and the program with the signal's status, or with 2
# after the report on standard error.
display_gone() {
  local expected=$1 fifo=$work/display-$1 xserver
  shift
  mkfifo "$fifo"
  # Never reset (tools/on_xvfb.sh says why): the waits for the window
  # connect and leave while the panel connects.
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 640x480x24 3>"$fifo" 2>"$work/xvfb.log" &
  xserver=$!
  local number
  read -r -t "$(bounds 2)" number <"$fifo" || fail "no X server of its own: $(cat "$work/xvfb.log")"
  DISPLAY=:$number press_and_hold "$@"
  kill "$xserver"
  wait "$xserver" 2>/dev/null
  send_signals TERM
  wait_exit "$panel"
  [[ $status == "$expected" ]] || fail "display gone, then TERM: exit status $status, expected $expected; $(report)"
  if ((status == 2)); then
    grep -qxF 'Already written: VAR00001, VAR00002.' "$work/panel.err" || fail "display gone: not the written rows: $(report)"
  else
    local row
    for row in "${row_paths[@]}"; do
      (($(writes_of "$row") == 1)) || fail "display gone: $row written $(writes_of "$row") times"
    done
  fi
  echo "display gone during a write, then TERM: $status"
  stop_sim
}

# A shell script's background job starts with SIGINT ignored: the panel
# keeps it so, and still ends on SIGTERM.
ignored_at_start() {
  start_sim
  sim=$!
  "$bin/kesmira" 2>"$work/panel.err" &
  panel=$!
  window=$(wait_window NORMAL)
  send_signals INT
  sleep 0.5  # long enough for an end that should not come
  process_ended "$panel" && fail "SIGINT ignored at start: the panel ended"
  send_signals TERM
  wait_exit "$panel" "$(bounds 0.4)"
  [[ $status == "${status_of[TERM]}" ]] || fail "SIGTERM after an ignored SIGINT: exit status $status"
  echo "SIGINT ignored at start stays ignored; SIGTERM then ends it with $status"
  stop_sim
}

# During a start that the bus holds up, before anything was attached: the
# panel ends at once, not at the start's bound, and without looking for the
# runtime (the absence message's box would hold it open).
during_the_start() {
  local socket=$work/stalled.socket
  "$bin/stalled_bus" hello-then-silent "$socket" >"$work/stalled.log" 2>&1 &
  local stalled=$!
  wait_until "$(bounds 2)" grep -q '^ready' "$work/stalled.log" || fail "stalled_bus did not start: $(cat "$work/stalled.log")"
  DBUS_SESSION_BUS_ADDRESS=unix:path=$socket env --default-signal=HUP,INT,TERM "$bin/kesmira" 2>"$work/panel.err" &
  panel=$!
  wait_until "$(bounds 2)" grep -q '^answered Hello$' "$work/stalled.log" ||
    fail "the panel never connected to the stalled bus: $(cat "$work/stalled.log")"
  local sent
  sent=$(date +%s%N)
  send_signals TERM
  wait_exit "$panel" "$(bounds 2)"
  local spent=$((($(date +%s%N) - sent) / 1000000))
  [[ $status == "${status_of[TERM]}" ]] || fail "SIGTERM during the start: exit status $status; $(report)"
  ((spent < 2000)) || fail "SIGTERM during the start: ended after $spent ms, not at once"
  echo "during the start, TERM: ended with $status after $spent ms"
  kill "$stalled" 2>/dev/null
}

during_write "${status_of[TERM]}" TERM
# Several waiting at once are read lowest number first.
during_write "${status_of[HUP]}" TERM HUP INT
during_a_failing_round TERM HUP
for signal in TERM HUP INT; do outside_round "$signal"; done
ignored_at_start
during_the_start
display_gone "${status_of[TERM]}"
display_gone 2 --read-only 'ChildPrj\VAR00001'
