#!/usr/bin/env bash
# The panel in a Wayland session with no X server (weston without a screen):
# it starts on Wayland, reads the stand-in's values, and names its window
# with the desktop file's name (the app id), by which a shell finds its menu
# entry and icon.
#   wayland.sh BIN
# BIN is a build's bin folder or an installed usr/bin; the desktop file is
# the one installed beside it, else the source tree's.
source "$(dirname "$0")/lib.sh"

entry=$bin/../share/applications/org.kesmira.Kesmira.desktop
[[ -f $entry ]] || entry=$(dirname "$0")/../../packaging/linux/org.kesmira.Kesmira.desktop
app_id=$(basename "$entry" .desktop)

start_weston
start_sim
XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=1 "$bin/kesmira" 2>"$work/wayland.log" &
panel=$!
wait_sim_line "call GetVariableValue ${row_paths[-1]} -> "
wait_until "$(bounds 2)" grep -q 'xdg_toplevel@[0-9]*\.set_app_id(' "$work/wayland.log" ||
  fail "the panel made no xdg_toplevel with an app id: $(grep -v '^\[' "$work/wayland.log" | tail -n 3)"
seen=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\(.*\)").*/\1/p' "$work/wayland.log" | head -n 1)
[[ $seen == "$app_id" ]] || fail "the app id is '$seen', expected the desktop file's name '$app_id'"
kill -0 $panel 2>/dev/null || fail "the panel ended: $(grep -v '^\[' "$work/wayland.log" | tail -n 3)"
kill $panel
echo "Wayland: the panel read the stand-in's values, app id $seen"
