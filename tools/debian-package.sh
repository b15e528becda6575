#!/usr/bin/env bash
# The Debian source package and binary packages, as dpkg-buildpackage makes
# them from debian/, in a clean copy of the tree so that no build folder or
# stray file of this one ends up in the source package:
#
#   tools/debian-package.sh OUT_DIR [JOBS]
#
# The copy holds the tree as it stands, committed or not, but what git
# ignores; outside a git checkout (an unpacked `git archive`), the whole
# tree but its build folders. OUT_DIR gets the .dsc, the source tarball, the
# .debs (the -dbgsym ones too), the .buildinfo and the .changes.
set -euo pipefail
out=${1:?usage: debian-package.sh OUT_DIR [JOBS]}
jobs=${2:-$(nproc)}
tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
version=$(cd "$tree" && dpkg-parsechangelog -S Version)
source=$(cd "$tree" && dpkg-parsechangelog -S Source)

rm -rf "$out"
copy=$out/source/$source-$version
mkdir -p "$copy"
out=$(cd "$out" && pwd)
copy=$out/source/$source-$version

if git -C "$tree" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # The commit as `git archive` makes its tarball, so that a checkout and
  # that tarball make one source package; then the tree's changes over it:
  # changed and new files as they stand, deleted ones gone.
  git -C "$tree" archive --format=tar HEAD | tar -xf - -C "$copy"
  (cd "$tree" && { git diff -z --name-only --no-renames --diff-filter=d HEAD &&
    git ls-files -z --others --exclude-standard; } | tar --null --no-recursion -T - -cf -) | tar -xf - -C "$copy"
  (cd "$tree" && git diff -z --name-only --no-renames --diff-filter=D HEAD) | (cd "$copy" && xargs -0 -r rm -f --)
else
  (cd "$tree" && tar --exclude=./build --exclude='./build-*' --exclude='./obj-*' -cf - .) | tar -xf - -C "$copy"
fi

# dpkg-source keeps the modes it finds, and those followed the umask: as git
# means them instead, rw-r--r-- and rwxr-xr-x.
chmod -R u+rw,go-w,a+rX "$copy"

# The packages' time is debian/changelog's, which dpkg-buildpackage gives
# every step when none is set: not the commit's that the Makefile exports
# for the Windows packages.
(cd "$copy" && env -u SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs" \
  dpkg-buildpackage -us -uc)
find "$out/source" -maxdepth 1 -type f -exec mv -t "$out" {} +
rm -rf "$out/source"
