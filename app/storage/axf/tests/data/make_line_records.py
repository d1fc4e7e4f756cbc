#!/usr/bin/env python3
"""Writes line_records.sql: line and area features whose geometry BLOBs are shape records cut from
shapefiles that shapelib's shpadd wrote (run from this folder; needs shapelib's tools)."""
import os
import struct
import subprocess
import tempfile

# (table, shape type for shpcreate, features as vertex lists)
FEATURES = [
    ("Roads", "arc", [[(0, 0), (10, 10), (20, 0)], [(100, 200), (150, 250)]]),
    ("Parcels", "polygon", [[(0, 0), (0, 10), (10, 10), (10, 0), (0, 0)]]),
]


def records(path):
    with open(path, "rb") as f:
        data = f.read()
    pos = 100
    while pos + 8 <= len(data):
        _, words = struct.unpack(">ii", data[pos:pos + 8])
        yield data[pos + 8:pos + 8 + 2 * words]
        pos += 8 + 2 * words


def main():
    out = ["-- Made by make_line_records.py from shpadd's records; do not edit."]
    with tempfile.TemporaryDirectory() as folder:
        for table, kind, features in FEATURES:
            base = os.path.join(folder, table.lower())
            subprocess.run(["shpcreate", base, kind], check=True)
            for vertices in features:
                subprocess.run(["shpadd", base] + [str(v) for p in vertices for v in p], check=True)
            geometry = "shape" if table == "Roads" else "geom"
            for objectid, record in enumerate(records(base + ".shp"), start=1):
                xmin, ymin, xmax, ymax = struct.unpack("<4d", record[4:36])
                out.append(
                    f"INSERT INTO {table}(objectid, axf_status, {geometry}, {geometry}_xmin, {geometry}_xmax, "
                    f"{geometry}_ymin, {geometry}_ymax) VALUES({objectid}, NULL, X'{record.hex().upper()}', "
                    f"{xmin!r}, {xmax!r}, {ymin!r}, {ymax!r});")
    with open("line_records.sql", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
