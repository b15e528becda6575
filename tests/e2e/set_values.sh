#!/usr/bin/env bash
# A person types into the boxes and presses "Set Values": the runtime holds
# the new values. Then a bad text ends the program with an error and no write.
source "$(dirname "$0")/lib.sh"

start_sim
"$bin/kesmira" &
panel=$!
window=$(wait_window NORMAL)
type_into "$window" $box_x "${box_y[1]}" 15
type_into "$window" $box_x "${box_y[2]}" " -300 "
type_into "$window" $box_x "${box_y[4]}" 007
xdotool mousemove --window "$window" "${button[@]}" click 1
wait_sim_line "call SetVariableValue ${row_paths[-1]} "  # the round is over
[[ $(held VAR00001) == "int16 15" ]] || fail "VAR00001 holds $(held VAR00001)"
[[ $(held VAR00002) == "int16 -300" ]] || fail "VAR00002 holds $(held VAR00002)"
[[ $(held 'ChildPrj\VAR00001') == "int16 4" ]] || fail "ChildPrj\\VAR00001 holds $(held 'ChildPrj\VAR00001')"
[[ $(held 'ChildPrj\VAR00002') == "int16 7" ]] || fail "ChildPrj\\VAR00002 holds $(held 'ChildPrj\VAR00002')"

writes=$(grep -c '^call SetVariableValue' "$simlog")
type_into "$window" $box_x "${box_y[3]}" x
xdotool mousemove --window "$window" "${button[@]}" click 1
report=$(wait_window DIALOG)
answer_box "$report"
wait_exit $panel
[[ $status == 2 ]] || fail "exit code $status after a bad text, expected 2"
[[ $(grep -c '^call SetVariableValue' "$simlog") == "$writes" ]] || fail "a bad text was written"
echo "set values: the runtime holds what was typed; a bad text ends with 2 and writes nothing"
