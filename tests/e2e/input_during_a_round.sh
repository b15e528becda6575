#!/usr/bin/env bash
# Clicks and keys made while "Set Values" waits for the runtime: the window
# shows the wait cursor, and when the round ends what came meanwhile is
# dropped. Each row is written once, the digits typed into a box are gone,
# and the next click is a round of its own. The write waits because the
# stand-in is stopped (SIGSTOP) until the input is in.
source "$(dirname "$0")/lib.sh"

writes() { grep -c '^call SetVariableValue ' "$simlog"; }
writes_reach() { (($(writes) >= $1)); }

start_sim
# No window yet: the pointer shows the screen's own cursor, which the
# window's replaces once the pointer is over it.
screen_cursor=$(cursor_image)
"$bin/kesmira" &
panel=$!
window=$(wait_window NORMAL)
xdotool mousemove --window "$window" "${button[@]}"
wait_until "$(bounds 1)" cursor_is_not "$screen_cursor" || fail "the pointer over the window still shows the screen's cursor"
ready=$(cursor_image)

kill -STOP "$sim"
trap 'kill -CONT "$sim" 2>/dev/null; kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
xdotool click 1
wait_until "$(bounds 1)" cursor_is_not "$ready" || fail "no wait cursor while the first write waits"
xdotool mousemove --window "$window" $box_x "${box_y[2]}" click 1
xdotool type --delay 20 -- 99
xdotool mousemove --window "$window" "${button[@]}" click 1 sleep 0.1 click 1 key space Return
busy=$(cursor_image)
kill -CONT "$sim"

rows=${#row_paths[@]}
wait_until "$(bounds 1)" writes_reach "$rows" || fail "the round did not write every row: $(cat "$simlog")"
wait_until "$(bounds 1)" cursor_is_not "$busy" || fail "the wait cursor stayed after the round"
sleep 1  # a second round, had one started, would write now
[[ $(writes) == "$rows" ]] || fail "$(writes) writes for one round: $(grep '^call SetVariableValue' "$simlog" | tr '\n' '|')"
[[ $(cursor_image) == "$ready" ]] || fail "the cursor after the round is not the one before it"

xdotool click 1
wait_until "$(bounds 1)" writes_reach $((2 * rows)) || fail "a click after the round wrote nothing"
[[ $(held VAR00002) == "int16 -5" ]] || fail "VAR00002 holds $(held VAR00002): the digits typed during the round stayed"
process_ended $panel && fail "the panel ended"
echo "input during a round: the wait cursor, then a write per row and no typed digits; the next click writes again"
