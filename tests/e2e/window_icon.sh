#!/usr/bin/env bash
# The window's icon on X11 (_NET_WM_ICON): the installed theme's when a
# theme has it, else the one built into the program, which it shows first.
#   window_icon.sh BIN
source "$(dirname "$0")/lib.sh"

start_sim
# Shows the panel with these data folders and prints its window's id.
panel_with_data_dirs() {
  XDG_DATA_DIRS=$1 HOME=$work "$bin/kesmira" &
  panel=$!
  window=$(wait_window NORMAL)
}
close_panel() {
  /usr/bin/python3 "$tools/close_window.py" "$window"
  wait_exit $panel
  [[ $status == 0 ]] || fail "exit code $status after closing, expected 0"
}

# No theme anywhere: the built-in icon.
mkdir "$work/nothing"
panel_with_data_dirs "$work/nothing"
has_packaged_icon "$window"
close_panel

# A theme whose icon for the panel is plain green.
theme=$work/share/icons/hicolor
mkdir -p "$theme/scalable/apps"
printf '[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n[scalable/apps]\nSize=64\nMinSize=16\nMaxSize=512\nType=Scalable\n' \
  >"$theme/index.theme"
printf '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64" fill="#00a000"/></svg>\n' \
  >"$theme/scalable/apps/org.kesmira.Kesmira.svg"
panel_with_data_dirs "$work/share"
# The theme is looked up once the window is on screen, so its icon follows.
has_theme_icon() { [[ $(icon_pixel "$window" 6 32) == *" 00a000 ff" ]]; }
wait_until "$(bounds 1)" has_theme_icon || true
seen=$(icon_pixel "$window" 6 32) || true
[[ $seen == *" 00a000 ff" ]] || fail "with a theme icon, the window's icon is ${seen:-none} at its frame, expected the theme's 00a000"
close_panel
echo "window icon: the built-in one without a theme, the theme's with one"
