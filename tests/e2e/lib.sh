# Helpers for driving the real binaries on an X server (Xvfb) and a private bus.
set -euo pipefail
bin=$1
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools" && pwd)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
source "$tools/lib.sh"
# A build's own, beside its programs, unless given: installed programs
# have none beside them.
load_product_facts "${KESMIRA_PRODUCT_FACTS:-$bin/../product_facts.sh}"

# Each script is one test of its own: a failure ends it with its reason.
fail() { echo "FAIL: $*" >&2; exit 1; }

# Visible windows titled "Kesmira", each as "ID TYPE" (NORMAL or DIALOG).
kesmira_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Kesmira$' 2>/dev/null); do
    local type
    type=$(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | sed -n 's/^[^=]*= _NET_WM_WINDOW_TYPE_\([A-Z]*\).*/\1/p')
    echo "$id ${type:-NORMAL}"
  done
}

# Prints the id of a visible "Kesmira" window of a type, if there is one.
find_window() {
  local line
  line=$(kesmira_windows | awk -v t="$1" '$2 == t {print $1; exit}')
  [[ -n $line ]] && echo "$line"
}

# A window of a type, or the end of the panel started as $panel.
window_or_end() { find_window "$1" || { [[ -n ${panel:-} ]] && process_ended "$panel"; }; }

# wait_window TYPE [BOUNDS]: waits for one, BOUNDS call bounds at most (4
# unless given), and prints its id. Fails at once when the panel (in $panel,
# where the script started one) ends first: no window can come then. A
# start makes a few calls, each within a bound; a loaded machine gets time
# for the toolkit's own start on top.
wait_window() {
  local id deadline
  deadline=$(bounds "${2:-4}")
  id=$(wait_until "$deadline" window_or_end "$1") || fail "no $1 window titled Kesmira appeared in $deadline s"
  [[ -n $id ]] || fail "the panel ended before a $1 window titled Kesmira appeared"
  echo "$id"
}

# answer_box BOX: gives a message box the keyboard focus and presses Return
# in it. A box that never takes the focus fails the test within a bound,
# instead of holding it until ctest's timeout.
answer_box() {
  timeout "$(bounds 1)" xdotool windowfocus --sync "$1" || fail "the box $1 did not take the keyboard focus in $(bounds 1) s"
  xdotool key Return
}

start_sim() {
  simlog=$work/sim.log
  "$bin/quendra-sim" "$@" >"$simlog" 2>&1 &
  sim=$!
  wait_until "$(bounds 2)" grep -q '^ready ' "$simlog" || fail "quendra-sim did not start: $(cat "$simlog")"
}

wait_sim_line() {
  wait_until "$(bounds 2)" grep -qF -- "$1" "$simlog" || fail "quendra-sim never printed '$1'; it printed: $(cat "$simlog")"
}

# The value the stand-in holds, as gdbus prints it ("int16 15"). The path
# goes as a quoted GVariant text, so that a backslash stays one.
held() {
  local quoted="'${1//\\/\\\\}'"
  gdbus call --session --dest Quendra.Document._10._1 --object-path /Quendra/RealTimeDB \
    --method Quendra.RealTimeDB.GetVariableValue "$quoted" | sed -E 's/^\(<(.*)>,\)$/\1/'
}

# Replaces the text of a box at a window position with new text.
type_into() {
  local window=$1 x=$2 y=$3 text=$4
  xdotool mousemove --window "$window" "$x" "$y" click 1
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 20 -- "$text"
}


# The pixel of a window's largest _NET_WM_ICON at a point given in 64ths of
# its width and height (the packaged icon's own grid), as "WxH RRGGBB AA";
# nothing when the window has no icon.
icon_pixel() {
  xprop -id "$1" -notype 32c _NET_WM_ICON 2>/dev/null | awk -v px="$2" -v py="$3" '
    { sub(/^[^=]*= */, ""); n = split($0, v, /, */) }
    END {
      for (i = 1; i + 1 <= n; i += 2 + w * h) {
        w = v[i]; h = v[i + 1]
        if (w * h > best) { best = w * h; at = i; bw = w; bh = h }
      }
      if (!best) exit
      argb = v[at + 2 + int(bh * py / 64) * bw + int(bw * px / 64)]
      printf "%dx%d %06x %02x\n", bw, bh, argb % 16777216, int(argb / 16777216)
    }'
}

# The packaged icon's frame, left edge halfway down: its blue.
packaged_icon_frame=2f5d8a
has_packaged_icon() {
  local seen
  seen=$(icon_pixel "$1" 6 32) || true
  [[ $seen == *" $packaged_icon_frame ff" && ${seen%%x*} -ge 32 ]] ||
    fail "the window's icon is not the packaged one: ${seen:-no _NET_WM_ICON} at its frame, expected $packaged_icon_frame"
}

# A compositor of its own, weston without a screen, for the Wayland cases:
# exports XDG_RUNTIME_DIR (a fresh one) and WAYLAND_DISPLAY, and unsets
# DISPLAY, as in a session with no X server at all, and QT_QPA_PLATFORM, so
# that the session's type chooses the platform.
start_weston() {
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  export WAYLAND_DISPLAY=kesmira-test
  unset DISPLAY QT_QPA_PLATFORM
  weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 >"$work/weston.log" 2>&1 &
  wait_until "$(bounds 2)" test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start: $(cat "$work/weston.log")"
}

# For the start-up tests, whose rows add what they start to $pids and what
# the panel is given to $panel_env.
# start_stalled NAME MODE ARGUMENT: stalled_bus MODE ARGUMENT, its output in
# $work/NAME.log, once it is ready.
start_stalled() {
  local log=$work/$1.log
  "$bin/stalled_bus" "$2" "$3" >"$log" 2>&1 &
  pids+=($!)
  wait_until "$(bounds 2)" grep -q '^ready' "$log" || fail "stalled_bus $2 did not start: $(cat "$log")"
}

# An accessibility bus, set in the environment, that accepts and never
# answers.
silent_accessibility_bus() {
  start_stalled a11y silent-auth "$work/a11y.socket"
  panel_env+=("AT_SPI_BUS_ADDRESS=unix:path=$work/a11y.socket")
}

# The environment guard (tests/e2e/environment_guard.cpp) for the panel,
# when the build has one (ENVIRONMENT_GUARD): the variables for `env`.
guarded() {
  [[ -z ${ENVIRONMENT_GUARD:-} ]] || echo "LD_PRELOAD=$ENVIRONMENT_GUARD ENVIRONMENT_GUARD_LOG=$work/environment.log"
}

no_unguarded_changes() {
  if [[ -s $work/environment.log ]]; then
    fail "the panel changed its environment with more than one thread: $(cat "$work/environment.log")"
  fi
}
