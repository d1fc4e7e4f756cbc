#!/usr/bin/python3
"""A broadcast listener of our own, as a peer check: binds a datagram socket in the device root's
broadcast folder and prints each frame it gets as "<CLOCK_MONOTONIC seconds> <message> <wParam> <lParam>".
    listen.py DEVICE_ROOT FRAMES TIMEOUT_SECONDS
It writes "ready" first, once the socket is bound, and ends after FRAMES frames or the timeout."""
import os
import socket
import struct
import sys
import time

root, frames, timeout = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
folder = os.path.join(root, "Windows", "Broadcast")
os.makedirs(folder, exist_ok=True)
path = os.path.join(folder, str(os.getpid()))
sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
sock.bind(path)
start = time.monotonic()
print("ready", flush=True)
try:
    got = 0
    while got < frames:
        left = timeout - (time.monotonic() - start)
        if left <= 0:
            break
        sock.settimeout(left)
        try:
            data = sock.recv(256)
        except socket.timeout:
            break
        if len(data) != 36 or data[:4] != b"VBRD":
            continue
        message, wparam, lparam = struct.unpack_from("<Iqq", data, 8)
        print("%.3f %d %d %d" % (time.monotonic(), message, wparam, lparam), flush=True)
        got += 1
finally:
    os.unlink(path)
