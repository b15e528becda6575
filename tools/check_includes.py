#!/usr/bin/env python3
"""Fails on any #include that the house does not allow.

    tools/check_includes.py [ROOT]

Reads every C++ file under ROOT (default: the source tree) and checks each
#include "..." against the table below: a file may include its own room and
the rooms its row names, nothing else. The same table is in the README's
layout section. A room is a folder; a file belongs to the longest room that
holds it. An entry may also name one header, which is then the only file of
its room that may be included. Tests and benchmarks include what they test.

The D-Bus and COM headers of the system are the transports' alone: above
automation/, only the backends' own folders and the stand-in may include them.
"""
import pathlib
import re
import sys

EVERYTHING = "*"

ALLOWED = {
    "app": ["exchange", "runtime_link", "automation", "platform"],
    "app/qt": ["app", "exchange", "runtime_link", "automation", "automation/dbus", "platform", "platform/linux"],
    "app/win32": ["app", "exchange", "runtime_link", "automation", "automation/com", "platform", "platform/win32"],
    "exchange": ["runtime_link", "automation"],
    "runtime_link": ["automation"],
    "automation": [],
    "automation/dbus": ["automation", "platform", "platform/linux"],
    "automation/com": ["automation", "platform", "platform/win32"],
    "platform": ["automation"],
    "platform/linux": ["platform", "automation"],
    "platform/win32": ["platform", "automation"],
    "quendra_sim": ["runtime_link/contract.h", "automation", "automation/dbus", "platform", "platform/linux"],
    "quendra_sim/com": ["quendra_sim", "runtime_link/contract.h", "automation", "automation/com", "platform",
                        "platform/win32"],
    "bench": [EVERYTHING],
    "tests": [EVERYTHING],
}

# The system's transport headers, and the rooms that may include them.
TRANSPORT_HEADER = re.compile(r"^(QtDBus/|QDBus|dbus/|ole2\.h|oleauto\.h|objbase\.h|oaidl\.h|unknwn\.h|combaseapi\.h)")
TRANSPORT_ROOMS = {"automation/dbus", "automation/com", "quendra_sim", "quendra_sim/com", "bench", "tests"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = {".h", ".hpp", ".cpp", ".cc"}
# Build folders, and the checker's own test tree of faults.
SKIPPED = re.compile(r"^(build[^/]*|\.git|tests/arrows/fixture)(/|$)")


def room_of(path):
    """The longest room that holds path, or None."""
    best = None
    for room in ALLOWED:
        if path == room or path.startswith(room + "/"):
            if best is None or len(room) > len(best):
                best = room
    return best


def allowed(source_room, target):
    """Whether a file of source_room may include the root-relative header target."""
    target_room = room_of(target)
    if target_room is None:
        return True  # not one of ours (a generated .moc file, say)
    if target_room == source_room:
        return True
    for entry in ALLOWED[source_room]:
        if entry == EVERYTHING or entry == target_room or entry == target:
            return True
    return False


def check(root):
    faults = []
    for file in sorted(root.rglob("*")):
        relative = file.relative_to(root).as_posix()
        if file.suffix not in SOURCES or SKIPPED.match(relative) or not file.is_file():
            continue
        source_room = room_of(relative)
        if source_room is None:
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, target = match.group(1) == '"', match.group(2)
            where = f"{relative}:{number}"
            if quoted and ".." in target.split("/"):
                faults.append(f"{where}: include by a relative path: {target}")
            elif quoted and not allowed(source_room, target):
                faults.append(f"{where}: {source_room} may not include {target}")
            elif not quoted and TRANSPORT_HEADER.match(target) and source_room not in TRANSPORT_ROOMS:
                faults.append(f"{where}: {source_room} may not include the transport header <{target}>")
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = check(root)
    for fault in faults:
        print(fault)
    print(f"{len(faults)} disallowed includes under {root}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
