# Shell helpers shared by the end-to-end tests (tests/e2e), the Windows tests
# (tests/windows) and the tools: waiting for something to happen instead of
# sleeping a fixed time, waiting for a program's end, and the PASS/FAIL runner
# whose summary line tests/windows/run.sh adds up. Source it.

# now_ms: the time in milliseconds, from the clock, for deadlines.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# ms_of SECONDS: a time given in seconds (a decimal such as 2.5 too) in
# milliseconds.
ms_of() { awk -v s="$1" 'BEGIN { printf "%d\n", s * 1000 }'; }

# wait_until SECONDS COMMAND [ARG...]
# Runs COMMAND every 50 ms until it succeeds, its output passing through;
# fails once SECONDS have passed on the clock, however long each try took
# on a loaded machine (one last try comes after the deadline).
wait_until() {
  local deadline
  deadline=$(($(now_ms) + $(ms_of "$1")))
  shift
  until "$@"; do
    (($(now_ms) < deadline)) || return 1
    sleep 0.05
  done
}

# load_product_facts FILE: the product's facts that the Linux build wrote
# (tests/support/product_facts.cpp: the call bound, the absence message, the
# rows, the boxes' places), into this shell.
load_product_facts() {
  [[ -f ${1:-} ]] || {
    echo "FAIL: no product facts at '${1:-}': build the Linux target product_facts" >&2
    exit 1
  }
  source "$1"
}

# paths_from N: the rows' paths from row N on (0 is the first), as a report
# lists them: "VAR00002, ChildPrj\VAR00001".
paths_from() {
  local IFS=,
  local joined="${row_paths[*]:$1}"
  echo "${joined//,/, }"
}

# rows_holding VALUE [N=VALUE...]: the stand-in's arguments for a variable
# per row, one a line, each holding VALUE but row N (1 is the first) the
# value given for it.
rows_holding() {
  local value=$1 arg row
  local -A given=()
  shift
  for arg in "$@"; do given[${arg%%=*}]=${arg#*=}; done
  for ((row = 1; row <= ${#row_paths[@]}; row++)); do
    echo "${row_paths[row - 1]}=${given[$row]:-$value}"
  done
}

# bounds N: N call bounds, in seconds, for a deadline. A deadline in bounds
# follows the product's own: a step that makes one call waits for it at most
# a bound, and the machine's own delays get a bound or more on top.
bounds() {
  : "${call_bound_ms:?no call bound: load_product_facts first}"
  awk -v n="$1" -v ms="$call_bound_ms" 'BEGIN { print n * ms / 1000 }'
}

# A process that has ended, reaped or not: a subshell cannot reap the
# parent's children, which stay zombies ("Z") until the parent waits.
process_ended() {
  ! kill -0 "$1" 2>/dev/null || [[ $(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) == Z* ]]
}

# A digest of the cursor's image where the pointer is, on the X display.
cursor_image() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/cursor_image.py"; }
cursor_is_not() { [[ $(cursor_image) != "$1" ]]; }

# wait_exit PID [SECONDS]
# Sets $status to the exit code of a background process of this shell, or to
# "running" when it has not ended after SECONDS (three call bounds unless
# given: an end that releases the runtime makes a call or two). Not in a
# $(...): only this shell can wait for its child.
wait_exit() {
  local pid=$1
  status=running
  wait_until "${2:-$(bounds 3)}" process_ended "$pid" || return 0
  status=0
  wait "$pid" || status=$?
}

# run_cases SUITE CASE...
# Runs each case function in a subshell of its own with a fresh $work, and
# cleanup (when there is one) on its way out. A case fails by exiting
# non-zero; the reason is what it wrote to $work/why (fail does that), and
# after_failure (when there is one) may add notes. One line per case, then
# "N passed, M failed"; fails if any case failed.
fail() { echo "$*" >"$work/why"; exit 1; }

run_cases() {
  local suite=$1 name passed=0 failed=0
  shift
  for name in "$@"; do
    work=$(mktemp -d)
    if (trap 'if declare -F cleanup >/dev/null; then cleanup; fi' EXIT; "$name"); then
      echo "PASS $suite: ${name//_/ }"
      ((++passed))
    else
      echo "FAIL $suite: ${name//_/ }: $(cat "$work/why" 2>/dev/null || echo "ended early")"
      if declare -F after_failure >/dev/null; then after_failure; fi
      ((++failed))
    fi
    rm -rf "$work"
  done
  echo "$passed passed, $failed failed"
  ((failed == 0))
}

# add_summary LOG
# Adds the last "N passed, M failed" line of LOG to $total_passed and
# $total_failed; fails when LOG has none (the program ended early or was
# never there).
add_summary() {
  local summary rest
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$1" | tail -n 1)
  [[ -n $summary ]] || return 1
  total_passed=$((total_passed + ${summary%% passed*}))
  rest=${summary#*passed, }
  total_failed=$((total_failed + ${rest%% failed}))
}
