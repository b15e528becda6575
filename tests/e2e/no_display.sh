#!/usr/bin/env bash
# With no display at all the panel says so in one line, and what to set,
# and ends with 69 instead of the toolkit's abort.
set -uo pipefail
bin=$1
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/kesmira" 2>&1)
status=$?
[[ $status == 69 ]] || { echo "FAIL: exit code $status, expected 69; it printed: $output" >&2; exit 1; }
expected="kesmira: no display found; set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)"
[[ $output == "$expected" ]] || { echo "FAIL: it printed: $output" >&2; exit 1; }
echo "no display: one line, exit code 69"
