#!/usr/bin/env python3
"""Expected RD stereographic coordinates on the Bessel ellipsoid from PROJ's cct (+proj=sterea).

Writes rd_sterea_peer.txt: lines "lat lon x y" (degrees on Bessel 1841, metres).
"""
import subprocess

points = [(52.15616055555555, 5.3876388888888895), (53.2194, 6.5665), (51.4416, 5.4697), (50.85, 5.69),
          (52.37, 4.89), (53.5, 7.1), (51.25, 3.4), (52.15616055555555, 4.0), (50.8, 5.3876388888888895)]
sterea = ["+proj=sterea", "+lat_0=52.15616055555555", "+lon_0=5.3876388888888895", "+k=0.9999079",
          "+x_0=155000", "+y_0=463000", "+ellps=bessel"]
text = "".join("%.12f %.12f 0 0\n" % (lon, lat) for lat, lon in points)
out = subprocess.run(["cct", "-d", "6"] + sterea, input=text, capture_output=True, text=True, check=True).stdout
with open("rd_sterea_peer.txt", "w") as f:
    for (lat, lon), line in zip(points, out.strip().splitlines()):
        x, y = line.split()[:2]
        f.write("%.12f %.12f %s %s\n" % (lat, lon, x, y))
