# Helpers for driving the real binaries on an X server (Xvfb) and a private bus.
set -euo pipefail
bin=$1
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools" && pwd)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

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

# Waits for a visible "Kesmira" window of a type and prints its id.
wait_window() {
  local type=$1 line
  for _ in $(seq 200); do
    line=$(kesmira_windows | awk -v t="$type" '$2 == t {print $1; exit}')
    [[ -n $line ]] && { echo "$line"; return 0; }
    sleep 0.05
  done
  fail "no $type window titled Kesmira appeared"
}

start_sim() {
  simlog=$work/sim.log
  "$bin/quendra-sim" "$@" >"$simlog" 2>&1 &
  for _ in $(seq 200); do
    grep -q '^ready ' "$simlog" && return 0
    sleep 0.05
  done
  fail "quendra-sim did not start: $(cat "$simlog")"
}

wait_sim_line() {
  for _ in $(seq 200); do
    grep -qF -- "$1" "$simlog" && return 0
    sleep 0.05
  done
  fail "quendra-sim never printed '$1'; it printed: $(cat "$simlog")"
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

# Box centres and the button's, in pixels at 96 dots per inch.
box_y=(0 50 93 147 195)
box_x=203
button=(157 291)

# Waits (at most 10 s) for a background program to end; sets $status.
wait_exit() {
  local pid=$1
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end"
  status=0
  wait "$pid" || status=$?
}
