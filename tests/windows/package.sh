#!/usr/bin/env bash
# The Windows zip as a user gets it: what it holds, its README.txt, and its
# two programs read back under Wine (test_shipped_programs.exe: version
# resource, icon, system DLLs only, stripped).
#
#   package.sh ZIP BUILD_WINDOWS
#
# BUILD_WINDOWS is the build whose test_shipped_programs.exe and Wine
# prefix are used. Prints one line per case and "N passed, M failed".
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
zip=$(cd "$(dirname "${1:?usage: package.sh ZIP BUILD_WINDOWS}")" && pwd)/$(basename "$1")
build=$(cd "${2:?usage: package.sh ZIP BUILD_WINDOWS}" && pwd)
source "$here/wine.sh"
wine_prepare "$build" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver -k 2>/dev/null' EXIT

folder=$(basename "$zip" .zip)
unzip -q "$zip" -d "$work" || { echo "FAIL windows zip: unzip $zip"; echo "0 passed, 1 failed"; exit 1; }
unpacked=$work/$folder

# Exactly the two programs and README.txt, in one folder named as the zip.
holds_what_it_should() {
  local listing
  listing=$(cd "$work" && find . -mindepth 1 | sort | tr '\n' ' ')
  [[ $listing == "./$folder ./$folder/README.txt ./$folder/kesmira.exe ./$folder/quendra-sim.exe " ]] ||
    { echo "holds: $listing"; return 1; }
  [[ $folder =~ ^kesmira-[0-9.]+-windows-x64$ ]] || { echo "named $folder"; return 1; }
}

# Notepad's line ends, the exit codes, and the stand-in's usage exactly as
# quendra-sim.exe --help prints it.
readme_tells_how_to_run() {
  local readme=$unpacked/README.txt text usage
  if grep -q $'[^\r]$' "$readme" || grep -qx '' "$readme"; then
    echo "README.txt has a line that does not end in CR LF"
    return 1
  fi
  text=$(tr -d '\r' <"$readme")
  local needed
  for needed in kesmira.exe Quendra.Document.10.1 Quendra.Document.10.2 Quendra.Document.11.0 \
    "  0  the window was closed" "  1  no Quendra was running" "  2  a run-time error"; do
    [[ $text == *"$needed"* ]] || { echo "README.txt does not say '$needed'"; return 1; }
  done
  usage=$(wine "$unpacked/quendra-sim.exe" --help 2>&1 | tr -d '\r')
  [[ -n $usage && $text == *"$usage"* ]] ||
    { echo "README.txt does not hold quendra-sim.exe --help: $(diff <(echo "$usage") <(sed -n '/^usage:/,$p' <<<"$text") | head -5 | tr '\n' '|')"; return 1; }
}

passed=0
failed=0
for case in holds_what_it_should readme_tells_how_to_run; do
  if output=$($case 2>&1); then
    echo "PASS windows zip: ${case//_/ }"
    passed=$((passed + 1))
  else
    echo "FAIL windows zip: ${case//_/ }: $output"
    failed=$((failed + 1))
  fi
done

# The programs' own cases, added to the totals.
log=$work/shipped.log
timeout 120 wine "$build/bin/test_shipped_programs.exe" "$unpacked/kesmira.exe" "$unpacked/quendra-sim.exe" \
  2>&1 | tr -d '\r' | tee "$log" | grep -v -E '^[0-9]+ passed, [0-9]+ failed$'
summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
if [[ -z $summary ]]; then
  echo "FAIL windows zip: test_shipped_programs.exe ended without a summary"
  failed=$((failed + 1))
else
  passed=$((passed + ${summary%% passed*}))
  rest=${summary#*passed, }
  failed=$((failed + ${rest%% failed}))
fi
echo "$passed passed, $failed failed"
((failed == 0))
