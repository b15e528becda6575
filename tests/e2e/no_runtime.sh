#!/usr/bin/env bash
# With no runtime on the bus, the panel shows its message, never its window,
# and ends with 1 once Return closes the message.
source "$(dirname "$0")/lib.sh"

"$bin/kesmira" &
panel=$!
box=$(wait_window DIALOG)
kesmira_windows >"$work/seen"
sleep 0.3
kesmira_windows >>"$work/seen"
if grep -q NORMAL "$work/seen"; then fail "the main window appeared"; fi
xdotool windowfocus --sync "$box" key Return
wait_exit $panel
[[ $status == 1 ]] || fail "exit code $status, expected 1"
echo "no runtime: message shown, no window, exit code 1"
