#!/usr/bin/env python3
"""Expected NTv2 shifts from PROJ's cct (+proj=hgridshift), forward and inverse.

Writes <grid>_peer.txt for each grid file beside this script: lines
"lon lat forwardLon forwardLat inverseLon inverseLat" in degrees (east and north positive).
"""
import os
import subprocess

here = os.path.dirname(os.path.abspath(__file__))
points = {
    "ntv2_0_downsampled.gsb": [(-75.0, 45.0), (-82.5, 42.2), (-82.2, 42.35), (-100.0, 52.0), (-112.8, 49.4),
                               (-115.54, 51.17), (-100.0, 65.0), (-90.0, 80.0), (-63.6, 44.65)],
    "BETA2007.gsb": [(10.0, 50.0), (7.0, 52.0), (13.0, 48.5), (8.5, 54.0), (6.0, 47.5)],
}


def cct(grid, rows, inverse):
    args = ["cct", "-d", "12"] + (["-I"] if inverse else []) + ["+proj=hgridshift", "+grids=" + grid]
    text = "".join("%.12f %.12f 0 0\n" % r for r in rows)
    out = subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout
    return [tuple(float(v) for v in line.split()[:2]) for line in out.strip().splitlines()]


for name, rows in points.items():
    grid = os.path.join(here, name)
    forward = cct(grid, rows, False)
    inverse = cct(grid, rows, True)
    with open(os.path.join(here, name.replace(".gsb", "_peer.txt")), "w") as f:
        for p, a, b in zip(rows, forward, inverse):
            f.write("%.12f %.12f %.12f %.12f %.12f %.12f\n" % (p + a + b))
