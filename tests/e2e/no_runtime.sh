#!/usr/bin/env bash
# With no runtime on the bus, the panel shows its message, never its window,
# and ends with 1 once Return closes the message. The message is the
# product's own, on standard error as in the box.
source "$(dirname "$0")/lib.sh"

"$bin/kesmira" 2>"$work/panel.err" &
panel=$!
box=$(wait_window DIALOG)
kesmira_windows >"$work/seen"
sleep 0.3  # long enough for a main window that should not come
kesmira_windows >>"$work/seen"
if grep -q NORMAL "$work/seen"; then fail "the main window appeared"; fi
answer_box "$box"
wait_exit $panel "$(bounds 1)"
[[ $status == 1 ]] || fail "exit code $status, expected 1"
grep -qxF -- "$absence_message" "$work/panel.err" ||
  fail "standard error holds no line \"$absence_message\": $(cat "$work/panel.err")"
echo "no runtime: message shown, no window, exit code 1"
