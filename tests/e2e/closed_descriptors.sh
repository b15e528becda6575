#!/usr/bin/env bash
# The panel started with standard input, output or error closed: the report
# of a refused write still appears in its box, and the panel ends with 2.
# Were a descriptor left closed, the display connection would take its
# number and the report would be written into it.
source "$(dirname "$0")/lib.sh"

start_sim --read-only 'ChildPrj\VAR00001'

run_closed() {
  case $1 in
    err) "$bin/kesmira" 2>&- ;;
    out-err) "$bin/kesmira" >&- 2>&- ;;
    all) "$bin/kesmira" <&- >&- 2>&- ;;
  esac
}

for closed in err out-err all; do
  run_closed $closed &
  panel=$!
  window=$(wait_window NORMAL)
  sleep 0.3
  xdotool mousemove --window "$window" "${button[@]}" click 1
  report=$(wait_window DIALOG)
  xdotool windowfocus --sync "$report" key Return
  wait_exit $panel
  [[ $status == 2 ]] || fail "closed $closed: exit code $status, expected 2"
  echo "closed $closed: report shown, exit code 2"
done
echo "closed descriptors: every case showed the report and ended with 2"
