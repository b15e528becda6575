#!/usr/bin/env bash
# The records the real panel leaves in the systemd journal, read back from
# the journal's own socket: a listener bound on /run/systemd/journal/socket
# in a private mount namespace (run under `unshare -m`), so that the
# machine's journal is neither read nor written. Each case is one run of the
# panel against the stand-in runtime or the misbehaving one.
#
#   journal_records.sh BIN [CASE...]
#
# It enters its own mount namespace (as root, or through a user namespace
# otherwise) and mounts a tmpfs on /run/systemd there; the display and the
# bus it was started with stay reachable.
if [[ -z ${KESMIRA_OWN_MOUNTS:-} ]]; then
  as_root=()
  ((EUID == 0)) || as_root=(--map-root-user)
  KESMIRA_OWN_MOUNTS=1 exec unshare --mount "${as_root[@]}" -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
rm -rf "$work"
listener=$bin/journal_listener
hostile=$bin/hostile_runtime
socket=/run/systemd/journal/socket

if [[ $(readlink /proc/self/ns/mnt) == "$(readlink /proc/1/ns/mnt)" ]]; then
  echo "FAIL: not in a mount namespace of its own" >&2
  exit 1
fi
mkdir -p /run/systemd 2>/dev/null || true
mount -t tmpfs kesmira-journal /run/systemd || {
  echo "FAIL: could not mount a private /run/systemd" >&2
  exit 1
}
mkdir -p /run/systemd/journal

fail() { echo "$*" >"$work/why"; exit 1; }
cleanup() {
  kill $(jobs -p) 2>/dev/null || true
  rm -f "$socket"
}

# The journal's socket: read (`start_journal`), full and never read
# (`start_journal --stuck`), or absent (no call at all).
start_journal() {
  journal=$work/journal.txt
  : >"$journal"
  "$listener" "$@" "$socket" "$journal" >"$work/listener.out" 2>&1 &
  wait_until "$(bounds 2)" grep -q '^ready$' "$work/listener.out" || fail "the listener did not start: $(cat "$work/listener.out")"
}

# The stand-in runtime, or with --hostile the misbehaving one, with these
# arguments; $runtime_bus is its unique bus name.
start_runtime() {
  local program=$bin/quendra-sim
  if [[ ${1:-} == --hostile ]]; then
    program=$hostile
    shift
  fi
  simlog=$work/sim.log
  "$program" "$@" >"$simlog" 2>&1 &
  wait_until "$(bounds 2)" grep -q '^ready ' "$simlog" || fail "the runtime did not start: $(cat "$simlog")"
  runtime_bus=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetNameOwner Quendra.Document._10._1 | sed -E "s/^\('(.*)',\)$/\1/")
  [[ $runtime_bus == :* ]] || fail "the runtime's unique name is not known: $runtime_bus"
}

start_panel() {
  "$bin/kesmira" 2>"$work/panel.err" &
  panel=$!
  window=$(wait_window NORMAL)
}

press_set_values() { xdotool mousemove --window "$window" "${button[@]}" click 1; }

# Dismisses the report, and the panel ends with 2.
dismiss_report() {
  local report
  report=$(wait_window DIALOG)
  answer_box "$report"
  wait_exit $panel
  [[ $status == 2 ]] || fail "the panel ended with $status after its report, expected 2"
}

# The records so far, one a line.
record_count() { grep -c . "$journal" || true; }
has_records() { (($(record_count) >= $1)); }
wait_records() { wait_until "$(bounds 3)" has_records "$1" || fail "$(record_count) records came, expected $1: $(cat "$journal")"; }

# The one record that holds every NAME=VALUE given. (A case runs with
# errexit off: a caller of `$(record ...)` ends itself when it fails.)
record() {
  local lines field
  lines=$(cat "$journal")
  for field in "$@"; do
    lines=$(grep -F -- "	$field	" <<<"$lines" || true)
  done
  [[ $(grep -c . <<<"$lines") == 1 ]] || fail "not one record with $*: $(cat "$journal")"
  echo "$lines"
}

rows=${#row_paths[@]}
# A text as the listener shows it in a record: a backslash doubled.
as_listed() { echo "${1//\\/\\\\}"; }

# expect_record NAME=VALUE...: one record holds them all.
expect_record() { record "$@" >/dev/null; }

# What the panel said on standard error about its records.
record_notes() { grep -c 'records of its rounds are not being kept' "$work/panel.err" || true; }

no_malformed() {
  ! grep -q MALFORMED "$journal" || fail "a datagram was not the journal's protocol: $(grep MALFORMED "$journal")"
}

a_whole_round_leaves_a_record_per_row_and_one_for_the_round() {
  start_journal
  start_runtime
  start_panel
  type_into "$window" $box_x "${box_y[2]}" " 40 "
  press_set_values
  wait_records $((rows + 1))
  no_malformed
  local runtime="KESMIRA_RUNTIME=Quendra.Document.10.1" bus="KESMIRA_BUS_NAME=$runtime_bus"
  expect_record "MESSAGE=Kesmira wrote VAR00002 = 40 (read -5 at start): written" "KESMIRA_VARIABLE=VAR00002" \
    "KESMIRA_READ=-5" "KESMIRA_TYPED= 40 " "KESMIRA_WRITTEN=40" "KESMIRA_RESULT=written" "PRIORITY=6" \
    "SYSLOG_IDENTIFIER=kesmira" "MESSAGE_ID=0ddf6ac3a5984015ad939e9474c5a6fb" "$runtime" "$bus"
  expect_record "KESMIRA_VARIABLE=VAR00001" "KESMIRA_READ=12" "KESMIRA_WRITTEN=12" "KESMIRA_RESULT=written"
  expect_record 'KESMIRA_VARIABLE=ChildPrj\\VAR00001' "KESMIRA_READ=3.75" "KESMIRA_WRITTEN=4" "$runtime" "$bus"
  expect_record 'KESMIRA_VARIABLE=ChildPrj\\VAR00002' "KESMIRA_WRITTEN=7" "KESMIRA_RESULT=written"
  expect_record "MESSAGE=Kesmira's Set Values wrote $rows of $rows values" "MESSAGE_ID=dcd8037ac5a448a5b1cf7961c600684f" \
    "KESMIRA_RESULT=written" "KESMIRA_WRITTEN_ROWS=$(as_listed "$(paths_from 0)")" \
    "PRIORITY=6" "$runtime" "$bus"
  ! grep -qE 'KESMIRA_(ERROR|UNWRITTEN_ROWS)=' "$journal" || fail "a whole round recorded an error: $(cat "$journal")"
  /usr/bin/python3 "$tools/close_window.py" "$window"
  wait_exit $panel
  [[ $status == 0 ]] || fail "the panel ended with $status, expected 0"
  [[ $(record_count) == $((rows + 1)) ]] || fail "$(record_count) records, expected $((rows + 1)) (none of start-up or closing)"
  [[ $(record_notes) == 0 ]] || fail "the panel noted a lost record: $(cat "$work/panel.err")"
}

# The runtime refuses the second row: the first is written, the second
# refused with the runtime's error, and the last two never sent.
a_refused_row_is_recorded_with_its_error_and_the_rest_unsent() {
  start_journal
  start_runtime --read-only VAR00002
  start_panel
  press_set_values
  wait_records 3
  expect_record "KESMIRA_VARIABLE=VAR00001" "KESMIRA_RESULT=written" "PRIORITY=6"
  local refused error=$'\tKESMIRA_ERROR=([0-9]+)\t'
  refused=$(record "MESSAGE_ID=0ddf6ac3a5984015ad939e9474c5a6fb" "KESMIRA_VARIABLE=VAR00002" \
    "KESMIRA_RESULT=refused" "PRIORITY=4") || exit 1
  [[ $refused =~ $error ]] || fail "the refused row has no error number: $refused"
  [[ $refused == *"	MESSAGE=Kesmira wrote VAR00002 = -5 (read -5 at start): refused (error ${BASH_REMATCH[1]})	"* ]] ||
    fail "the refused row's message: $refused"
  expect_record "MESSAGE_ID=dcd8037ac5a448a5b1cf7961c600684f" "KESMIRA_RESULT=refused" "KESMIRA_VARIABLE=VAR00002" \
    "KESMIRA_WRITTEN_ROWS=VAR00001" "KESMIRA_UNWRITTEN_ROWS=$(as_listed "$(paths_from 1)")" \
    "PRIORITY=4"
  dismiss_report
  [[ $(record_count) == 3 ]] || fail "$(record_count) records, expected 3: $(cat "$journal")"
  no_malformed
}

# The runtime never answers the first write: it may have taken it.
a_write_not_confirmed_is_recorded_as_such() {
  start_journal
  start_runtime --hostile --first SetVariableValue=silent
  start_panel
  press_set_values
  wait_records 2
  expect_record "MESSAGE=Kesmira wrote VAR00001 = 12 (read 12 at start): not confirmed (error 440)" \
    "MESSAGE_ID=0ddf6ac3a5984015ad939e9474c5a6fb" "KESMIRA_VARIABLE=VAR00001" "KESMIRA_RESULT=not confirmed" \
    "KESMIRA_ERROR=440" "PRIORITY=4" "KESMIRA_BUS_NAME=$runtime_bus"
  expect_record "MESSAGE_ID=dcd8037ac5a448a5b1cf7961c600684f" "KESMIRA_RESULT=not confirmed" \
    "KESMIRA_UNWRITTEN_ROWS=$(as_listed "$(paths_from 1)")"
  ! grep -q 'KESMIRA_WRITTEN_ROWS=' "$journal" || fail "a write not confirmed was counted as written: $(cat "$journal")"
  dismiss_report
  no_malformed
}

# A text that is no number stops the round before anything is sent: one
# record says so and why, with the text as typed, escaped.
a_conversion_error_records_that_nothing_was_sent() {
  start_journal
  start_runtime
  start_panel
  type_into "$window" $box_x "${box_y[3]}" 'x\y'
  press_set_values
  wait_records 1
  dismiss_report
  [[ $(record_count) == 1 ]] || fail "$(record_count) records, expected 1: $(cat "$journal")"
  expect_record "MESSAGE_ID=8a267cd07f894aafae1618e77c5ce303" 'KESMIRA_VARIABLE=ChildPrj\\VAR00001' \
    'KESMIRA_TYPED=x\\y' "KESMIRA_ERROR=13" "KESMIRA_REASON=Type mismatch" "PRIORITY=6" \
    "MESSAGE=Kesmira sent nothing: Set Values stopped while converting the text of VAR00001 (Child). Type mismatch (error 13)"
  ! grep -q '^call SetVariableValue' "$simlog" || fail "a conversion error sent a write"
}

# Start-up with no runtime at all: one record says so, once the message
# has been answered.
a_start_up_without_a_runtime_leaves_one_record() {
  start_journal
  "$bin/kesmira" 2>"$work/panel.err" &
  panel=$!
  local box
  box=$(wait_window DIALOG)
  answer_box "$box"
  wait_exit $panel
  [[ $status == 1 ]] || fail "the panel ended with $status, expected 1"
  wait_records 1
  [[ $(record_count) == 1 ]] || fail "$(record_count) records, expected 1: $(cat "$journal")"
  expect_record "MESSAGE=Kesmira found no running Quendra at start-up" "MESSAGE_ID=1ae072ce7b444d7ea33ab202f378faac" \
    "PRIORITY=6" "SYSLOG_IDENTIFIER=kesmira" "KESMIRA_REASON=$absence_message"
  no_malformed
}

writes_made() { [[ $(grep -c '^call SetVariableValue' "$simlog") == "$1" ]]; }

# A journal that takes nothing (its queue full and never read, or no socket
# at all) neither holds a round nor changes it: two rounds write all they
# were given, one after the other, the panel says once that records are
# lost, and it closes as always. A send that waited for such a journal
# would never return.
journal_that_takes_nothing() {
  start_runtime
  start_panel
  type_into "$window" $box_x "${box_y[1]}" 21
  press_set_values
  wait_sim_line "call SetVariableValue ${row_paths[-1]} "
  type_into "$window" $box_x "${box_y[1]}" 22
  press_set_values
  wait_until "$(bounds 2)" writes_made $((2 * rows)) ||
    fail "the second round did not write: $(cat "$simlog")"
  [[ $(held VAR00001) == "int16 22" ]] || fail "VAR00001 holds $(held VAR00001)"
  /usr/bin/python3 "$tools/close_window.py" "$window"
  wait_exit $panel
  [[ $status == 0 ]] || fail "the panel ended with $status, expected 0"
  [[ $(record_notes) == 1 ]] || fail "the lost records were noted $(record_notes) times: $(cat "$work/panel.err")"
}

a_stuck_journal_holds_no_round() {
  start_journal --stuck
  journal_that_takes_nothing
  grep -q 'Resource temporarily unavailable' "$work/panel.err" || fail "the note does not say why: $(cat "$work/panel.err")"
}

an_absent_journal_holds_no_round() {
  journal_that_takes_nothing
}

# Every case, or those named after BIN.
cases=("${@:2}")
((${#cases[@]} > 0)) || cases=(
  a_whole_round_leaves_a_record_per_row_and_one_for_the_round \
  a_refused_row_is_recorded_with_its_error_and_the_rest_unsent \
  a_write_not_confirmed_is_recorded_as_such \
  a_conversion_error_records_that_nothing_was_sent \
  a_start_up_without_a_runtime_leaves_one_record \
  a_stuck_journal_holds_no_round \
  an_absent_journal_holds_no_round
)
run_cases "journal records" "${cases[@]}"
