#!/usr/bin/env python3
"""Draws the program's bitmaps: the point-symbol strips (67 cells of 16 and 32 pixels, magenta
transparent) and the program icon. Run once; the PNG files are committed beside it."""
import math
import struct
import zlib
from pathlib import Path

MAGENTA = (255, 0, 255)
HERE = Path(__file__).resolve().parent


def png(path, width, height, pixels, alpha=False):
    """RGB rows; with alpha, magenta pixels become fully transparent."""
    if alpha:
        pixels = [[px + ((0,) if px == MAGENTA else (255,)) for px in row] for row in pixels]
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


COLOURS = [(0, 0, 0), (200, 0, 0), (0, 128, 0), (0, 0, 200), (160, 96, 0), (0, 128, 128)]


def inside(shape, u, v):
    """u, v in -1..1 from the cell centre."""
    if shape == 0:  # diamond
        return abs(u) + abs(v) <= 0.8
    if shape == 1:  # square
        return max(abs(u), abs(v)) <= 0.6
    if shape == 2:  # circle
        return u * u + v * v <= 0.55
    if shape == 3:  # triangle
        return v <= 0.6 and abs(u) <= (v + 0.7) * 0.6
    if shape == 4:  # cross
        return min(abs(u), abs(v)) <= 0.18 and max(abs(u), abs(v)) <= 0.8
    return abs(u) <= 0.15 and abs(v) <= 0.8 or (v < -0.3 and 0 <= u <= 0.7)  # flag


def strip(cell):
    width = cell * 67
    pixels = [[MAGENTA] * width for _ in range(cell)]
    for i in range(67):
        shape = i % 6
        colour = COLOURS[(i // 6) % len(COLOURS)]
        hollow = (i // 36) % 2 == 1
        for y in range(cell):
            for x in range(cell):
                u = (x + 0.5) / cell * 2 - 1
                v = (y + 0.5) / cell * 2 - 1
                if inside(shape, u, v):
                    edge = not all(inside(shape, u + du, v + dv) for du, dv in
                                   ((0.2, 0), (-0.2, 0), (0, 0.2), (0, -0.2)))
                    if not hollow or edge:
                        pixels[y][i * cell + x] = colour
    return pixels


def icon(size):
    pixels = [[MAGENTA] * size for _ in range(size)]
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - c, y - c) / (size / 2)
            if r <= 0.95:
                pixels[y][x] = (0, 90, 160) if r > 0.8 else (230, 240, 250)
            if r <= 0.8 and (abs(x - c) < size * 0.05 or abs(y - c) < size * 0.05):
                pixels[y][x] = (0, 90, 160)
            if math.hypot(x - c, y - c) <= size * 0.12:
                pixels[y][x] = (200, 0, 0)
    return pixels


if __name__ == "__main__":
    png(HERE / "symbols16.png", 16 * 67, 16, strip(16))
    png(HERE / "symbols32.png", 32 * 67, 32, strip(32))
    png(HERE / "veltra.png", 32, 32, icon(32), alpha=True)
