#!/usr/bin/env bash
# kesmira.exe against quendra-sim.exe under Wine when the runtime fails under
# the open window, or answers what the panel must refuse: killed, frozen
# (SIGSTOP to its wine process), frozen by itself after its first write,
# restarted, shared by two panels, or holding Null, or when the user's
# number format changes under the open window. Each case is one row:
# what the runtime does, then what the report, the exit code, the time it
# took and the runtime's own lines must show.
#
#   faults.sh BUILD_WINDOWS
#
# Needs DISPLAY (tools/on_xvfb.sh) and xdotool. Prints one line per case and
# "N passed, M failed"; exits 1 if any case failed.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine.sh"

wine_script_start "$1"

source "$here/panel.sh"


# SIGSTOP stops a process's threads a moment after kill returns; waits until
# every one of them has stopped, so that no call slips through first.
freeze() {
  local pid=$1
  kill -STOP "$pid"
  wait_until "$(bounds 1)" all_stopped "$pid" || fail "the stand-in's threads did not all stop"
}

all_stopped() {
  local task state
  for task in /proc/"$1"/task/*; do
    state=$(sed 's/.*) \(.\).*/\1/' "$task/stat" 2>/dev/null)
    [[ $state == T || $state == t ]] || return 1
  done
}

# Until the panel has written its report to stderr; sets $took to the
# milliseconds since $1.
wait_report() {
  local since=$1
  wait_until "$(bounds 3)" grep -q "^Run-time error '" "$work/panel.err" 2>/dev/null ||
    fail "no report within $(bounds 3) s; stderr: $(tr '\n' '|' <"$work/panel.err")"
  took=$(($(now_ms) - since))
}

# The report is the one expected, and the only one.
check_report() {
  local number=$1 words=$2 reports
  reports=$(grep -c "^Run-time error '" "$work/panel.err")
  ((reports == 1)) || fail "$reports reports: $(tr '\n' '|' <"$work/panel.err")"
  grep -qF "Run-time error '$number':" "$work/panel.err" ||
    fail "not error $number: $(tr '\n' '|' <"$work/panel.err")"
  grep -qF -- "$words" "$work/panel.err" || fail "the report does not say '$words': $(tr '\n' '|' <"$work/panel.err")"
}

# Clicks "Set Values"; $pressed is the time of the click, in ms.
press_set_values() {
  pressed=$(now_ms)
  click_button "$form"
}

within() {
  local earliest=$1 latest=$2
  ((took >= earliest && took <= latest)) || fail "it took $took ms, expected $earliest-$latest ms"
}

# The message box is answered and the program ends with the code ($1, else
# 2) without waiting for anything it still holds of a runtime. "At once"
# allows Wine its own wait when a window is destroyed with no window manager
# to answer (up to 2 s, wait_for_withdrawn_state), never a call's 5 s.
dismiss_and_check_exit() {
  local box closed ended
  box=$(wait_window box) || fail "no message box appeared"
  press_return_in "$box" || fail "Return did not close the message box"
  closed=$(now_ms)
  wait_exit "$panel"
  ended=$(now_ms)
  [[ $status == "${1:-2}" ]] || fail "exit code $status after the message, expected ${1:-2}"
  ((ended - closed <= 3000)) || fail "the program ended $((ended - closed)) ms after its message was answered"
  panel=
}

never_written() {
  local path
  for path in "$@"; do
    grep -qF "changed $path " "$simlog" && fail "$path was written: $(grep -F "changed $path " "$simlog")"
  done
  return 0
}

# The panel on screen, attached, with every row read.
open_panel() {
  start_panel
  read -r form dpi < <(wait_window form) || fail "the form did not appear; stderr: $(tr '\n' '|' <"$work/panel.err")"
  wait_loaded
}

cleanup() {
  [[ -n ${format_changed:-} ]] && { wine "$bin/set_number_format.exe" . , ; format_changed=; }
  [[ -n ${panel:-} ]] && kill -9 "$panel" 2>/dev/null
  [[ -n ${panel2:-} ]] && kill -9 "$panel2" 2>/dev/null
  [[ -n ${sim_pid:-} ]] && kill -CONT "$sim_pid" 2>/dev/null
  sim_stop
}

# The runtime the panel attached to is gone when "Set Values" is pressed:
# killed ("killed"), or killed and started anew ("restarted"). A reference
# binds to the process it was taken from, so the write fails at once, and a
# runtime started since gets no call.
runtime_gone() {
  start_sim
  open_panel
  kill -9 "$sim_pid"
  wait "$sim_pid" 2>/dev/null
  sim_pid=
  if [[ $1 == restarted ]]; then
    simlog=$work/second.log
    sim_start "$simlog" || fail "the second stand-in did not start"
  fi
  press_set_values
  wait_report "$pressed"
  check_report 462 "The remote server machine does not exist or is unavailable"
  within 0 1000
  dismiss_and_check_exit
  if [[ $1 == restarted ]] && grep -q '^call ' "$simlog"; then
    fail "the new runtime got a call: $(grep '^call ' "$simlog" | head -1)"
  fi
  return 0
}
killed_then_set_values() { runtime_gone killed; }
restarted_between_attach_and_write() { runtime_gone restarted; }

# Meanwhile Space is pressed on the button, 99 typed into the first box,
# "Set Values" clicked again and Return pressed: none of it is handled while
# the call waits, nor after the report, whose box stays up until answered.
frozen_then_set_values() {
  start_sim
  note_screen_cursor
  open_panel
  freeze "$sim_pid"
  pointer_to_button "$form"
  press_set_values
  wait_until "$(bounds 1)" cursor_is_not "$ready" || fail "no wait cursor while the call waits"
  xdotool key space  # the button has the focus since its click
  type_into_text1 "$form" 99
  click_button "$form"
  xdotool key Return
  wait_report "$pressed"
  within "$call_bound_ms" $((call_bound_ms + 1000))
  check_report 440 "the runtime did not answer 'GetRealTimeDB' within $((call_bound_ms / 1000)) seconds"
  dismiss_and_check_exit  # the runtime still frozen
  kill -CONT "$sim_pid"
  sleep 1  # long enough for a write still queued in the thawed runtime to show
  grep -q '^call SetVariableValue ' "$simlog" && fail "a write reached the runtime: $(grep '^call Set' "$simlog")"
  never_written "${row_paths[@]}"
}

frozen_after_the_first_write() {
  start_sim --freeze-after-writes 1
  open_panel
  press_set_values
  wait_report "$pressed"
  within "$call_bound_ms" $((call_bound_ms + 1000))
  check_report 440 "the runtime did not answer 'GetRealTimeDB' within $((call_bound_ms / 1000)) seconds"
  dismiss_and_check_exit
  grep -qxF 'changed VAR00001 Int16 12 -> Int16 12' "$simlog" || fail "row 1 was not written"
  grep -qxF 'frozen after 1 writes' "$simlog" || fail "the stand-in did not freeze"
  sim_stop  # what was queued in it is never served
  never_written "${row_paths[@]:2}"
}

# A runtime that froze while the window sat idle: closing the window ends
# the program with 0, without waiting a call's time for the runtime to take
# back its objects.
frozen_then_closed() {
  start_sim
  open_panel
  freeze "$sim_pid"
  local start
  start=$(now_ms)
  close_form "$form"
  wait_exit "$panel"
  took=$(($(now_ms) - start))
  [[ $status == 0 ]] || fail "exit code $status after closing, expected 0"
  panel=
  within 0 4000  # Wine's own wait for the destroyed window, and a second for the releases
  kill -CONT "$sim_pid"
}

# Taking the running object out of the table waits for the runtime too: a
# runtime frozen before the panel starts is found, but its object does not
# come; after the bound, and not before, that is the report, of the lookup:
# the panel never got as far as reading.
frozen_before_the_panel_starts() {
  start_sim
  freeze "$sim_pid"
  local start
  start=$(now_ms)
  start_panel
  wait_report "$start"
  within "$call_bound_ms" $((call_bound_ms + 2000))  # with the start of a Wine program
  check_report 440 "the runtime did not answer 'GetActiveObject' within $((call_bound_ms / 1000)) seconds"
  grep -qF "Start-up stopped while looking for Quendra as Quendra.Document.10.1:" "$work/panel.err" ||
    fail "the report does not name the lookup: $(tr '\n' '|' <"$work/panel.err")"
  grep -qF "while reading" "$work/panel.err" && fail "the report names a read: $(tr '\n' '|' <"$work/panel.err")"
  form_shown && fail "the form appeared"
  dismiss_and_check_exit
  kill -CONT "$sim_pid"
}

# Prints a form that is not the one given, if there is one.
another_form() {
  local id w h
  while read -r id w h; do
    [[ $id != "$1" ]] && is_form "$w" "$h" && { echo "$id"; return 0; }
  done < <(kesmira_windows)
  return 1
}

writes_reach() { (($(grep -c '^call SetVariableValue ' "$simlog") >= $1)); }

# Two panels attached to one runtime at once, each with its own first value.
two_panels_each_write_their_rows() {
  start_sim
  open_panel
  local first=$form first_panel=$panel
  xdotool windowmove "$first" 0 0
  wine "$bin/kesmira.exe" 2>>"$work/panel2.err" &
  panel2=$!
  local second
  second=$(wait_until "$(bounds 3)" another_form "$first") || fail "the second form did not appear"
  xdotool windowmove "$second" 400 300
  wait_until "$(bounds 2)" test "$(grep -cF "call GetVariableValue ${row_paths[-1]} -> " "$simlog")" -ge 2 ||
    fail "the second panel did not read every row"
  xdotool windowraise "$first"
  type_into_text1 "$first" 101
  xdotool windowraise "$second"
  type_into_text1 "$second" 202
  click_button "$first"
  click_button "$second"
  wait_until "$(bounds 2)" writes_reach $((2 * ${#row_paths[@]})) ||
    fail "$(grep -c '^call SetVariableValue ' "$simlog") writes, expected $((2 * ${#row_paths[@]}))"
  local row count
  for row in 'VAR00001 101' 'VAR00001 202'; do
    count=$(grep -c "^call SetVariableValue $row -> " "$simlog")
    ((count == 1)) || fail "'$row' written $count times"
  done
  for row in "${row_paths[@]:1}"; do
    count=$(grep -cF "call SetVariableValue $row " "$simlog")
    ((count == 2)) || fail "'$row' written $count times, expected once by each panel"
  done
  close_form "$first"
  wait_exit "$first_panel"
  [[ $status == 0 ]] || fail "exit code $status after closing the first form"
  panel=
  close_form "$second"
  wait_exit "$panel2"
  [[ $status == 0 ]] || fail "exit code $status after closing the second form"
  panel2=
}

# A Null where the panel reads a value: the window never shows.
null_at_load() {
  start_sim "$@"
  start_panel
  local start
  start=$(now_ms)
  wait_report "$start"
  check_report 94 "Invalid use of Null"
  form_shown && fail "the form appeared"
  dismiss_and_check_exit
}
null_in_row_1_at_load() {
  local rows
  mapfile -t rows < <(rows_holding 7 1=null:)
  null_at_load "${rows[@]}"
}
null_in_row_3_at_load() {
  local rows
  mapfile -t rows < <(rows_holding 7 3=null:)
  null_at_load "${rows[@]}"
}

# The call returned, so row 1 was written: the report says so, and that
# the rows after it were not.
null_write_answer_after_row_1() {
  start_sim --set-answer null:
  open_panel
  press_set_values
  wait_report "$pressed"
  check_report 94 "Written; its answer was not understood: VAR00001 (Quendra took the new value but did not answer True or False)."
  grep -qF "Not written: $(paths_from 1)." "$work/panel.err" ||
    fail "the report does not list the rows not written: $(tr '\n' '|' <"$work/panel.err")"
  grep -qF 'Nothing was written' "$work/panel.err" && fail "the report denies the write"
  dismiss_and_check_exit
  grep -qxF 'changed VAR00001 Int16 12 -> Int16 12' "$simlog" || fail "row 1 was not written"
  local writes
  writes=$(grep -c '^call SetVariableValue ' "$simlog")
  ((writes == 1)) || fail "$writes writes, expected only row 1's"
}

# A runtime that carries out the second write and ends before it answers:
# the report must not deny that write, and says that the first one was made.
left_in_the_second_write() {
  start_sim --leave-at-write 2
  open_panel
  press_set_values
  wait_report "$pressed"
  check_report 440 "Set Values stopped while writing VAR00002."
  local line
  for line in 'Already written: VAR00001.' \
    'Not confirmed: VAR00002 (Quendra did not answer, so it may or may not hold the new value).' \
    "Not written: $(paths_from 2)."; do
    grep -qF -- "$line" "$work/panel.err" || fail "the report does not say '$line': $(tr '\n' '|' <"$work/panel.err")"
  done
  grep -qF 'Nothing was written' "$work/panel.err" && fail "the report denies the write"
  within 0 3000
  dismiss_and_check_exit
  grep -qxF 'changed VAR00002 Int16 -5 -> Int16 -5' "$simlog" || fail "row 2 was not written"
  grep -qxF 'left without answering write 2' "$simlog" || fail "the stand-in did not leave in the write"
}

# A runtime that drops its objects and registers a new document while the
# window is open has let go of the panel's: the write fails at once, the
# report says so without claiming that Quendra stopped, and the new
# document gets no call.
renewed_between_attach_and_write() {
  start_sim --renew-after-reads ${#row_paths[@]}
  open_panel
  wait_sim_line "renewed after ${#row_paths[@]} reads"
  press_set_values
  wait_report "$pressed"
  check_report 462 "$advice_let_go"
  within 0 1000
  dismiss_and_check_exit
  sed -n '/^renewed after/,$p' "$simlog" | grep -q '^call ' && fail "the new document got a call"
  never_written "${row_paths[@]}"
}

# A runtime whose message filter refuses every call is there, and may not
# be told of as absent: its refusal is the report, with exit code 2.
rejecting_runtime_at_start() {
  start_sim --reject-calls
  start_panel
  local start
  start=$(now_ms)
  wait_report "$start"
  check_report 440 "Start-up stopped while looking for Quendra as Quendra.Document.10.1: the lookup failed, so Kesmira cannot tell whether Quendra is running."
  grep -qF '0x80010001' "$work/panel.err" || fail "the refusal is not in the report: $(tr '\n' '|' <"$work/panel.err")"
  form_shown && fail "the form appeared"
  dismiss_and_check_exit
}


# The Region settings change the format from "." and "," to "," and "."
# while the window is open, from another process.
change_number_format() {
  format_changed=1
  wine "$bin/set_number_format.exe" , . || fail "the number format could not be changed"
}

# What is typed after the change is read in the new format, as a panel
# started after it would read it: "1.234" is 1234.
typed_after_a_format_change() {
  wine "$bin/set_number_format.exe" . , || fail "the number format could not be set"
  local rows
  mapfile -t rows < <(rows_holding 7 1=12)
  start_sim "${rows[@]}"
  open_panel
  change_number_format
  type_into_text1 "$form" 1.234
  press_set_values
  wait_written
  grep -qxF 'changed VAR00001 Int16 12 -> Int16 1234' "$simlog" ||
    fail "VAR00001 was not written as 1234: $(grep -F 'changed VAR00001 ' "$simlog")"
  [[ -s $work/panel.err ]] && fail "a report: $(tr '\n' '|' <"$work/panel.err")"
  close_form "$form"
  wait_exit "$panel"
  [[ $status == 0 ]] || fail "exit code $status after closing the form, expected 0"
  panel=
}

# A value still shown in the old format ("3.75" in row 3) is no number in
# the new one: a type mismatch, never another number, and nothing written.
shown_in_the_old_format() {
  wine "$bin/set_number_format.exe" . , || fail "the number format could not be set"
  start_sim
  open_panel
  change_number_format
  press_set_values
  wait_report "$pressed"
  check_report 13 "converting the text of VAR00001 (Child)"
  dismiss_and_check_exit
  never_written "${row_paths[@]}"
}

run_cases faults killed_then_set_values frozen_then_set_values frozen_after_the_first_write \
  frozen_then_closed frozen_before_the_panel_starts restarted_between_attach_and_write two_panels_each_write_their_rows null_in_row_1_at_load \
  null_in_row_3_at_load null_write_answer_after_row_1 left_in_the_second_write rejecting_runtime_at_start \
  renewed_between_attach_and_write \
  typed_after_a_format_change shown_in_the_old_format
