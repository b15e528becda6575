#!/usr/bin/env bash
# The same commit gives the same packages: two checkouts of this tree, in
# folders of different names and depths, each build the Debian packages
# (make package's way), the Windows zip and the MSI under a different umask,
# time zone, locale and number of jobs, at different times of day; every
# file they make must have the same sha256 in both, but the .buildinfo and
# the .changes that lists it, which record the build's date and
# environment. So does the commit's `git archive` tarball, which has no
# history to be dated by, against the first checkout. The build under umask
# 0002 must be lintian-clean too.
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
# Every checkout takes this commit, even if the tree moves on meanwhile.
commit=$(git -C "$tree" rev-parse HEAD) || exit 1
jobs=${1:-$(nproc)}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The tree's uncommitted changes and new files, laid over FOLDER.
lay_changes() {
  local changes
  changes=$(git -C "$tree" diff --binary "$commit")
  if [[ -n $changes ]]; then
    git -C "$1" apply --binary --whitespace=nowarn <<<"$changes" || return 1
  fi
  (cd "$tree" && git ls-files -z --others --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$1"
}

# checkout FOLDER: the tree as it stands, committed or not.
checkout() {
  git clone --quiet --shared --no-checkout "$tree" "$1" &&
    git -C "$1" checkout --quiet --detach "$commit" &&
    lay_changes "$1"
}

# unpack FOLDER: the commit as `git archive` makes its tarball, with the
# same changes laid over it; no git history to be found from there.
unpack() {
  mkdir -p "$1" && git -C "$tree" archive --format=tar "$commit" | tar -xf - -C "$1" && lay_changes "$1"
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
    # A tarball's build must not find a repository around its folder.
    export GIT_CEILING_DIRECTORIES=$scratch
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
tarball=$scratch/kesmira-release
mkdir -p "$(dirname "$first")" "$(dirname "$second")"

# The three builds run side by side: they share nothing but the tree they
# were taken from. The first and the second still differ in their time of
# day (their time zones are 14 hours apart), and the tarball's build is the
# first's in all but the history.
#   start_build FOLDER "PREPARE COMMAND" "WHY IT FAILED" UMASK TZ LOCALE JOBS
# A build that fails, or cannot be prepared, leaves its reason in FOLDER.why.
start_build() {
  local folder=$1 prepare=$2 cannot=$3
  shift 3
  if $prepare "$folder"; then
    (why=$(build "$folder" "$@") || echo "$why" >"$folder.why") &
  else
    echo "$cannot" >"$folder.why"
  fi
}
start_build "$first" checkout "cannot check the tree out" 022 UTC0 C "$jobs"
start_build "$second" checkout "cannot check the tree out" 0002 XST-14 "$other_locale" "$((jobs > 1 ? jobs - 1 : 2))"
start_build "$tarball" unpack "cannot unpack the tarball" 022 UTC0 C "$jobs"
wait

# built FOLDER: the build in FOLDER ended well, or the case fails with why.
built() {
  [[ ! -f $1.why ]] || fail "$(cat "$1.why")"
}

same_files() {
  local one two
  one=$(made "$1")
  two=$(made "$2")
  [[ $(wc -l <<<"$one") -ge 3 ]] || fail "the builds made too little: $one"
  [[ $one == "$two" ]] || fail "they differ: $(diff <(echo "$one") <(echo "$two") | grep '^[<>]' | tr '\n' '|')"
}

two_builds_are_identical() {
  built "$first"
  built "$second"
  same_files "$first" "$second"
  local found
  found=$(lintian --pedantic --fail-on error,warning,pedantic "$second"/build/packages/*.changes 2>&1) ||
    fail "lintian on the build under umask 0002: $(grep -v '^running with root privileges' <<<"$found")"
}

# The same environment as the first checkout: only the history differs.
the_tarball_builds_as_its_checkout() {
  built "$first"
  grep -qxE '[0-9]+' "$tarball/cmake/commit_time.txt" || fail "the tarball carries no commit time"
  built "$tarball"
  same_files "$first" "$tarball"
}

run_cases reproducible two_builds_are_identical the_tarball_builds_as_its_checkout
