# Shared by the scripts that drive kesmira.exe through the X display (source
# it after wine.sh, with $bin set): where its controls are, finding its form
# and message boxes, typing, clicking and closing. The waits, fail() and the
# case runner are tools/lib.sh's, which wine.sh brings in.

# Where things are comes from the window's own table, in twips, through the
# Linux build's product facts (client_twips, box_twips_x, box_twips_y,
# button_twips), which wine.sh loaded.
[[ ${#client_twips[@]} == 2 && ${#button_twips[@]} == 2 && -n ${box_twips_x:-} ]] ||
  { echo "the product facts give no control places: rebuild the Linux target product_facts" >&2; exit 1; }
# The centre of row N's box (1 is the first), as "X Y".
box_twips() { echo "$box_twips_x ${box_twips_y[$1]}"; }
text1_twips=("$box_twips_x" "${box_twips_y[1]}")

# Twips to pixels at $dpi, rounded half up as the window does.
px() { echo $((($1 * dpi + 720) / 1440)); }

# Visible top-level windows titled "Kesmira", as "ID WIDTH HEIGHT". Without a
# window manager, Wine's X window of a top-level is its client area.
kesmira_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Kesmira$' 2>/dev/null); do
    xdotool getwindowgeometry --shell "$id" 2>/dev/null |
      awk -F= -v id="$id" '$1 == "WIDTH" {w = $2} $1 == "HEIGHT" {h = $2} END {if (w) print id, w, h}'
  done
}

# The form is the window whose size has the client area's proportions
# (within a pixel); anything else titled "Kesmira" is a message box.
is_form() { (($1 > 0 && ($1 * client_twips[1] - $2 * client_twips[0]) ** 2 <= (client_twips[0] + client_twips[1]) ** 2)); }

# Prints a visible form ("form") or message box ("box") and succeeds, if
# there is one: its id, and for the form also its resolution, from its width.
find_window() {
  local want=$1 id w h
  while read -r id w h; do
    if is_form "$w" "$h"; then
      [[ $want == form ]] && { echo "$id $(((w * 1440 + client_twips[0] / 2) / client_twips[0]))"; return 0; }
    else
      [[ $want == box ]] && { echo "$id"; return 0; }
    fi
  done < <(kesmira_windows)
  return 1
}

# A window of a kind, or the end of the panel started as $panel.
window_or_end() { find_window "$1" || { [[ -n ${panel:-} ]] && process_ended "$panel"; }; }

# Waits for one, three call bounds at most (the start of a Wine program on
# a loaded machine on top of a call); fails at once when the panel ends.
wait_window() {
  local found
  found=$(wait_until "$(bounds 3)" window_or_end "$1") && [[ -n $found ]] && echo "$found"
}

form_shown() {
  local id w h
  while read -r id w h; do is_form "$w" "$h" && return 0; done < <(kesmira_windows)
  return 1
}

box_gone() { ! xdotool search --onlyvisible --name '^Kesmira$' 2>/dev/null | grep -qx "$1"; }

# One try at answering a box: the focus to it, and Return once Wine has had
# a moment to take the focus (which shows nowhere outside Wine); succeeds
# when the box is then gone.
return_closes() {
  xdotool windowfocus "$1" 2>/dev/null || return 0
  sleep 0.3
  xdotool key Return
  wait_until "$(bounds 0.1)" box_gone "$1"
}

# Without a window manager nothing hands out the keyboard focus, and Wine
# takes an X focus change a moment after it happens: keep giving the box the
# focus and pressing Return until the box is gone, two call bounds at most.
press_return_in() { wait_until "$(bounds 2)" return_closes "$1"; }

# A click puts the focus into the box; Ctrl+A selects what is there. Wine
# moves the focus a moment after the click, and shows it nowhere outside,
# so the keys wait that moment.
type_into_text1() {
  local form=$1 text=$2
  xdotool mousemove --window "$form" "$(px "${text1_twips[0]}")" "$(px "${text1_twips[1]}")" click 1
  sleep 0.2
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 20 -- "$text"
}

click_button() {
  xdotool mousemove --window "$1" "$(px "${button_twips[0]}")" "$(px "${button_twips[1]}")" click 1
}

# Alt+F4 in the focused form is the system menu's Close, as the caption's
# close button would be; the keys wait for Wine's focus as above.
close_form() {
  xdotool mousemove --window "$1" "$(px "${text1_twips[0]}")" "$(px "${text1_twips[1]}")" click 1
  sleep 0.2
  xdotool key alt+F4
}

start_panel() {
  wine "$bin/kesmira.exe" 2>>"$work/panel.err" &
  panel=$!
}

# The cursor where the pointer is while no form is up: the screen's own,
# which the form's replaces once the pointer is over it.
note_screen_cursor() { screen_cursor=$(cursor_image); }

# pointer_to_button FORM: the pointer over "Set Values", once the form's own
# cursor shows there (note_screen_cursor before the panel started); sets
# $ready to that cursor.
pointer_to_button() {
  xdotool mousemove --window "$1" "$(px "${button_twips[0]}")" "$(px "${button_twips[1]}")"
  wait_until "$(bounds 1)" cursor_is_not "$screen_cursor" || fail "the pointer over the form still shows the screen's cursor"
  ready=$(cursor_image)
}

start_sim() {
  simlog=$work/sim.log
  sim_start "$simlog" "$@" || fail "quendra-sim.exe did not start: $(tr '\n' ' ' <"$simlog")"
}

wait_sim_line() {
  wait_line "$simlog" "$1" ||
    fail "quendra-sim.exe never printed '$1'; it printed: $(tail -n 8 "$simlog" | tr '\n' '|')"
}

# Waits for Load's last read, after which the form shows every row.
wait_loaded() {
  wait_until "$(bounds 2)" grep -qF -- "call GetVariableValue ${row_paths[-1]} -> " "$simlog" ||
    fail "quendra-sim.exe never read ${row_paths[-1]}; it printed: $(tail -n 8 "$simlog" | tr '\n' '|')"
}

# Waits for the last row's write, the end of a round that wrote every row.
wait_written() {
  wait_until "$(bounds 2)" grep -qF -- "call SetVariableValue ${row_paths[-1]} " "$simlog" ||
    fail "quendra-sim.exe never wrote ${row_paths[-1]}; it printed: $(tail -n 8 "$simlog" | tr '\n' '|')"
}

# What kesmira.exe wrote to standard error, under a failed case's line.
after_failure() { if [[ -s $work/panel.err ]]; then sed 's/^/  kesmira.exe: /' "$work/panel.err"; fi; }
