#!/usr/bin/env bash
# The panel started with standard input, output or error closed: the report
# of a refused write still appears in its box, and the panel ends with 2.
# Were a descriptor left closed, the display connection would take its
# number and the report would be written into it. The stand-in, started the
# same way, still serves: its lines would otherwise go into its bus socket.
source "$(dirname "$0")/lib.sh"

start_sim --read-only 'ChildPrj\VAR00001'

# Writes answered, or refused, so far.
writes_answered() { grep -cE '^(call|error) SetVariableValue' "$simlog" || true; }
writes_reach() { (($(writes_answered) == $1)); }

run_closed() {
  case $1 in
    err) "$bin/kesmira" 2>&- ;;
    out-err) "$bin/kesmira" >&- 2>&- ;;
    all) "$bin/kesmira" <&- >&- 2>&- ;;
  esac
}

for closed in err out-err all; do
  writes=$(writes_answered)
  run_closed $closed &
  panel=$!
  window=$(wait_window NORMAL)
  xdotool mousemove --window "$window" "${button[@]}" click 1
  report=$(wait_window DIALOG)
  answer_box "$report"
  wait_exit $panel
  [[ $status == 2 ]] || fail "closed $closed: exit code $status, expected 2"
  # Rows 1 and 2 were written, and row 3 was refused.
  wait_until "$(bounds 1)" writes_reach $((writes + 3)) ||
    fail "closed $closed: the writes were not the three expected: $(cat "$simlog")"
  echo "closed $closed: report shown, exit code 2"
done

kill %1
wait_until "$(bounds 2)" sh -c '! gdbus call --session --dest Quendra.Document._10._1 --object-path /Quendra/RealTimeDB \
  --method Quendra.RealTimeDB.GetVariableValue VAR00001 >/dev/null 2>&1' || fail "the first stand-in did not stop"
"$bin/quendra-sim" <&- >&- 2>&- &
wait_until "$(bounds 2)" held VAR00001 >/dev/null 2>&1 || fail "the stand-in with every descriptor closed does not serve"
gdbus call --session --dest Quendra.Document._10._1 --object-path /Quendra/RealTimeDB \
  --method Quendra.RealTimeDB.SetVariableValue VAR00001 21 >/dev/null
[[ $(held VAR00001) == "int16 21" ]] || fail "the stand-in with every descriptor closed holds $(held VAR00001)"
echo "closed descriptors: the stand-in still serves"
echo "closed descriptors: every case showed the report and ended with 2"
