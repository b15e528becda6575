#!/usr/bin/env bash
# Runs a command on an X server of its own. The server picks a free display
# number itself (Xvfb -displayfd) and says which, so that runs side by side
# never take the same number, as a number picked from the lock files can.
#
#   tools/on_xvfb.sh [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENT...]
#
# The command finds the server's process id in XVFB_PID. Ends with the
# command's status; 70 when the server did not start.
set -uo pipefail
server_args="-screen 0 640x480x24"
if [[ ${1:-} == -s ]]; then
  server_args=$2
  shift 2
fi
(($# >= 1)) || { echo "usage: $0 [-s \"SERVER ARGUMENTS\"] COMMAND [ARGUMENT...]" >&2; exit 64; }

dir=$(mktemp -d)
xvfb=
stop_server() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap stop_server EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The server writes its number and a newline to the pipe once it listens;
# a server that fails closes the pipe, and the read ends at once. It never
# resets when its last client leaves (-noreset), since a client that
# connects during a reset is refused: tests start and end many clients.
# It runs in a process group of its own, since a test may stop it
# (tools/own_process_group.py says why).
mkfifo "$dir/display"
# shellcheck disable=SC2086
/usr/bin/python3 "$(dirname "$0")/own_process_group.py" \
  Xvfb -displayfd 3 -nolisten tcp -noreset $server_args 3>"$dir/display" 2>"$dir/xvfb.log" </dev/null &
xvfb=$!
number=
read -r -t 60 number <"$dir/display"
if [[ ! $number =~ ^[0-9]+$ ]]; then
  echo "on_xvfb: Xvfb did not start: $(tail -n 3 "$dir/xvfb.log")" >&2
  exit 70
fi
DISPLAY=:$number XVFB_PID=$xvfb "$@"
