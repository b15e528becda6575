#!/usr/bin/env bash
# With no display at all, or one that cannot be opened, the panel says so
# and what to set, and ends with 69 instead of the toolkit's abort.
set -uo pipefail
bin=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/kesmira" 2>&1)
status=$?
[[ $status == 69 ]] || fail "no display: exit code $status, expected 69; it printed: $output"
[[ $output == "kesmira: no display found; set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)" ]] ||
  fail "no display: it printed: $output"
echo "no display: one line, exit code 69"

# A display number that no server has: after the toolkit's own lines, ours.
output=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:9713 "$bin/kesmira" 2>&1)
status=$?
[[ $status == 69 ]] || fail "a display with no server: exit code $status, expected 69; it printed: $output"
[[ $(tail -n 1 <<<"$output") == "kesmira: the display could not be opened; set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to a running display" ]] ||
  fail "a display with no server: it printed: $output"
echo "a display with no server: its line last, exit code 69"
