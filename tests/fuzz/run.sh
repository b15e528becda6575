#!/usr/bin/env bash
# Runs the conversion fuzzer for SECONDS, starting from the seed corpus.
#   tests/fuzz/run.sh BUILD_FUZZ SECONDS
# New inputs go to BUILD_FUZZ/fuzz-corpus (the seeds stay as they are), and an
# input that breaks a property to BUILD_FUZZ/fuzz-artifacts/; the run then
# fails and shows the fuzzer's report. To keep such an input as a regression
# case, copy it into tests/fuzz/corpus/, which every build's fuzz_replay
# test replays.
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_FUZZ SECONDS}" && pwd)
seconds=${2:?usage: run.sh BUILD_FUZZ SECONDS}
seeds=$(cd "$(dirname "$0")/corpus" && pwd)
log=$build/fuzz.log
mkdir -p "$build/fuzz-corpus" "$build/fuzz-artifacts"
echo "fuzz_conversions: ${seconds} s from $(ls "$seeds" | wc -l) seeds (log: $log)"
if ! "$build/bin/fuzz_conversions" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
  -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" \
  "$build/fuzz-corpus" "$seeds" 2>"$log"; then
  tail -n 60 "$log"
  echo "fuzz_conversions found a fault; the input is in $build/fuzz-artifacts/" >&2
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log"
