# Shared by the Windows test scripts (source it): one Wine prefix under the
# Windows build folder, and one wineserver for all of its programs, so that
# they share one registry and one running object table.
#
#   wine_script_start BUILD_WINDOWS
#                                 a display script's start: sets $bin and
#                                 WINDOWS_BIN, needs DISPLAY, prepares the
#                                 build's prefix unless WINEPREFIX is given,
#                                 loads the product's facts from the Linux
#                                 build (KESMIRA_PRODUCT_FACTS, which ctest
#                                 sets)
#   wine_prepare BUILD_WINDOWS [NAME]
#                                 exports WINEPREFIX (BUILD_WINDOWS/wineprefix,
#                                 or wineprefix-NAME: one of its own, with a
#                                 wineserver of its own) and WINEDEBUG, boots
#                                 the prefix the first time (a few seconds)
#                                 and keeps its wineserver up between programs
#   sim_start LOG [ARG...]        starts quendra-sim.exe in the background,
#                                 stdout and stderr into LOG; sets $sim_pid;
#                                 returns once it printed "ready"
#   sim_stop                      stops it as Ctrl+C does (SIGINT to the wine
#                                 process: the console handler, then the
#                                 clean-up); sets $sim_status to its exit code
#   wait_line LOG LINE            until LOG has LINE as a whole line
#
# quendra-sim.exe stops cleanly, revoking its running object and removing
# its ProgID, on SIGINT to its wine process (Ctrl+C), on `wine taskkill /pid
# N` or `wine taskkill /im quendra-sim.exe` without /F (WM_CLOSE to its
# hidden window; needs a display), and on console close. SIGKILL or
# `taskkill /F` ends it with its registration left behind.

source "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib.sh"

# The start of a script that drives the Windows programs on a display: sets
# $bin and WINDOWS_BIN to BUILD_WINDOWS/bin, needs DISPLAY, and prepares the
# build's own Wine prefix unless WINEPREFIX is given.
wine_script_start() {
  bin=$(cd "$1" && pwd)/bin
  WINDOWS_BIN=$bin
  : "${DISPLAY:?needs an X display}"
  load_product_facts "${KESMIRA_PRODUCT_FACTS:-}"
  [[ -n ${WINEPREFIX:-} ]] || wine_prepare "$(dirname "$bin")" || exit 1
  export WINEDEBUG=${WINEDEBUG:--all}
}

wine_prepare() {
  WINEPREFIX=$(cd "$1" && pwd)/wineprefix${2:+-$2}
  export WINEPREFIX WINEDEBUG=-all
  # No Mono or Gecko installer dialogs during the boot.
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    wineboot -i >/dev/null 2>&1 </dev/null || { echo "wineboot -i failed for $WINEPREFIX" >&2; return 1; }
    # The first boot goes on in the background after wineboot returns.
    wineserver -w
  fi
  # The session's own processes (wineserver, services, rpcss with the
  # running object table) start here, with nothing of ours open: started
  # by a test, they would keep its output pipe open for good. The server
  # stays up 30 s after the last program, not between two of them. A server
  # still up from a run just before is refused the start and taken as it is.
  wineserver -p30 >/dev/null 2>&1 </dev/null || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null
}

wait_line() { wait_until "$(bounds 2)" grep -qxF -- "$2" "$1" 2>/dev/null; }

ready_or_gone() { grep -q '^ready ' "$1" || process_ended "$2"; }

sim_start() {
  local log=$1
  shift
  wine "$WINDOWS_BIN/quendra-sim.exe" "$@" >"$log" 2>&1 &
  sim_pid=$!
  wait_until "$(bounds 3)" ready_or_gone "$log" "$sim_pid"
  grep -q '^ready ' "$log"
}

# Waits for a process of ours to end, two call bounds at most; sets
# $sim_status to its exit code, or to "running" (it is then killed).
wait_end() {
  wait_exit "$1" "$(bounds 2)"
  sim_status=$status
  if [[ $status == running ]]; then
    kill -9 "$1" 2>/dev/null
    wait "$1" 2>/dev/null
  fi
}

sim_stop() {
  [[ -n ${sim_pid:-} ]] || return 0
  kill -INT "$sim_pid" 2>/dev/null
  wait_end "$sim_pid"
  sim_pid=
}
