#!/usr/bin/env bash
# Runs commands side by side, each given as one shell text, and prints each
# one's output whole once it has ended, so that their lines never mix. Ends
# with 0 when every command did, and lists those that did not.
#
#   tools/side_by_side.sh [--in-turn] COMMAND...
#
# Only for commands that share nothing: each Wine suite has its own build
# folder, prefix and X display; each Linux suite its own buses and displays.
# With --in-turn they run one after another, with the same report: for
# suites whose waits are deadlines that a machine loaded by the others
# would miss.
set -uo pipefail
in_turn=0
if [[ ${1:-} == --in-turn ]]; then
  in_turn=1
  shift
fi
(($# >= 1)) || { echo "usage: $0 [--in-turn] COMMAND..." >&2; exit 64; }
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
statuses=()
for ((i = 1; i <= $#; i++)); do
  if ((in_turn)); then
    status=0
    bash -c "${!i}" >"$logs/$i" 2>&1 || status=$?
    statuses+=("$status")
  else
    bash -c "${!i}" >"$logs/$i" 2>&1 &
    pids+=($!)
  fi
done
failed=()
for ((i = 1; i <= $#; i++)); do
  status=0
  if ((in_turn)); then
    status=${statuses[i - 1]}
  else
    wait "${pids[i - 1]}" || status=$?
  fi
  echo "=== ${!i} (exit $status)"
  cat "$logs/$i"
  ((status == 0)) || failed+=("${!i}")
done
if ((${#failed[@]} > 0)); then
  printf 'failed: %s\n' "${failed[@]}"
  exit 1
fi
