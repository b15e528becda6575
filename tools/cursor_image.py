#!/usr/bin/python3
"""Prints a short digest of the cursor's image where the pointer is, as the
X server shows it (XFixes), so that a test can see the cursor change."""
import hashlib
import sys

from Xlib import display


def main() -> int:
    if len(sys.argv) != 1:
        print("usage: cursor_image.py", file=sys.stderr)
        return 2
    screen = display.Display()
    if not screen.has_extension("XFIXES"):
        print("cursor_image.py: the X server has no XFIXES", file=sys.stderr)
        return 1
    screen.xfixes_query_version()
    image = screen.xfixes_get_cursor_image(screen.screen().root)
    shape = f"{image.width}x{image.height}:" + ",".join(map(str, image.cursor_image))
    print(f"{image.width}x{image.height}-{hashlib.sha256(shape.encode()).hexdigest()[:12]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
