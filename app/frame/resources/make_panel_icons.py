#!/usr/bin/env python3
"""Draws the map view's icon list: ten cells of 16 x 16 pixels (bitmap 135) and the same picture
with every pixel doubled, 32 x 32 (bitmap 333, VGA screens), magenta being the transparent colour.
Cell 0 is the satellite the status panel shows; the other cells stay transparent. Run once; the PNG
files are committed beside it."""
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent

# . transparent, B body, P panel, L panel line, A antenna
SATELLITE = [
    "................",
    "..PPPL......A...",
    ".PPPLPP....A....",
    "PPPLPPPL..A.....",
    ".PLPPPLPPA......",
    "..PPPLPPBBB.....",
    "...PLPPBBBBB....",
    "....PPBBBBBBB...",
    ".....BBBBBBBPP..",
    "......BBBBBPPPL.",
    ".......BBBPPPLPP",
    "........PPPLPPPL",
    ".........PLPPPL.",
    "..........PPPL..",
    "...........PL...",
    "................",
]
COLOURS = {".": (255, 0, 255), "B": (96, 96, 96), "P": (0, 64, 192), "L": (160, 200, 255), "A": (0, 0, 0)}
CELLS = 10


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 2, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def strip(scale):
    size = 16 * scale
    rows = []
    for y in range(size):
        row = [COLOURS[SATELLITE[y // scale][x // scale]] for x in range(size)]
        row += [COLOURS["."]] * (size * (CELLS - 1))
        rows.append(row)
    return rows


png(HERE / "panel_icons16.png", strip(1))
png(HERE / "panel_icons32.png", strip(2))
