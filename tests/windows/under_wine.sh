#!/usr/bin/env bash
# Runs one Windows test under Wine as tests/windows/run.sh's suites run: on
# an X display of its own, in the build's Wine prefix (or another of its
# own), with the minimal fonts unless FONTCONFIG_FILE is given, and with the
# prefix's programs ended with it. ctest runs every Windows program through
# it (CMAKE_CROSSCOMPILING_EMULATOR); a command that is not a .exe (a test
# script) runs as it is, inside the same set-up.
#
#   tests/windows/under_wine.sh BUILD_WINDOWS COMMAND [ARGUMENT...]
#
#   KESMIRA_WINE_PREFIX=NAME   the prefix BUILD_WINDOWS/wineprefix-NAME, one
#                              of its own, instead of BUILD_WINDOWS/wineprefix
#   KESMIRA_CASES=TEXT         only the cases whose "suite: case" holds TEXT
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
(($# >= 2)) || { echo "usage: $0 BUILD_WINDOWS COMMAND [ARGUMENT...]" >&2; exit 64; }
# A display of its own, always: the prefix's desktop belongs to it, and
# nothing shows on the screen of whoever runs the tests.
if [[ -z ${KESMIRA_UNDER_WINE_DISPLAY:-} ]]; then
  KESMIRA_UNDER_WINE_DISPLAY=1 exec bash "$here/../../tools/on_xvfb.sh" -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
unset KESMIRA_UNDER_WINE_DISPLAY
build_windows=$(cd "$1" && pwd)
shift
if [[ -z ${FONTCONFIG_FILE:-} ]]; then
  FONTCONFIG_FILE=$(bash "$here/../../tools/font_set.sh" minimal "$build_windows/fonts") || exit 1
  export FONTCONFIG_FILE
fi
source "$here/wine.sh"
wine_prepare "$build_windows" "${KESMIRA_WINE_PREFIX:-}" || exit 1
# The next test starts the prefix anew, on its own display.
trap 'wineserver -k 2>/dev/null' EXIT
[[ $1 == *.exe ]] && set -- wine "$@"
# timeout puts the test in a process group of its own, led by timeout, whose
# parent is this shell, outside the group. So the group does not become
# orphaned when whatever started ctest ends, and the kernel does not hang up
# a group that holds a stopped process (the frozen stand-in of the fault
# cases) at that moment.
timeout --kill-after=5 290 "$@"
