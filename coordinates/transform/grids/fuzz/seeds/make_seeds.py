#!/usr/bin/env python3
"""Writes the seed corpora of the grid readers' fuzz targets: one small sound file of each format
(and a few near misses) in seeds/<target>/. Run from any folder; the seeds land beside this script."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(here, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def key(k):
    return k.encode().ljust(8, b" ")


def ntv2(grids):
    b = key("NUM_OREC") + struct.pack("<ii", 11, 0) + key("NUM_SREC") + struct.pack("<ii", 11, 0)
    b += key("NUM_FILE") + struct.pack("<ii", len(grids), 0) + key("GS_TYPE") + b"SECONDS "
    b += key("VERSION") + b"NTv2.0  " + key("SYSTEM_F") + b"SOURCE  " + key("SYSTEM_T") + b"TARGET  "
    b += key("MAJOR_F") + struct.pack("<d", 6378206.4) + key("MINOR_F") + struct.pack("<d", 6356583.8)
    b += key("MAJOR_T") + struct.pack("<d", 6378137.0) + key("MINOR_T") + struct.pack("<d", 6356752.314140356)
    for name, parent, s, n, e, w, dlat, dlon in grids:
        rows, cols = int((n - s) / dlat + 1.5), int((w - e) / dlon + 1.5)
        b += key("SUB_NAME") + key(name) + key("PARENT") + key(parent) + key("CREATED") + key("") + key("UPDATED")
        b += key("")
        for k, v in (("S_LAT", s), ("N_LAT", n), ("E_LONG", e), ("W_LONG", w), ("LAT_INC", dlat), ("LONG_INC", dlon)):
            b += key(k) + struct.pack("<d", v)
        b += key("GS_COUNT") + struct.pack("<ii", rows * cols, 0)
        for i in range(rows):
            for j in range(cols):
                b += struct.pack("<ffff", 0.1 * i + 0.01 * j, -0.2 * j + 0.03 * i, 0, 0)
    return b + b"END     " + bytes(8)


tree = [("PARENT", "NONE", 0, 10800, 0, 10800, 3600, 3600), ("CHILD", "PARENT", 3600, 7200, 3600, 7200, 1800, 1800)]
put("ntv2", "tree.gsb", ntv2(tree))
put("ntv2", "one.gsb", ntv2([("ONE", "NONE", 147600, 187200, -36000, 19800, 7200, 7200)]))


def nadcon(cols, rows, west, dx, south, dy, program=b"NADGRD  "):
    record = (cols + 1) * 4
    header = b"seed grid".ljust(56, b" ") + program + struct.pack("<iiifffff", cols, rows, 1, west, dx, south, dy, 0)
    b = header.ljust(record, b"\0")
    for r in range(rows):
        b += struct.pack("<i", 0) + b"".join(struct.pack("<f", 0.5 * r + 0.125 * c) for c in range(cols))
    return b


put("nadcon", "small.las", nadcon(24, 4, -100.0, 1.0, 30.0, 1.0))
put("nadcon", "negative.las", nadcon(24, 4, -100.0, -1.0, 30.0, 1.0))

# RD correction grid: 343 rows of 310 floats after 56 header bytes; mostly zeros.
rd = bytearray(56 + 343 * 310 * 4)
for k in range(0, 343 * 310, 97):
    struct.pack_into("<f", rd, 56 + 4 * k, 0.001 * (k % 13))
put("rd_grid", "x2c.grd", bytes(rd))

# GR3DF97A: 119-byte header (1, 100, bounds in radians, counts), 12-byte nodes, one byte more.
deg = 3.141592653589793 / 180.0
header = bytearray(119)
header[0], header[1] = 1, 100
struct.pack_into("<ddH", header, 79, 41.0 * deg, 42.0 * deg, 3)
struct.pack_into("<ddH", header, 97, 2.0 * deg, 3.0 * deg, 4)
nodes = b"".join(struct.pack("<iii", -168000 + i, -60000 - i, 320000 + 2 * i) for i in range(12))
put("gr3df97a", "small.bin", bytes(header) + nodes + b"\0")

# Geoid: 119-byte header (1, 103, bounds in radians, counts, order, reference), int32 mm nodes.
rows, cols = 12, 13
header = bytearray(119)
header[0], header[1] = 1, 103
struct.pack_into("<ddH", header, 79, 40.0 * deg, 41.1 * deg, rows)
struct.pack_into("<ddHBBH", header, 97, -1.0 * deg, 0.2 * deg, cols, 1, 0, 2)
heights = b"".join(struct.pack("<i", -1 if (r, c) == (5, 6) else 40000 + 37 * r - 11 * c * c)
                   for r in range(rows) for c in range(cols))
put("geoid", "small.geo", bytes(header) + heights + b"\0")

# GGRS87: five header lines, then one line of values a row from the south.
text = "4\n5\n2000\n4200000\n400000\n" + "".join(
    " ".join("%.2f" % (0.01 * (r * 5 + c) - 0.07) for c in range(5)) + "\n" for r in range(4))
put("ggrs87", "small.grd", text.encode())

# Romanian: x min, x max, y min, y max, dx, dy, then two doubles a node for a shift grid.
xs, ys = 6, 5
b = struct.pack("<dddddd", 100000.0, 100000.0 + 1000.0 * (xs - 1), 200000.0, 200000.0 + 1000.0 * (ys - 1), 1000.0, 1000.0)
b += b"".join(struct.pack("<dd", 0.1 * i, -0.05 * i) for i in range(xs * ys))
put("rou_grid", "shift.grd", b)

# Window reader: rows, columns and data offset, then nodes.
put("grid_window", "small.bin", struct.pack("<iii", 5, 7, 12) + bytes(range(256)) * 2)

# Velocity grids: the target repeats its input to the file's size, so one node (north, east, up in
# mm/yr) fills every grid; the large one tries the interpolation's range.
put("velocity_grid", "ten_one_zero", struct.pack("<3d", 10.0, 1.0, 0.0))
put("velocity_grid", "large", struct.pack("<3d", 1e300, -1e300, 1e-300))
