#!/usr/bin/env bash
# Fails, showing each, when any sanitizer report was written to FOLDER.
set -euo pipefail
folder=${1:?usage: check_reports.sh FOLDER}
shopt -s nullglob
reports=("$folder"/*)
if ((${#reports[@]} == 0)); then
  echo "no sanitizer reports in $folder"
  exit 0
fi
for report in "${reports[@]}"; do
  echo "=== $report"
  cat "$report"
done
echo "${#reports[@]} sanitizer report(s)" >&2
exit 1
