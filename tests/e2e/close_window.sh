#!/usr/bin/env bash
# Closing the window ends the program with 0.
source "$(dirname "$0")/lib.sh"

start_sim
"$bin/kesmira" &
panel=$!
window=$(wait_window NORMAL)
/usr/bin/python3 "$tools/close_window.py" "$window"
wait_exit $panel
[[ $status == 0 ]] || fail "exit code $status after closing, expected 0"
echo "close: exit code 0"
