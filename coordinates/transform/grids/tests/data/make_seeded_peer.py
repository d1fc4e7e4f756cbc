#!/usr/bin/env python3
"""Grid shifts of PROJ's cct (+proj=hgridshift) on seeded random points, per grid: 300 inside the
grid, 20 outside it and points on each of its edges, forward and inverse.

Grids: BETA2007.gsb and ntv2_0_downsampled.gsb beside this script, and the conus NADCON pair,
which PROJ reads as a one-grid NTv2 file written here from the pair's values (to a temporary file).
Writes seeded_<grid>_peer.txt: lines "lon lat forwardLon forwardLat inverseLon inverseLat" in
degrees (east and north positive); "*" marks a shift PROJ refuses. Run: make_seeded_peer.py
"""
import os
import random
import struct
import subprocess
import tempfile

here = os.path.dirname(os.path.abspath(__file__))


def key(k):
    return k.encode().ljust(8, b" ")


def conus_as_ntv2(path):
    las = open(os.path.join(here, "conus.las"), "rb").read()
    los = open(os.path.join(here, "conus.los"), "rb").read()
    cols, rows, _, west, dlon, south, dlat, _ = struct.unpack_from("<iiifffff", las, 64)
    north, east = south + (rows - 1) * dlat, west + (cols - 1) * dlon
    b = key("NUM_OREC") + struct.pack("<ii", 11, 0) + key("NUM_SREC") + struct.pack("<ii", 11, 0)
    b += key("NUM_FILE") + struct.pack("<ii", 1, 0) + key("GS_TYPE") + b"SECONDS " + key("VERSION") + b"NTv2.0  "
    b += key("SYSTEM_F") + b"NAD27   " + key("SYSTEM_T") + b"NAD83   "
    for k, v in (("MAJOR_F", 6378206.4), ("MINOR_F", 6356583.8), ("MAJOR_T", 6378137.0),
                 ("MINOR_T", 6356752.314140356)):
        b += key(k) + struct.pack("<d", v)
    b += key("SUB_NAME") + key("CONUS") + key("PARENT") + key("NONE") + key("CREATED") + key("") + key("UPDATED")
    b += key("")
    for k, v in (("S_LAT", south * 3600), ("N_LAT", north * 3600), ("E_LONG", -east * 3600),
                 ("W_LONG", -west * 3600), ("LAT_INC", dlat * 3600), ("LONG_INC", dlon * 3600)):
        b += key(k) + struct.pack("<d", v)
    b += key("GS_COUNT") + struct.pack("<ii", rows * cols, 0)
    for i in range(rows):
        for j in range(cols - 1, -1, -1):
            at = ((i + 1) * (cols + 1) + 1 + j) * 4
            b += las[at:at + 4] + los[at:at + 4] + bytes(8)
    open(path, "wb").write(b + key("END") + bytes(8))
    return west, east, south, north


def ntv2_extent(path):
    """West, east, south, north in degrees of the union of the top-level sub-grids."""
    b = open(path, "rb").read()
    count = struct.unpack_from("<i", b, 40)[0]
    at, boxes = 176, []
    for _ in range(count):
        parent = b[at + 24:at + 32]
        s, n, e, w = (struct.unpack_from("<d", b, at + 16 * k + 8)[0] / 3600 for k in range(4, 8))
        if parent.startswith(b"NONE"):
            boxes.append((-w, -e, s, n))
        at += 176 + 16 * struct.unpack_from("<i", b, at + 168)[0]
    return boxes


def cct(grid, rows, inverse):
    args = ["cct", "-d", "12"] + (["-I"] if inverse else []) + ["+proj=hgridshift", "+grids=" + grid]
    text = "".join("%r %r 0 0\n" % r for r in rows)
    out = subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout
    values = []
    for line in out.splitlines():
        # A point PROJ refuses comes back as a comment (with a second line of reason) or HUGE_VAL.
        if line.startswith("#"):
            values.append(None)
        elif line.strip() and not line.startswith(" ("):
            x, y = (float(v) for v in line.split()[:2])
            values.append(None if abs(x) > 1e30 or x != x else (x, y))
    assert len(values) == len(rows)
    return values


def points(boxes, seed):
    rng = random.Random(seed)
    west, east, south, north = boxes[0]
    inside = []
    while len(inside) < 300:
        box = rng.choice(boxes)
        inside.append((rng.uniform(box[0], box[1]), rng.uniform(box[2], box[3])))
    outside = [(rng.uniform(west - 5, west - 0.5), rng.uniform(south, north)) for _ in range(10)]
    outside += [(rng.uniform(west, east), rng.uniform(north + 0.5, north + 5)) for _ in range(10)]
    edges = []
    for t in (0.13, 0.5, 0.87):
        edges += [(west, south + t * (north - south)), (east, south + t * (north - south)),
                  (west + t * (east - west), south), (west + t * (east - west), north)]
    return inside + outside + edges


def write(name, grid, rows):
    forward, inverse = cct(grid, rows, False), cct(grid, rows, True)
    with open(os.path.join(here, "seeded_%s_peer.txt" % name), "w") as f:
        for p, a, b in zip(rows, forward, inverse):
            cells = ["%.12f %.12f" % v if v else "* *" for v in (a, b)]
            f.write("%r %r %s %s\n" % (p[0], p[1], cells[0], cells[1]))


for name in ("BETA2007", "ntv2_0_downsampled"):
    grid = os.path.join(here, name + ".gsb")
    write(name, grid, points(ntv2_extent(grid), name))
with tempfile.TemporaryDirectory() as folder:
    grid = os.path.join(folder, "conus_ntv2.gsb")
    west, east, south, north = conus_as_ntv2(grid)
    write("conus", grid, points([(west, east, south, north)], "conus"))
