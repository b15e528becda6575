#!/usr/bin/env bash
# The installed panel against the installed stand-in, on the private bus and
# X display that run.sh gives it:
#   installed_panel.sh ROOT/usr/bin
# The read is seen in what the panel writes back untouched: a value only the
# stand-in holds returns to it through the panel's box. The write is a new
# value typed into another box.
source "$(dirname "$0")/../e2e/lib.sh"

mapfile -t rows < <(rows_holding 7 1=321 2=-5 3=text:17)
start_sim "${rows[@]}"
# The installed data, as the system's would be found.
XDG_DATA_DIRS=$bin/../share:/usr/share "$bin/kesmira" &
panel=$!
window=$(wait_window NORMAL)
# A desktop shell matches the window to its menu entry, and so to its icon,
# by the window's class.
entry=$bin/../share/applications/org.kesmira.Kesmira.desktop
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
xprop -id "$window" WM_CLASS | grep -qF "\"$wm_class\"" ||
  fail "the window's $(xprop -id "$window" WM_CLASS) is not the entry's StartupWMClass '$wm_class'"
# Its own icon, from the installed theme where the system has the hicolor
# theme, else the built-in copy of the same.
has_packaged_icon "$window"
wait_sim_line 'call GetVariableValue VAR00001 -> Int16 321'
wait_sim_line "call GetVariableValue ${row_paths[-1]} -> "
type_into "$window" $box_x "${box_y[2]}" 1234
xdotool mousemove --window "$window" "${button[@]}" click 1
wait_sim_line "call SetVariableValue ${row_paths[-1]} 7 -> "
[[ $(held VAR00001) == "int16 321" ]] || fail "the value read came back as $(held VAR00001)"
[[ $(held 'ChildPrj\VAR00001') == "int16 17" ]] || fail "the text read came back as $(held 'ChildPrj\VAR00001')"
[[ $(held VAR00002) == "int16 1234" ]] || fail "VAR00002 holds $(held VAR00002) after typing 1234"
/usr/bin/python3 "$tools/close_window.py" "$window"
wait_exit $panel
[[ $status == 0 ]] || fail "exit code $status after closing, expected 0"
echo "the installed panel read 321 and 17 from the installed stand-in and wrote 1234"
