#!/usr/bin/env bash
# Runs commands side by side, each given as one shell text, and prints each
# one's output whole once it has ended, so that their lines never mix. Ends
# with 0 when every command did, and lists those that did not.
#
#   tools/side_by_side.sh COMMAND...
#
# Only for commands that share nothing: each Wine suite has its own build
# folder, prefix and X display; each Linux suite its own buses and displays.
set -uo pipefail
(($# >= 1)) || { echo "usage: $0 COMMAND..." >&2; exit 64; }
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for ((i = 1; i <= $#; i++)); do
  bash -c "${!i}" >"$logs/$i" 2>&1 &
  pids+=($!)
done
failed=()
for ((i = 1; i <= $#; i++)); do
  status=0
  wait "${pids[i - 1]}" || status=$?
  echo "=== ${!i} (exit $status)"
  cat "$logs/$i"
  ((status == 0)) || failed+=("${!i}")
done
if ((${#failed[@]} > 0)); then
  printf 'failed: %s\n' "${failed[@]}"
  exit 1
fi
