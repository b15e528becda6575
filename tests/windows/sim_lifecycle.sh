#!/usr/bin/env bash
# quendra-sim.exe as a program: the same command line as the Linux
# stand-in, a clean stop by Ctrl+C and by taskkill that takes its ProgID out
# of the registry again, and the ProgID found under HKLM while it serves.
#
#   sim_lifecycle.sh BUILD_WINDOWS [BUILD_LINUX]
#
# Needs a display for the taskkill case (run.sh provides one). Prints one
# line per case and "N passed, M failed".
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine.sh"
wine_prepare "$1" || exit 1
load_product_facts "${KESMIRA_PRODUCT_FACTS:-}"
WINDOWS_BIN=$(cd "$1" && pwd)/bin
linux_sim=${2:+$(cd "$2" 2>/dev/null && pwd)/bin/quendra-sim}

progid_key='HKLM\Software\Classes\Quendra.Document.10.1\CLSID'


# The same text and exit code as the Linux program, where that one is built.
same_as_linux() {
  [[ -x ${linux_sim:-} ]] || fail "no Linux build to compare with (skipped)"
  local args=("$@") ours theirs our_code=0 their_code=0
  ours=$(wine "$WINDOWS_BIN/quendra-sim.exe" "${args[@]}" 2>&1) || our_code=$?
  theirs=$("$linux_sim" "${args[@]}" 2>&1) || their_code=$?
  [[ $our_code == "$their_code" ]] || fail "exit code $our_code, Linux $their_code"
  [[ $ours == "$theirs" ]] || fail "output differs: $(diff <(echo "$theirs") <(echo "$ours") | head -5 | tr '\n' '|')"
}

help_text() { same_as_linux --help; }
version_text() { same_as_linux --version; }
usage_error() { same_as_linux --read-only NOPE VAR00001=1; }
bad_value() { same_as_linux VAR00001=int16:99999; }

# Null, Empty and freezing are this build's alone: no Linux program to
# compare with, only the first line it must complain with.
refused_with() {
  local first=$1 out code=0
  shift
  out=$(wine "$WINDOWS_BIN/quendra-sim.exe" "$@" 2>&1) || code=$?
  [[ $code == 2 ]] || fail "exit code $code for $*, expected 2"
  [[ ${out%%$'\n'*} == "$first" ]] || fail "it said: ${out%%$'\n'*}"
}
null_takes_nothing_after_its_colon() { refused_with 'quendra-sim: null: takes nothing after the colon: "x"' VAR00001=null:x; }
freeze_needs_a_count() {
  refused_with 'quendra-sim: --freeze-after-writes needs a count of 1 or more, got "0"' --freeze-after-writes 0
  refused_with 'quendra-sim: --renew-after-reads needs a count of 1 or more, got "x"' --renew-after-reads x
}
hold_needs_milliseconds() {
  refused_with 'quendra-sim: --hold-first-write needs a number of milliseconds of 1 or more, got "2s"' \
    --hold-first-write 2s
}

registered_while_serving() {
  sim_start "$work/sim.log" || fail "did not start: $(cat "$work/sim.log")"
  local clsid
  clsid=$(sed -n 's/^ready Quendra.Document.10.1 \({.*}\)$/\1/p' "$work/sim.log")
  [[ -n $clsid ]] || fail "no CLSID in the ready line: $(head -1 "$work/sim.log")"
  wine reg query "$progid_key" 2>/dev/null | grep -qF "$clsid" || fail "HKLM does not name $clsid"
}

stopped_by() {
  sim_start "$work/sim.log" || fail "did not start: $(cat "$work/sim.log")"
  "$@"
  wait_end "$sim_pid"
  sim_pid=
  [[ $sim_status == 0 ]] || fail "exit code $sim_status, expected 0"
  wine reg query "$progid_key" >/dev/null 2>&1 && fail "the ProgID is still registered"
  return 0
}

press_ctrl_c() { kill -INT "$sim_pid"; }
close_its_window() { wine taskkill /im quendra-sim.exe >/dev/null 2>&1; }

ctrl_c_stops_cleanly() { stopped_by press_ctrl_c; }
taskkill_stops_cleanly() {
  [[ -n ${DISPLAY:-} ]] || fail "needs a display (skipped)"
  stopped_by close_its_window
}

cleanup() { sim_stop; }

run_cases "sim lifecycle" help_text version_text usage_error bad_value null_takes_nothing_after_its_colon freeze_needs_a_count \
  hold_needs_milliseconds \
  registered_while_serving ctrl_c_stops_cleanly taskkill_stops_cleanly
