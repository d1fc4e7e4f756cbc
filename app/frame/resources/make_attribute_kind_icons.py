#!/usr/bin/env python3
"""Draws the attribute-kind strips of the field list: eight cells of 16 and of 32 pixels on magenta
(transparent), in icon order Menu, Text, Numeric, Date, Time, Image, Yes/No, Voice. Each picture is
drawn on an 8 x 8 grid of our own and scaled. Run once; the PNG files are committed beside it."""
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
MAGENTA = (255, 0, 255)
INK = {"k": (0, 0, 0), "b": (0, 0, 200), "g": (0, 128, 0), "r": (200, 0, 0), "y": (230, 180, 0), "w": (255, 255, 255)}

# One picture a cell, 8 rows of 8; "." is transparent.
CELLS = [
    ["kkkkkkk.", "kwwwwwk.", "kbbbbbk.", "kwwwwwk.", "kbbbbbk.", "kwwwwwk.", "kbbbbbk.", "kkkkkkk."],  # menu: a list
    ["........", "kkkkkkk.", "k..k..k.", "...k....", "...k....", "...k....", "..kkk...", "........"],  # text: a T
    ["........", ".b...b..", "bbbbbbb.", ".b...b..", ".b...b..", "bbbbbbb.", ".b...b..", "........"],  # numeric: #
    ["rrrrrrr.", "kkkkkkk.", "kwwwwwk.", "kwkwkwk.", "kwwwwwk.", "kwkwkwk.", "kkkkkkk.", "........"],  # date: a page
    ["..kkk...", ".kwwwk..", "kwwkwwk.", "kwwkkwk.", "kwwwwwk.", ".kwwwk..", "..kkk...", "........"],  # time: a clock
    ["........", ".kk.....", "kkkkkkk.", "kwwkwwk.", "kwkykwk.", "kwwkwwk.", "kkkkkkk.", "........"],  # image: a camera
    ["........", "......g.", ".....gg.", "g...gg..", "gg.gg...", ".ggg....", "..g.....", "........"],  # yes/no: a tick
    ["...k....", "..kk....", "kkkk..k.", "kwkk.k..", "kwkk..k.", "kkkk.k..", "..kk....", "...k...."],  # voice: a speaker
]


def png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    path.write_bytes(data + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def strip(cell):
    scale = cell // 8
    rows = []
    for y in range(cell):
        row = []
        for picture in CELLS:
            for x in range(cell):
                mark = picture[y // scale][x // scale]
                row.append(MAGENTA if mark == "." else INK[mark])
        rows.append(row)
    return rows


for size in (16, 32):
    png(HERE / f"attribute_kinds{size}.png", 8 * size, size, strip(size))
