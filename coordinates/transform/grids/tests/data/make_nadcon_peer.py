#!/usr/bin/env python3
"""Expected NADCON (NAD 27 to NAD 83) shifts over the conus area from PROJ's cct on PROJ's own
"conus" grid (PROJ source package, data/tests/conus), forward and inverse.

Writes conus_peer.txt: lines "lat lon forwardLat forwardLon inverseLat inverseLon" in degrees,
longitudes east positive. Run: make_nadcon_peer.py /path/to/conus
"""
import subprocess
import sys

grid = sys.argv[1]
points = [(40.0, -100.0), (39.0, -77.0), (37.3, -120.4), (30.1, -90.2), (44.2, -70.3), (47.61, -122.33),
          (25.77, -80.19), (33.12345, -111.98765)]


def cct(rows, inverse):
    args = ["cct", "-d", "12"] + (["-I"] if inverse else []) + ["+proj=hgridshift", "+grids=" + grid]
    text = "".join("%.12f %.12f 0 0\n" % (lon, lat) for lat, lon in rows)
    out = subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout
    return [(float(line.split()[1]), float(line.split()[0])) for line in out.strip().splitlines()]


forward = cct(points, False)
inverse = cct(points, True)
with open("conus_peer.txt", "w") as f:
    for p, a, b in zip(points, forward, inverse):
        f.write("%.12f %.12f %.12f %.12f %.12f %.12f\n" % (p + a + b))
