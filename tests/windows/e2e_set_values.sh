#!/usr/bin/env bash
# kesmira.exe against quendra-sim.exe under Wine, driven through the X display
# as a person would: with no runtime the message box appears and Return ends
# the program with 1; with the stand-in running, a value typed into the first
# box and "Set Values" clicked is what the stand-in then holds, and a fresh
# panel reads it back.
#
#   e2e_set_values.sh BUILD_WINDOWS [BUILD_LINUX]
#
# Needs DISPLAY (tools/on_xvfb.sh) and xdotool; uses the WINEPREFIX it is given,
# else the Windows build's own. Prints one line per case and "N passed,
# M failed"; exits 1 if any case failed. Leaves the screen of each case in
# BUILD_WINDOWS/e2e-*.png.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine.sh"

shots=$(cd "$1" && pwd)
wine_script_start "$shots"


source "$here/panel.sh"

# The stand-in stops as on Ctrl+C, which revokes its running object.
cleanup() {
  [[ -n ${panel:-} ]] && kill -9 "$panel" 2>/dev/null
  sim_stop
}

no_runtime() {
  start_panel
  box=$(wait_window box) || fail "no message box titled Kesmira appeared"
  sleep 0.5  # long enough for a form that should not come
  form_shown && fail "the form appeared although no runtime runs"
  import -window root "$shots/e2e-no-runtime.png" 2>/dev/null
  press_return_in "$box" || fail "Return did not close the message box"
  wait_exit "$panel"
  [[ $status == 1 ]] || fail "exit code $status after the message, expected 1"
  tr -d '\r' <"$work/panel.err" | grep -qxF -- "$absence_message" ||
    fail "standard error holds no line \"$absence_message\": $(tr '\n' '|' <"$work/panel.err")"
  panel=
}

set_values() {
  start_sim
  start_panel
  read -r form dpi < <(wait_window form) || fail "the form did not appear"
  wait_loaded
  type_into_text1 "$form" 15
  click_button "$form"
  wait_written
  import -window root "$shots/e2e-set-values.png" 2>/dev/null
  grep -qxF 'changed VAR00001 Int16 12 -> Int16 15' "$simlog" || fail "VAR00001 was not written as Int16 15"
  grep -qxF 'changed VAR00002 Int16 -5 -> Int16 -5' "$simlog" || fail "VAR00002 was not written back unchanged"
  close_form "$form"
  wait_exit "$panel"
  [[ $status == 0 ]] || fail "exit code $status after closing the form, expected 0"

  # A fresh panel asks the stand-in for what it holds now.
  start_panel
  read -r form dpi < <(wait_window form) || fail "the second form did not appear"
  wait_sim_line 'call GetVariableValue VAR00001 -> Int16 15'
  close_form "$form"
  wait_exit "$panel"
  [[ $status == 0 ]] || fail "exit code $status after closing the second form, expected 0"
  panel=
}

run_cases e2e no_runtime set_values
