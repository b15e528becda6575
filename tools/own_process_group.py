#!/usr/bin/python3
"""Runs a command in a process group of its own, as the same process (so
that $! of `own_process_group.py CMD &` is the command's pid).

For a process that a test stops (SIGSTOP): left in the test's group, it
makes that group one with a stopped process in it, and once the group loses
its last parent outside it (the shell or CI job that started the run ends),
the kernel hangs up and continues every process of the group: the stopped
process wakes or dies, and so do the programs of every test beside it. In
a group of its own, under the test that started it, it stays stopped until
the test continues it, and is hung up when the test ends."""
import os
import sys


def main() -> int:
    if len(sys.argv) < 2:
        print("usage: own_process_group.py COMMAND [ARGUMENT...]", file=sys.stderr)
        return 64
    os.setpgid(0, 0)
    try:
        os.execvp(sys.argv[1], sys.argv[1:])
    except OSError as error:
        print(f"own_process_group.py: {sys.argv[1]}: {error.strerror}", file=sys.stderr)
    return 127


if __name__ == "__main__":
    sys.exit(main())
