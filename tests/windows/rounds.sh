#!/usr/bin/env bash
# One round at a time: kesmira.exe under Wine, against a quendra-sim.exe
# that holds the first write of "Set Values" for 2.5 s, while a second
# process sends or posts a message to the window. Each case is one row:
# the message, whether the held write then fails, and what the runtime's
# values, the report's box and the exit code must show.
#
#   rounds.sh BUILD_WINDOWS [CASE...]
#
# Needs DISPLAY (tools/on_xvfb.sh) and xdotool. Prints one line per case and
# "N passed, M failed"; exits 1 if any case failed.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine.sh"

wine_script_start "$1"

source "$here/panel.sh"

readonly hold_ms=2500

writes() { grep -c '^call SetVariableValue ' "$simlog"; }
writes_of() { grep -cF "call SetVariableValue $1 " "$simlog"; }

# What the second process does while the first write is held.
send() {
  case $1 in
    taskkill) wine taskkill /im kesmira.exe >"$work/sent" 2>&1 || { echo "exit code $?" >>"$work/sent"; false; } ;;
    *) wine "$bin/send_to_panel.exe" "$1" >"$work/sent" 2>&1 ;;
  esac || fail "$1 could not be sent: $(tr '\n' '|' <"$work/sent")"
}

# The panel on screen, "Set Values" pressed, the first write held.
press_and_hold() {
  start_sim --hold-first-write "$hold_ms" "$@"
  start_panel
  read -r form dpi < <(wait_window form) || fail "the form did not appear; stderr: $(tr '\n' '|' <"$work/panel.err")"
  wait_loaded
  click_button "$form"
}

writes_reach() { (($(writes) >= $1)); }

# The round wrote every row once, with what the boxes held when it began.
wrote_every_row_once() {
  local row
  wait_until "$(bounds 1)" writes_reach ${#row_paths[@]} ||
    fail "$(writes) writes, expected ${#row_paths[@]}: $(grep '^call Set' "$simlog" | tr '\n' '|')"
  sleep 0.5  # a second round, if one had started, would write now
  for row in "${row_paths[@]}"; do
    (($(writes_of "$row") == 1)) || fail "$row written $(writes_of "$row") times: $(grep '^call Set' "$simlog" | tr '\n' '|')"
  done
  grep -qxF 'call SetVariableValue VAR00002 -5 -> Boolean true' "$simlog" ||
    fail "VAR00002 does not hold the -5 the round began with: $(grep -F 'VAR00002 ' "$simlog" | tr '\n' '|')"
}

no_box() { find_window box >/dev/null && fail "a message box is on screen"; return 0; }

# The message is handled inside the held write: the round goes on alone,
# and the window stays open until it is closed.
during_a_write_the_window_stays() {
  press_and_hold
  wait_sim_line 'changed VAR00001 Int16 12 -> Int16 12'
  send "$1"
  [[ -z ${2:-} ]] || tr -d '\r' <"$work/sent" | grep -qxF "$2" || fail "the window $(cat "$work/sent"), expected $2"
  wrote_every_row_once
  no_box
  process_ended "$panel" && fail "the panel ended"
  close_form "$form"
  wait_exit "$panel"
  [[ $status == 0 ]] || fail "exit code $status after closing, expected 0"
  panel=
}

# A close asked for inside the held write takes effect when the round has
# ended: every row written, no box, and 0.
during_a_write_the_close_waits() {
  press_and_hold
  wait_sim_line 'changed VAR00001 Int16 12 -> Int16 12'
  send "$1"
  wrote_every_row_once
  wait_exit "$panel"
  [[ $status == 0 ]] || fail "exit code $status, expected 0"
  panel=
  grep -q "^Run-time error" "$work/panel.err" && fail "a report: $(tr '\n' '|' <"$work/panel.err")"
  return 0
}

# The held write is then refused: the close waits for the report's box,
# which stays on screen until it is answered, and the end is 2.
during_a_failing_write_the_report_stays() {
  press_and_hold --read-only VAR00001
  wait_sim_line 'error SetVariableValue VAR00001 -> Quendra.Error.ReadOnly'
  send "$1"
  local box
  box=$(wait_window box) || fail "no message box appeared; stderr: $(tr '\n' '|' <"$work/panel.err")"
  sleep 1  # long enough for a close that should not come
  find_window box >/dev/null || fail "the box vanished unanswered"
  process_ended "$panel" && fail "the panel ended under its box"
  press_return_in "$box" || fail "Return did not close the message box"
  wait_exit "$panel"
  [[ $status == 2 ]] || fail "exit code $status after the report, expected 2"
  panel=
  grep -qF "Set Values stopped while writing VAR00001." "$work/panel.err" ||
    fail "not the write's report: $(tr '\n' '|' <"$work/panel.err")"
  (($(writes) == 0)) || fail "$(writes) writes after a refused first one"
}

# Outside a round the end of the session ends the panel at once, released.
outside_a_round_the_end_is_at_once() {
  start_sim
  start_panel
  read -r form dpi < <(wait_window form) || fail "the form did not appear; stderr: $(tr '\n' '|' <"$work/panel.err")"
  wait_loaded
  send "$1"
  wait_exit "$panel" "$(bounds 1)"
  [[ $status == 0 ]] || fail "exit code $status, expected 0"
  panel=
  (($(writes) == 0)) || fail "$(writes) writes"
}

# Real clicks and keys, through the X display, while the write is held: the
# window shows the wait cursor, and when the round ends they are dropped. No
# second round runs, the digits typed into the second box are not in it,
# and the next click is a round of its own that writes what the box held.
input_during_a_write() {
  local text2 ready busy
  read -ra text2 <<<"$(box_twips 2)"
  start_sim --hold-first-write "$hold_ms"
  note_screen_cursor
  start_panel
  read -r form dpi < <(wait_window form) || fail "the form did not appear; stderr: $(tr '\n' '|' <"$work/panel.err")"
  wait_loaded
  pointer_to_button "$form"
  xdotool click 1
  wait_sim_line 'changed VAR00001 Int16 12 -> Int16 12'
  wait_until "$(bounds 1)" cursor_is_not "$ready" || fail "no wait cursor while the write is held"
  xdotool mousemove --window "$form" "$(px "${text2[0]}")" "$(px "${text2[1]}")" click 1
  xdotool type --delay 20 -- 99
  xdotool mousemove --window "$form" "$(px "${button_twips[0]}")" "$(px "${button_twips[1]}")" \
    click 1 sleep 0.1 click 1 key space
  busy=$(cursor_image)
  wrote_every_row_once
  wait_until "$(bounds 1)" cursor_is_not "$busy" || fail "the wait cursor stayed after the round"
  no_box
  xdotool click 1
  wait_until "$(bounds 1)" writes_reach $((2 * ${#row_paths[@]})) ||
    fail "$(writes) writes after a click after the round, expected $((2 * ${#row_paths[@]}))"
  local twice
  twice=$(grep -cxF 'call SetVariableValue VAR00002 -5 -> Boolean true' "$simlog")
  ((twice == 2)) || fail "VAR00002 written with -5 $twice times in two rounds: $(grep '^call Set' "$simlog" | tr '\n' '|')"
  close_form "$form"
  wait_exit "$panel"
  [[ $status == 0 ]] || fail "exit code $status after closing, expected 0"
  panel=
}

bm_click_sent() { during_a_write_the_window_stays click-sent; }
wm_command_sent() { during_a_write_the_window_stays command-sent; }
wm_queryendsession() { during_a_write_the_window_stays query-end-session 'answered 0'; }
wm_close_sent() { during_a_write_the_close_waits close-sent; }
wm_close_posted() { during_a_write_the_close_waits close-posted; }
taskkill_without_f() { during_a_write_the_close_waits taskkill; }
wm_close_sent_then_the_write_fails() { during_a_failing_write_the_report_stays close-sent; }
wm_close_posted_then_the_write_fails() { during_a_failing_write_the_report_stays close-posted; }
taskkill_then_the_write_fails() { during_a_failing_write_the_report_stays taskkill; }
wm_endsession() { during_a_write_the_close_waits end-session; }
wm_endsession_then_the_write_fails() { during_a_failing_write_the_report_stays end-session; }
wm_endsession_outside_a_round() { outside_a_round_the_end_is_at_once end-session; }

cleanup() {
  [[ -n ${panel:-} ]] && kill -9 "$panel" 2>/dev/null
  sim_stop
}

after_failure() { if [[ -s $work/panel.err ]]; then sed 's/^/  kesmira.exe: /' "$work/panel.err"; fi; }

all_cases=(input_during_a_write bm_click_sent wm_command_sent wm_queryendsession wm_close_sent wm_close_posted taskkill_without_f
  wm_close_sent_then_the_write_fails wm_close_posted_then_the_write_fails taskkill_then_the_write_fails
  wm_endsession wm_endsession_then_the_write_fails wm_endsession_outside_a_round)
if (($# > 1)); then run_cases rounds "${@:2}"; else run_cases rounds "${all_cases[@]}"; fi
