#!/usr/bin/env python3
"""Draws the calibration forms' pictures, magenta where transparent: the four use icons of the
points list (32 pixels: an empty ring for none, a vertical bar, a horizontal bar, a cross for
both) and the reference-point marker strips (one cell of 38 and of 19 pixels: a red cross in a
ring). Run once; the PNG files are committed beside it."""
import struct
import zlib
from pathlib import Path

MAGENTA = (255, 0, 255)
HERE = Path(__file__).resolve().parent


def png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def picture(size, paint):
    return [[paint(x, y) for x in range(size)] for y in range(size)]


def use_icon(vertical, horizontal):
    size, c = 32, 15.5
    green, grey = (0, 140, 0), (110, 110, 110)

    def paint(x, y):
        r2 = (x - c) ** 2 + (y - c) ** 2
        if vertical and abs(x - c) < 3 and 4 < y < 28:
            return green
        if horizontal and abs(y - c) < 3 and 4 < x < 28:
            return green
        if 12.5 ** 2 <= r2 <= 14.5 ** 2:
            return green if (vertical or horizontal) else grey
        return MAGENTA

    return picture(size, paint)


def marker(size):
    c = (size - 1) / 2.0
    red = (220, 0, 0)
    thick = max(1, size // 19)

    def paint(x, y):
        r2 = (x - c) ** 2 + (y - c) ** 2
        if abs(x - c) <= thick / 2 or abs(y - c) <= thick / 2:
            return red
        if (c - 1.5 * thick) ** 2 <= r2 <= c ** 2:
            return red
        return MAGENTA

    return picture(size, paint)


for icon, (v, h) in {295: (False, False), 294: (True, False), 293: (False, True), 292: (True, True)}.items():
    png(HERE / f"use{icon}.png", 32, 32, use_icon(v, h))
png(HERE / "marker355.png", 38, 38, marker(38))
png(HERE / "marker160.png", 19, 19, marker(19))
