#!/usr/bin/env python3
"""Fails on any #include that the layers do not allow.

    tools/check_includes.py [ROOT]

Reads every C++ file under ROOT (default: the source tree) and checks each
#include "..." against the table below: a file may include its own folder and
the folders its row names, nothing else. The same table is in
docs/contributing.md. A file belongs to the longest folder of the table that
holds it. An entry may also name one header, which is then the only file of
its folder that may be included. Tests and benchmarks include what they test.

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

# The system's transport headers, and the folders that may include them.
TRANSPORT_HEADER = re.compile(r"^(QtDBus/|QDBus|dbus/|ole2\.h|oleauto\.h|objbase\.h|oaidl\.h|unknwn\.h|combaseapi\.h)")
TRANSPORT_FOLDERS = {"automation/dbus", "automation/com", "quendra_sim", "quendra_sim/com", "bench", "tests"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = {".h", ".hpp", ".cpp", ".cc"}
# Build folders, and the checker's own test tree of faults.
SKIPPED = re.compile(r"^(build[^/]*|\.git|tests/arrows/fixture)(/|$)")


def folder_of(path):
    """The longest folder that holds path, or None."""
    best = None
    for folder in ALLOWED:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def allowed(source_folder, target):
    """Whether a file of source_folder may include the root-relative header target."""
    target_folder = folder_of(target)
    if target_folder is None:
        return True  # not one of ours (a generated .moc file, say)
    if target_folder == source_folder:
        return True
    for entry in ALLOWED[source_folder]:
        if entry == EVERYTHING or entry == target_folder or entry == target:
            return True
    return False


def check(root):
    faults = []
    for file in sorted(root.rglob("*")):
        relative = file.relative_to(root).as_posix()
        if file.suffix not in SOURCES or SKIPPED.match(relative) or not file.is_file():
            continue
        source_folder = folder_of(relative)
        if source_folder is None:
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, target = match.group(1) == '"', match.group(2)
            where = f"{relative}:{number}"
            if quoted and ".." in target.split("/"):
                faults.append(f"{where}: include by a relative path: {target}")
            elif quoted and not allowed(source_folder, target):
                faults.append(f"{where}: {source_folder} may not include {target}")
            elif not quoted and TRANSPORT_HEADER.match(target) and source_folder not in TRANSPORT_FOLDERS:
                faults.append(f"{where}: {source_folder} may not include the transport header <{target}>")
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
