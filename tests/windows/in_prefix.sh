#!/usr/bin/env bash
# Runs one command under Wine in a prefix of its own (BUILD_WINDOWS/
# wineprefix-NAME), with a wineserver of its own, on the X display given or
# on one of its own; the prefix's programs end with the command.
#
#   tests/windows/in_prefix.sh BUILD_WINDOWS NAME COMMAND [ARGUMENT...]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
(($# >= 3)) || { echo "usage: $0 BUILD_WINDOWS NAME COMMAND [ARGUMENT...]" >&2; exit 64; }
if [[ -z ${DISPLAY:-} ]]; then
  exec bash "$here/../../tools/on_xvfb.sh" -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
source "$here/wine.sh"
wine_prepare "$1" "$2" || exit 1
shift 2
trap 'wineserver -k 2>/dev/null' EXIT
"$@"
