#!/usr/bin/env bash
# The real panel against a runtime that goes away in the middle: one that
# carries out the second write and ends before it answers, and one that is
# started anew between the start and "Set Values". The report on standard
# error says what the panel knows, and nothing it does not.
source "$(dirname "$0")/lib.sh"

# Starts the panel with its standard error in $err; sets $panel, $window.
open_panel() {
  err=$work/panel.err
  "$bin/kesmira" 2>"$err" &
  panel=$!
  window=$(wait_window NORMAL)
  wait_sim_line "call GetVariableValue ${row_paths[-1]} -> "
}

# Clicks "Set Values", answers the report and expects the end with 2.
set_values_and_answer_the_report() {
  xdotool mousemove --window "$window" "${button[@]}" click 1
  local report
  report=$(wait_window DIALOG)
  answer_box "$report"
  wait_exit "$panel"
  [[ $status == 2 ]] || fail "exit code $status, expected 2; stderr: $(cat "$err")"
}

name_free() {
  ! gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetNameOwner Quendra.Document._10._1 >/dev/null 2>&1
}

says() { grep -qF -- "$1" "$err" || fail "the report does not say '$1': $(tr '\n' '|' <"$err")"; }

start_sim --leave-at-write 2
open_panel
set_values_and_answer_the_report
says "Already written: VAR00001."
says "Not confirmed: VAR00002 (Quendra did not answer, so it may or may not hold the new value)."
says "Not written: $(paths_from 2)."
says "$advice_runtime_gone"
grep -qF 'Nothing was written' "$err" && fail "the report denies the write: $(tr '\n' '|' <"$err")"
wait_sim_line 'changed VAR00002 Int16 -5 -> Int16 -5'
wait_sim_line 'left without answering write 2'

start_sim
sim=$!
open_panel
kill -9 "$sim"
wait "$sim" 2>/dev/null || true
wait_until "$(bounds 2)" name_free || fail "the bus kept the killed runtime's name"
start_sim
set_values_and_answer_the_report
says "Nothing was written."
says "$advice_started_anew"
grep -q '^call ' "$simlog" && fail "the new runtime got a call: $(grep '^call ' "$simlog" | head -1)"
echo "round outcomes: a write left unanswered is not confirmed; a runtime started anew is named so"
