#!/usr/bin/env python3
"""Expected GR3DF97A shifts from PROJ's cct on the published GeoTIFF grid.

Writes gr3df97a_peer.txt: one line per point, "X Y Z wgs84ToLocalX Y Z localToWgs84X Y Z" (metres),
where X Y Z are GRS 1980 geocentric coordinates. WGS84ToLocal subtracts the translations
interpolated at the point itself; LocalToWGS84 interpolates them at the point moved by
(-168, -60, +320) and adds them. Run: make_gr3df97a_peer.py /path/to/fr_ign_gr3df97a.tif
"""
import subprocess
import sys

grid = sys.argv[1]
points = [(2.35, 48.85, 100.0), (-4.48, 48.39, 50.0), (7.26, 43.70, 10.0), (5.37, 43.30, 0.0),
          (-1.55, 43.48, 20.0), (3.06, 50.63, 30.0), (9.45, 42.70, 500.0), (0.00, 46.00, 0.0),
          (6.1234, 47.2345, 300.0)]


def cct(args, rows):
    text = "".join(" ".join("%.6f" % v for v in r) + "\n" for r in rows)
    out = subprocess.run(["cct", "-d", "6"] + args, input=text, capture_output=True, text=True, check=True).stdout
    return [[float(v) for v in line.split()[:3]] for line in out.strip().splitlines()]


cart = cct(["+proj=cart", "+ellps=GRS80"], points)
shift = ["+proj=xyzgridshift", "+grids=" + grid, "+grid_ref=input_crs", "+ellps=GRS80"]
back = cct(shift + ["+multiplier=-1"], cart)
moved = [[x - 168.0, y - 60.0, z + 320.0] for x, y, z in cart]
movedShifted = cct(shift, moved)
with open("gr3df97a_peer.txt", "w") as f:
    for p, b, m, ms in zip(cart, back, moved, movedShifted):
        forward = [p[k] + (ms[k] - m[k]) for k in range(3)]
        f.write(" ".join("%.6f" % v for v in p + b + forward) + "\n")
