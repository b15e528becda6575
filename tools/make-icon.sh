#!/usr/bin/env bash
# Renders the program's icon (packaging/kesmira.svg) into the Windows icon
# packaging/windows/kesmira.ico: one PNG image for each size Windows asks
# for. Run it after changing the SVG and commit both; the build itself only
# reads the .ico, so it needs no SVG renderer.
#   tools/make-icon.sh        (needs rsvg-convert from librsvg2-bin, python3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(16 20 24 32 40 48 64 256)
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" "$root/packaging/kesmira.svg" -o "$work/$size.png"
done
python3 - "$root/packaging/windows/kesmira.ico" "$work" "${sizes[@]}" <<'PY'
import struct, sys
out, folder, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
images = [open(f"{folder}/{s}.png", "rb").read() for s in sizes]
# ICONDIR, then one ICONDIRENTRY per image (a width or height of 0 means 256).
data = struct.pack("<HHH", 0, 1, len(images))
offset = len(data) + 16 * len(images)
for size, image in zip(sizes, images):
    side = 0 if size == 256 else size
    data += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
    offset += len(image)
open(out, "wb").write(data + b"".join(images))
PY
echo "wrote $root/packaging/windows/kesmira.ico"
