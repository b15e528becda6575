#!/usr/bin/python3
"""Asks an X11 window to close, as a window manager's close button does
(WM_DELETE_WINDOW), so that the program sees an ordinary close."""
import sys

from Xlib import X, display, protocol


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: close_window.py WINDOW-ID", file=sys.stderr)
        return 2
    screen = display.Display()
    window = screen.create_resource_object("window", int(sys.argv[1], 0))
    protocols = screen.intern_atom("WM_PROTOCOLS")
    delete = screen.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    # A round trip, not a flush: the X server drops what a client wrote
    # just before it hung up when it sees the hang-up first, which on a
    # loaded machine it now and then does, and the close is never sent.
    screen.sync()
    return 0


if __name__ == "__main__":
    sys.exit(main())
