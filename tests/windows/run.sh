#!/usr/bin/env bash
# Runs every Windows test under Wine: ctest's tests labelled "windows" in
# the Windows build (tests/windows/CMakeLists.txt), each through
# under_wine.sh on an X display of its own. The suites in the build's own
# prefix take turns, since they share its registry and running object
# table: the COM backend in-process, RuntimeLink against real
# quendra-sim.exe processes, the bound on a call in-process, the
# differential conversion test under three user locales, the window's
# records in the event log and the stand-in as a program, then the
# end-to-end run of kesmira.exe. Beside them, each in a prefix of its own:
# the window's own test, its captions in the common fonts, its fault cases
# (the runtime killed, frozen, restarted or holding Null under it) and the
# messages another program sends it during a round. Exits non-zero when any
# test failed.
#
#   tests/windows/run.sh BUILD_WINDOWS [BUILD_LINUX] [CTEST ARGUMENT...]
#
# BUILD_LINUX (optional) is the Linux build, whose quendra-sim the Windows
# one is compared with; it is kept in BUILD_WINDOWS's cache. One suite:
# `run.sh build-windows build -R windows_faults`; one case of a program:
# KESMIRA_CASES="form1: captions" as well.
set -uo pipefail
(($# >= 1)) || { echo "usage: $0 BUILD_WINDOWS [BUILD_LINUX] [CTEST ARGUMENT...]" >&2; exit 2; }
build_windows=$1
shift
if (($# >= 1)) && [[ $1 != -* ]]; then
  cmake -DKESMIRA_LINUX_BUILD="$(cd "$1" && pwd)" "$build_windows" >/dev/null || exit 1
  shift
fi
ctest --test-dir "$build_windows" --output-on-failure -L windows -j 5 "$@"
