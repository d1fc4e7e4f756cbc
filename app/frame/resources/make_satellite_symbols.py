#!/usr/bin/env python3
"""Draws the sky plot's 24 satellite symbols: a round dot with a plus-shaped mark, 7 x 7 pixels for
normal screens and the same picture with every pixel doubled (14 x 14) for VGA screens, white being
the transparent colour. Run once; the PNG files are committed in satellites/ beside it."""
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent / "satellites"

ROWS = ["WWOOOWW", "WOFFFOW", "OFFMFFO", "OFMMMFO", "OFFMFFO", "WOFFFOW", "WWOOOWW"]

GREY = (128, 128, 128)
# (outline, fill, mark) of each image kind.
KINDS = {
    "gps_signal": (GREY, (255, 255, 0), (255, 0, 0)),
    "gps_nosignal": (GREY, (0, 128, 0), (255, 0, 0)),
    "glonass_signal": (GREY, (255, 0, 0), (255, 255, 0)),
    "glonass_nosignal": (GREY, (128, 0, 128), (255, 255, 0)),
    "sbas_signal": (GREY, (153, 255, 51), (255, 0, 204)),
    "sbas_nosignal": ((134, 134, 134), (0, 128, 0), (255, 0, 204)),
    "qzss_signal": (GREY, (255, 255, 153), (166, 202, 240)),
    "qzss_nosignal": ((134, 134, 134), (149, 146, 19), (166, 202, 240)),
    "unused": (GREY, (192, 192, 192), GREY),
}

# Bitmap ids: per group (used with first signal, used without, not used), normal and VGA.
IDS = {
    "gps": ((142, 143, 141), (348, 347, 346)),
    "glonass": ((139, 140, 138), (345, 344, 343)),
    "sbas": ((329, 324, 328), (342, 353, 352)),
    "qzss": ((326, 327, 325), (351, 350, 349)),
}


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    height, width = len(pixels), len(pixels[0])
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def image(kind, scale):
    outline, fill, mark = KINDS[kind]
    colour = {"W": (255, 255, 255), "O": outline, "F": fill, "M": mark}
    rows = [[colour[c] for c in row for _ in range(scale)] for row in ROWS]
    return [row for row in rows for _ in range(scale)]


HERE.mkdir(exist_ok=True)
for group, (normal, vga) in IDS.items():
    kinds = (f"{group}_signal", f"{group}_nosignal", "unused")
    for ids, scale in ((normal, 1), (vga, 2)):
        for bitmap_id, kind in zip(ids, kinds):
            png(HERE / f"sat{bitmap_id}.png", image(kind, scale))
