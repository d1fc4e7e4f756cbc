#!/usr/bin/python3
"""Makes the benchmark's pair: 50,000 points and 50,000 three-point lines with a text, an integer
and a float value each, written by GDAL (ogr2ogr) from a CSV of WKT. Not committed (about 7 MB).
Usage: make_bench_pair.py <folder>"""
import os
import subprocess
import sys

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
csv = os.path.join(folder, "bench.csv")
with open(csv, "w") as out:
    out.write("WKT,Name,Count,Height\n")
    for i in range(50000):
        x, y = 155000 + (i % 500) * 3.25, 463000 + (i // 500) * 2.5
        out.write('"POINT (%r %r)",point %d,%d,%r\n' % (x, y, i, i, i * 0.125))
    for i in range(50000):
        x, y = 155000 + (i % 500) * 3.25, 463000 + (i // 500) * 2.5
        out.write('"LINESTRING (%r %r,%r %r,%r %r)",line %d,%d,%r\n' % (x, y, x + 1.5, y + 0.75, x + 3, y, i, i, i * 0.5))
mif = os.path.join(folder, "bench.mif")
for name in ("bench.mif", "bench.mid"):
    if os.path.exists(os.path.join(folder, name)):
        os.remove(os.path.join(folder, name))
subprocess.check_call(["ogr2ogr", "-f", "MapInfo File", "-dsco", "FORMAT=MIF", "-a_srs", "EPSG:28992",
                       "-oo", "AUTODETECT_TYPE=YES", "-oo", "GEOM_POSSIBLE_NAMES=WKT", "-oo", "KEEP_GEOM_COLUMNS=NO",
                       "-nlt", "GEOMETRY", "-nln", "bench", mif, csv])
os.remove(csv)
