#!/usr/bin/env bash
# Builds the Windows Installer package from kesmira.wxs:
#
#   msi.sh OUT.msi VERSION KESMIRA.EXE README.TXT ICON STRIP
#
# kesmira.exe goes in as the zip holds it: stripped by STRIP, which writes
# SOURCE_DATE_EPOCH into its time stamp. The same inputs give the same
# bytes: wixl makes a random package code and writes the time of the build
# into the summary information, so both are set afterwards, the package code
# from what went in and the times from SOURCE_DATE_EPOCH.
set -euo pipefail
(($# == 6)) || { echo "usage: $0 OUT.msi VERSION KESMIRA.EXE README.TXT ICON STRIP" >&2; exit 64; }
out=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") version=$2 program=$3 readme=$4 icon=$5 strip=$6
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[[ ${SOURCE_DATE_EPOCH:-} =~ ^[0-9]+$ ]] || { echo "$0: SOURCE_DATE_EPOCH is not set to a time" >&2; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage" "$out.new"' EXIT

# A name-based UUID (version 5 layout) from the SHA-1 of a text, so that a
# code follows what it names and nothing else.
uuid_of() {
  local hash
  hash=$(printf '%s' "$1" | sha1sum | cut -c1-32)
  local variant=$(((0x${hash:16:1} & 3) | 8))
  printf '%s-%s-5%s-%x%s-%s\n' "${hash:0:8}" "${hash:8:4}" "${hash:13:3}" "$variant" "${hash:17:3}" "${hash:20:12}" |
    tr a-f A-F
}

"$strip" -o "$stage/kesmira.exe" "$program"
cp "$readme" "$stage/README.txt"
cp "$icon" "$stage/kesmira.ico"

# A major upgrade needs a product code of its own for each version.
product_code=$(uuid_of "kesmira product $version")
# The package code names these very bytes: the inputs and the recipe.
package_code=$(uuid_of "kesmira package $version $(cd "$stage" && sha256sum kesmira.exe README.txt kesmira.ico |
  tr '\n' ' ') $(sha256sum <"$here/kesmira.wxs") $(sha256sum <"$here/msi.sh")")

# wixl takes each file from the folder it runs in, and puts the file's time
# into the cabinet as a local time: these 8 bytes follow the source's time
# too, the same in every zone.
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*
(cd "$stage" && TZ=UTC0 wixl --arch x64 -D Version="$version" -D ProductCode="$product_code" -o "$out.new" "$here/kesmira.wxs")
# wixl writes HKMU, the hive of the installing scope, as 4, which Windows
# Installer does not know; its number is -1.
msibuild "$out.new" -q "UPDATE Registry SET Root = -1 WHERE Root = 4"
# The event source is the machine's: with a per-user install it would
# need an elevation the package does not ask for.
msibuild "$out.new" -q "UPDATE Component SET Condition = 'ALLUSERS = 1' WHERE Component = 'EventSource'"
# An expandable string is one whose value starts with #%; wixl leaves the
# mark out.
msibuild "$out.new" -q "UPDATE Registry SET Value = '#%[INSTALLDIR]kesmira.exe' WHERE Name = 'EventMessageFile'"
msibuild "$out.new" -s Kesmira "The Kesmira developers" "x64;1033" "{$package_code}"
python3 "$here/msi_summary_time.py" "$out.new" "$SOURCE_DATE_EPOCH"
mv "$out.new" "$out"
