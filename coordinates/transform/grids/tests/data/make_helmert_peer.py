#!/usr/bin/env python3
"""Expected seven-parameter shifts of the DHDN datum (the TOWGS84 of its WKT, position vector
rotations) from PROJ's cct, Bessel geodetic to WGS 84 geocentric through +proj=helmert.

Writes helmert_peer.txt beside this script: lines "lon lat h X Y Z" (degrees, metres). Run:
make_helmert_peer.py
"""
import os
import subprocess

here = os.path.dirname(os.path.abspath(__file__))
points = [(10.0, 40.0, 0.0), (3.0, 45.5, 120.0), (18.0, 57.0, -30.0)]
pipeline = ["+proj=pipeline", "+step", "+proj=cart", "+ellps=bessel", "+step", "+proj=helmert", "+x=598.1", "+y=73.7",
            "+z=418.2", "+rx=0.202", "+ry=0.045", "+rz=-2.455", "+s=6.7", "+convention=position_vector"]
text = "".join("%r %r %r 0\n" % p for p in points)
out = subprocess.run(["cct", "-d", "6"] + pipeline, input=text, capture_output=True, text=True, check=True).stdout
with open(os.path.join(here, "helmert_peer.txt"), "w") as f:
    for p, line in zip(points, out.strip().splitlines()):
        f.write("%r %r %r %s %s %s\n" % (p + tuple(line.split()[:3])))
