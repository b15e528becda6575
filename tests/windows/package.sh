#!/usr/bin/env bash
# The Windows zip as a user gets it: what it holds, its README.txt, and its
# two programs read back under Wine (test_shipped_programs.exe: version
# resource, icon, system DLLs only, stripped).
#
#   package.sh ZIP BUILD_WINDOWS
#
# BUILD_WINDOWS is the build whose test_shipped_programs.exe is used. Prints one line per case and "N passed, M failed".
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
zip=$(cd "$(dirname "${1:?usage: package.sh ZIP BUILD_WINDOWS}")" && pwd)/$(basename "$1")
build=$(cd "${2:?usage: package.sh ZIP BUILD_WINDOWS}" && pwd)
source "$here/wine.sh"
# A prefix of its own (wineprefix-package): the suites of run.sh run beside
# this script, each ending its own wineserver.
wine_prepare "$build" package || exit 1
zipped=$(mktemp -d)
logs=$(mktemp -d)
trap 'rm -rf "$zipped" "$logs"; wineserver -k 2>/dev/null' EXIT

folder=$(basename "$zip" .zip)
unzip -q "$zip" -d "$zipped" || { echo "FAIL windows zip: unzip $zip"; echo "0 passed, 1 failed"; exit 1; }
unpacked=$zipped/$folder

# Exactly the two programs and README.txt, in one folder named as the zip.
holds_what_it_should() {
  local listing
  listing=$(cd "$zipped" && find . -mindepth 1 | sort | tr '\n' ' ')
  [[ $listing == "./$folder ./$folder/README.txt ./$folder/kesmira.exe ./$folder/quendra-sim.exe " ]] ||
    fail "holds: $listing"
  [[ $folder =~ ^kesmira-[0-9.]+-windows-x64$ ]] || fail "named $folder"
}

# Notepad's line ends, the exit codes, and the stand-in's usage exactly as
# quendra-sim.exe --help prints it.
readme_tells_how_to_run() {
  local readme=$unpacked/README.txt text usage
  if grep -q $'[^\r]$' "$readme" || grep -qx '' "$readme"; then
    fail "README.txt has a line that does not end in CR LF"
  fi
  text=$(tr -d '\r' <"$readme")
  local needed
  for needed in kesmira.exe Quendra.Document.10.1 Quendra.Document.10.2 Quendra.Document.11.0 \
    "  0  the window was closed" "  1  no Quendra was running" "  2  a run-time error"; do
    [[ $text == *"$needed"* ]] || fail "README.txt does not say '$needed'"
  done
  usage=$(wine "$unpacked/quendra-sim.exe" --help 2>&1 | tr -d '\r')
  [[ -n $usage && $text == *"$usage"* ]] ||
    fail "README.txt does not hold quendra-sim.exe --help: $(diff <(echo "$usage") <(sed -n '/^usage:/,$p' <<<"$text") | head -5 | tr '\n' '|')"
}

log=$logs/cases.log
run_cases "windows zip" holds_what_it_should readme_tells_how_to_run | tee "$log" |
  grep -v -E '^[0-9]+ passed, [0-9]+ failed$'

# The programs' own cases, added to the totals.
timeout 120 wine "$build/bin/test_shipped_programs.exe" "$unpacked/kesmira.exe" "$unpacked/quendra-sim.exe" \
  2>&1 | tr -d '\r' | tee "$logs/shipped.log" | grep -v -E '^[0-9]+ passed, [0-9]+ failed$'
total_passed=0
total_failed=0
add_summary "$log"
if ! add_summary "$logs/shipped.log"; then
  echo "FAIL windows zip: test_shipped_programs.exe ended without a summary"
  total_failed=$((total_failed + 1))
fi
echo "$total_passed passed, $total_failed failed"
((total_failed == 0))
