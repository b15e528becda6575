#!/usr/bin/env bash
# The same commit gives the same packages: two checkouts of this tree, in
# folders of different names and depths, each build the Debian packages
# (make package's way), the Windows zip and the MSI under a different umask,
# time zone, locale and number of jobs, at different times of day; every
# file they make must have the same sha256 in both, but the .buildinfo and
# the .changes that lists it, which record the build's date and
# environment. The build under umask 0002 must be lintian-clean too.
#
#   tests/package/reproducible.sh [JOBS]
#
# Each checkout is a clone of the tree's commit with the tree's uncommitted
# changes laid over it, so that the packages are dated by the commit as a
# fresh clone dates them. Prints one line per case and "N passed, M failed".
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../tools/lib.sh"
tree=$(git -C "$here" rev-parse --show-toplevel) || exit 1
jobs=${1:-$(nproc)}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# checkout FOLDER: the tree as it stands, committed or not.
checkout() {
  git clone --quiet --shared --no-checkout "$tree" "$1" &&
    git -C "$1" checkout --quiet --detach "$(git -C "$tree" rev-parse HEAD)" || return 1
  local changes
  changes=$(git -C "$tree" diff --binary HEAD)
  if [[ -n $changes ]]; then
    git -C "$1" apply --binary --whitespace=nowarn <<<"$changes" || return 1
  fi
  (cd "$tree" && git ls-files -z --others --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$1"
}

# build FOLDER UMASK TZ LOCALE JOBS: the Debian packages into
# FOLDER/build/packages, the zip as `cpack --preset` makes it into
# FOLDER/build-windows/packages, and the MSI beside the Windows build.
build() {
  local folder=$1 log=$1.log
  (
    umask "$2"
    export TZ=$3 LC_ALL=$4
    unset SOURCE_DATE_EPOCH
    cd "$folder" &&
      DEB_BUILD_OPTIONS=nocheck bash tools/debian-package.sh build/packages "$5" &&
      cmake --preset windows-release -DKESMIRA_TESTS=OFF &&
      cmake --build build-windows-release -j "$5" --target kesmira quendra-sim kesmira_msi &&
      cpack --preset windows-release
  ) >"$log" 2>&1 || { echo "the build in $folder failed:"; tail -n 20 "$log"; return 1; }
}

# The sha256 of every file a build made, named from its own folder.
made() {
  (cd "$1" && find build/packages build-windows/packages build-windows-release/*.msi \
    -path '*/_CPack_Packages' -prune -o -type f ! -name '*.buildinfo' ! -name '*.changes' -print0 |
    sort -z | xargs -0 sha256sum)
}

# A locale that sorts and formats unlike C, where one is installed.
other_locale=C.UTF-8
if locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  other_locale=de_DE.UTF-8
fi

first=$scratch/a/kesmira
second=$scratch/elsewhere/deeper/k2
mkdir -p "$(dirname "$first")" "$(dirname "$second")"

two_builds_are_identical() {
  checkout "$first" && checkout "$second" || fail "cannot check the tree out"
  local why
  why=$(build "$first" 022 UTC0 C "$jobs") || fail "$why"
  why=$(build "$second" 0002 XST-14 "$other_locale" "$((jobs > 1 ? jobs - 1 : 2))") || fail "$why"
  local one two
  one=$(made "$first")
  two=$(made "$second")
  [[ $(wc -l <<<"$one") -ge 3 ]] || fail "the builds made too little: $one"
  [[ $one == "$two" ]] || fail "they differ: $(diff <(echo "$one") <(echo "$two") | grep '^[<>]' | tr '\n' '|')"
  local found
  found=$(lintian --pedantic --fail-on error,warning,pedantic "$second"/build/packages/*.changes 2>&1) ||
    fail "lintian on the build under umask 0002: $(grep -v '^running with root privileges' <<<"$found")"
}

run_cases reproducible two_builds_are_identical
