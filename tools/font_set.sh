#!/usr/bin/env bash
# Writes a fontconfig configuration that offers a program one known set of
# fonts and no others, so that a test that measures text gives the same
# result whatever fonts the machine has; prints its path. Fails when a face
# the set must have is missing, rather than test with fewer faces.
#
#   tools/font_set.sh SET FOLDER
#
#   minimal   the DejaVu faces, the least a Debian desktop has
#   common    those and the Noto and Liberation faces that window managers,
#             office and printing packages bring in; Noto Sans then becomes
#             the default face, and Noto Sans Mono the first monospace one
#
# KESMIRA_COMMON_FONT_DIRS (folders, separated by colons) overrides where
# the common set's extra faces are looked for.
set -euo pipefail
(($# == 2)) || { echo "usage: $0 minimal|common FOLDER" >&2; exit 64; }
set_name=$1
folder=$2

dirs=(/usr/share/fonts/truetype/dejavu)
families=("DejaVu Sans" "DejaVu Sans Mono")
case $set_name in
  minimal) ;;
  common)
    IFS=: read -r -a extra <<<"${KESMIRA_COMMON_FONT_DIRS:-/usr/share/fonts/truetype/noto:/usr/share/fonts/truetype/liberation2}"
    dirs+=("${extra[@]}")
    families+=("Noto Sans" "Noto Sans Mono" "Liberation Sans" "Liberation Mono")
    ;;
  *) echo "font_set: no set $set_name" >&2; exit 64 ;;
esac

mkdir -p "$folder/$set_name-cache"
conf=$(cd "$folder" && pwd)/$set_name.conf
# Tests side by side may write the same set at once: each writes a file of
# its own and renames it into place.
new=$(mktemp "$conf.XXXXXX")
{
  echo '<?xml version="1.0"?>'
  echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
  echo '<fontconfig>'
  for dir in "${dirs[@]}"; do echo "  <dir>$dir</dir>"; done
  echo "  <cachedir>$(dirname "$conf")/$set_name-cache</cachedir>"
  # The system's rules (aliases, the default faces' order), not its folders.
  echo '  <include ignore_missing="yes">/etc/fonts/conf.d</include>'
  echo '</fontconfig>'
} >"$new"
chmod 644 "$new"
mv "$new" "$conf"

for family in "${families[@]}"; do
  found=$(FONTCONFIG_FILE=$conf fc-match -f '%{family[0]}' "$family")
  [[ $found == "$family" ]] || {
    echo "font_set: the $set_name set has no \"$family\" (got \"$found\"); see tools/packages.txt" >&2
    exit 1
  }
done
echo "$conf"
