#!/usr/bin/env bash
# make bench-windows: the Windows build under Wine, each figure against a
# yardstick measured in the same run with their samples interleaved, against
# quendra-sim.exe in the same prefix and wineserver as the Windows tests.
#   KESMIRA_PRODUCT_FACTS=BUILD_LINUX/product_facts.sh bench/windows/run.sh BUILD_WINDOWS
# Prints one table; a missed goal is marked MISSED (the run still ends with 0).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [[ -z ${DISPLAY:-} ]]; then
  exec bash "$here/../../tools/on_xvfb.sh" -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
build=$(cd "${1:-build-windows}" && pwd)
WINDOWS_BIN=$build/bin
source "$here/../../tests/windows/wine.sh"
load_product_facts "${KESMIRA_PRODUCT_FACTS:-}"
wine_prepare "$build"
work=$(mktemp -d)
trap 'sim_stop; wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

sim_start "$work/sim.log" || { echo "quendra-sim.exe did not start: $(cat "$work/sim.log")" >&2; exit 1; }
rows=$work/rows
wine "$WINDOWS_BIN/bench_calls.exe" "${KESMIRA_BENCH_ROUNDS:-200}" | tr -d '\r' >>"$rows"
panel=$(winepath -w "$WINDOWS_BIN/kesmira_startup_probe.exe")
bare=$(winepath -w "$WINDOWS_BIN/bare_window.exe")
starts=${KESMIRA_BENCH_STARTS:-40}
wine "$WINDOWS_BIN/bench_startup.exe" "$starts" "$panel" "$bare" | tr -d '\r' >>"$rows"
# The same panel against the bare window doing the panel's COM work raw (the
# apartment, the lookup, four reads): how much of the gap is COM's own.
wine "$WINDOWS_BIN/bench_startup.exe" "$starts" "$panel" "$bare" --com | tr -d '\r' >>"$rows"

awk -f "$here/../table.awk" "$rows"
echo
echo "Yardsticks: a raw late-bound client making the same IDispatch calls (calls); a bare"
echo "Win32 window with the same nine controls, manifest and font (start-up and memory)."
