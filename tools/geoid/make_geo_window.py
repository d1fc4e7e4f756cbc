#!/usr/bin/env python3
"""Cuts a window out of a GTX geoid grid (such as Debian proj-data's /usr/share/proj/egm96_15.gtx)
and writes it as a ".geo" geoid grid of the transformation library.

  make_geo_window.py <in.gtx> <out.geo> <south> <north> <west> <east> [order]

Bounds are in degrees and are snapped to the GTX nodes; order is the interpolation byte of the
header (1 bilinear, 2 cubic spline, other quadratic; default 1). A GTX grid that goes round the
world (its last column one step short of its first + 360) wraps: a window may reach east past its
last column, up to 180 degrees and beyond, taking the columns from the west again, so a world
window from -180 to 180 repeats the first column at 180 and every longitude has a height. An
eastern bound beyond 180 degrees is written less 360 (the grid reader takes such a window as
crossing 180 degrees). The ".geo" layout: little-endian;
byte 0 = 1, byte 1 = 103, 77 unused bytes; latMin, latMax (radians, double), rows (u16); lonMin,
lonMax (radians, double), columns (u16); order (byte), one unused byte, height reference (u16, 0:
heights refer to WGS 84); then rows x columns int32 heights in millimetres, rows from north to
south, each row west to east; one padding byte ends the file (4 (rows columns + 30) bytes).
"""
import math
import struct
import sys


def read_gtx(path):
    with open(path, "rb") as f:
        data = f.read()
    lat0, lon0, dlat, dlon = struct.unpack(">4d", data[:32])
    rows, columns = struct.unpack(">2i", data[32:40])
    heights = struct.unpack(">%df" % (rows * columns), data[40:40 + 4 * rows * columns])
    return lat0, lon0, dlat, dlon, rows, columns, heights


def main(argv):
    if len(argv) not in (7, 8):
        sys.exit(__doc__)
    source, target = argv[1], argv[2]
    south, north, west, east = (float(v) for v in argv[3:7])
    order = int(argv[7]) if len(argv) == 8 else 1
    lat0, lon0, dlat, dlon, rows, columns, heights = read_gtx(source)
    round_world = abs(columns * dlon - 360.0) < 1e-9
    if round_world and east < west:
        east += 360.0
    r0, r1 = round((south - lat0) / dlat), round((north - lat0) / dlat)
    c0, c1 = round((west - lon0) / dlon), round((east - lon0) / dlon)
    last_column = c0 + columns if round_world else columns - 1
    if not (0 <= r0 < r1 < rows and 0 <= c0 < c1 <= last_column):
        sys.exit("window outside the grid")
    east_bound = lon0 + c1 * dlon
    if east_bound > 180.0 + 1e-9:
        east_bound -= 360.0
    out_rows, out_columns = r1 - r0 + 1, c1 - c0 + 1
    header = bytearray(119)
    header[0], header[1] = 1, 103
    rad = math.pi / 180.0
    struct.pack_into("<ddH", header, 79, (lat0 + r0 * dlat) * rad, (lat0 + r1 * dlat) * rad, out_rows)
    struct.pack_into("<ddH", header, 97, (lon0 + c0 * dlon) * rad, east_bound * rad, out_columns)
    struct.pack_into("<BBH", header, 115, order, 0, 0)
    body = bytearray()
    for r in range(r1, r0 - 1, -1):  # north to south
        for c in range(c0, c1 + 1):
            body += struct.pack("<i", int(round(heights[r * columns + c % columns] * 1000.0)))
    with open(target, "wb") as f:
        f.write(bytes(header) + bytes(body) + b"\0")


if __name__ == "__main__":
    main(sys.argv)
