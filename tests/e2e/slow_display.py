#!/usr/bin/env python3
"""An X display in front of the one in DISPLAY that holds each new
connection for a while before it passes it on, as a remote display or a
loaded machine does: the client's connect succeeds at once, and the server's
first answer comes only after the hold.

  slow_display.py SECONDS NUMBERFILE

Listens on the loopback at the TCP port of a free display number, writes
that number to NUMBERFILE, then relays every connection until it is killed.
"""
import os
import socket
import sys
import threading
import time


def listen_on_free_display():
    for number in range(150, 250):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            listener.bind(("127.0.0.1", 6000 + number))
        except OSError:
            listener.close()
            continue
        listener.listen(16)
        return listener, number
    sys.exit("slow_display: no free display number")


def pump(source, sink):
    try:
        while data := source.recv(65536):
            sink.sendall(data)
    except OSError:
        pass
    for end in (source, sink):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def relay(client, server_path, hold):
    time.sleep(hold)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.connect(server_path)
    threading.Thread(target=pump, args=(server, client), daemon=True).start()
    pump(client, server)


def main():
    hold, number_file = float(sys.argv[1]), sys.argv[2]
    display = os.environ["DISPLAY"]
    server_path = "/tmp/.X11-unix/X" + display.split(":")[1].split(".")[0]
    listener, number = listen_on_free_display()
    with open(number_file, "w") as out:
        out.write(f"{number}\n")
    while True:
        client, _ = listener.accept()
        threading.Thread(target=relay, args=(client, server_path, hold), daemon=True).start()


main()
