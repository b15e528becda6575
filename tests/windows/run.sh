#!/usr/bin/env bash
# Runs every Windows test under Wine, on one X display (tools/on_xvfb.sh) and one
# wineserver: the COM backend in-process, RuntimeLink against real
# quendra-sim.exe processes, the bound on a call in-process, the differential
# conversion test under three user locales, the window's own test and the
# stand-in as a program, then the end-to-end run of kesmira.exe, its fault
# cases (the runtime killed, frozen, restarted or holding Null under it) and
# the messages another program sends it during a round.
# Exits non-zero when any case failed or any program ended without its
# summary line (a missing test program too).
#
#   tests/windows/run.sh BUILD_WINDOWS [BUILD_LINUX]
#
# BUILD_LINUX (optional) is the Linux build, whose quendra-sim the Windows
# one is compared with.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
(($# >= 1)) || { echo "usage: $0 BUILD_WINDOWS [BUILD_LINUX]" >&2; exit 2; }

if [[ -z ${DISPLAY:-} ]]; then
  exec bash "$here/../../tools/on_xvfb.sh" -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

build_windows=$(cd "$1" && pwd)
build_linux=${2:-}
bin=$build_windows/bin
source "$here/wine.sh"
wine_prepare "$build_windows" || exit 1
# Whatever a test left running in the prefix ends with the run.
trap 'wineserver -k 2>/dev/null' EXIT

total_passed=0
total_failed=0
broken=()

# Runs one test program or script and adds its summary line to the totals.
run() {
  local label=$1
  shift
  echo "== $label"
  local log
  log=$(mktemp)
  timeout 300 "$@" 2>&1 | tee "$log"
  add_summary "$log" || broken+=("$label")
  rm -f "$log"
}

# Wine takes the user locale from LANG and LC_ALL; the Linux locale need
# not be installed.
run "COM backend" env LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 wine "$bin/test_com_backend.exe"
run "RuntimeLink" wine "$bin/test_runtime_link.exe"
run "call bound" wine "$bin/test_call_bound.exe"
for locale in en_US.UTF-8 de_DE.UTF-8 fr_FR.UTF-8; do
  run "conversions under $locale" env LANG=$locale LC_ALL=$locale wine "$bin/test_conversions.exe"
done
run "Form1" wine "$bin/test_form1.exe"
run "event log" wine "$bin/test_event_log.exe"
run "command line" wine "$bin/test_command_line.exe"
run "quendra-sim.exe" bash "$here/sim_lifecycle.sh" "$build_windows" "$build_linux"
run "end to end" bash "$here/e2e_set_values.sh" "$build_windows" "$build_linux"
run "faults" bash "$here/faults.sh" "$build_windows"
run "one round at a time" bash "$here/rounds.sh" "$build_windows"

echo "== all: $total_passed passed, $total_failed failed"
if ((${#broken[@]} > 0)); then
  echo "ended without a summary: ${broken[*]}"
  exit 1
fi
((total_failed == 0))
