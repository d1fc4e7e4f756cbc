#!/usr/bin/python3
"""Writes epsg_corpus.txt.gz: every EPSG projected system whose method the library computes, as
PROJ writes it, with PROJ's own projection of seeded points inside its area of use.

Run beside this script with python3-pyproj installed (it carries PROJ and its proj.db):
    /usr/bin/python3 make_epsg_corpus.py
The numbers of systems per family are printed; the test reads only the file written here.

File layout (UTF-8 text, gzip-compressed, one record per line; fields separated by one tab):
    # comment lines
    step <id> <points> <west> <south> <east> <north> <PROJ string of the projection step>
    <easting> <northing>                     (one line per point, metres, 0.1 mm)
    system <code> <family> <step id> <ESRI text> <WKT1_GDAL text>
The points of a step are Halton points (bases 2 and 3, indices 1 to <points>) over the bounding
box of the area of use: longitude west + h2 (east - west), latitude south + h3 (north - south),
east taken past 180 when the box crosses the antimeridian. The test rebuilds them with the same
arithmetic. The step is the projection alone: the system's PROJ string without its datum shift
and units, on the system's own ellipsoid, in metres and Greenwich longitudes, in the system's own
axis directions. Systems with the
same step and area share their points. No projection step needs a grid file; the datums of the
systems are left out of the comparison.
"""
import collections
import gzip
import os
import re
import warnings

import pyproj
from pyproj.database import query_crs_info
from pyproj.enums import PJType, WktVersion

HERE = os.path.dirname(os.path.abspath(__file__))
POINTS = 200

# EPSG method name -> family label of the library.
FAMILIES = {
    "Transverse Mercator": "transverse_mercator",
    "Lambert Conic Conformal (1SP)": "lambert_1sp",
    "Lambert Conic Conformal (2SP)": "lambert_2sp",
    "Lambert Conic Conformal (2SP Belgium)": "lambert_belgium",
    "Oblique Stereographic": "oblique_stereographic",
    "Polar Stereographic (variant A)": "polar_stereographic_a",
    "Polar Stereographic (variant B)": "polar_stereographic_b",
    "Hotine Oblique Mercator (variant A)": "hotine_a",
    "Hotine Oblique Mercator (variant B)": "hotine_b",
    "Cassini-Soldner": "cassini",
    "Krovak": "krovak",
    "Krovak (North Orientated)": "krovak_north",
}

# Parts of a PROJ string that belong to the datum or the units, not to the projection. The axis
# directions stay: Krovak's southing and westing are the system's own.
DROPPED = re.compile(r"^\+(towgs84|nadgrids|geoidgrids|datum|ellps|a|b|rf|f|R|units|to_meter|vunits|no_defs|"
                     r"type|wktext)(=|$)")


def halton(index, base):
    f, r = 1.0, 0.0
    while index > 0:
        f /= base
        r += f * (index % base)
        index //= base
    return r


def projection_step(crs):
    ellipsoid = crs.ellipsoid
    parts = [p for p in crs.to_proj4().split() if not DROPPED.match(p)]
    rf = ellipsoid.inverse_flattening
    if rf == 0 or rf == float("inf"):
        parts.append("+R=%r" % ellipsoid.semi_major_metre)
    else:
        parts.append("+a=%r +rf=%r" % (ellipsoid.semi_major_metre, rf))
    return " ".join(parts)


def single_line(text):
    return " ".join(text.split()) if text else ""


def main():
    # The PROJ strings are made only for the projection step, whose parameters they keep.
    warnings.filterwarnings("ignore", message="You will likely lose important projection information")
    infos = query_crs_info(auth_name="EPSG", pj_types=PJType.PROJECTED_CRS)
    counts = collections.Counter()
    refused = collections.Counter()
    steps = {}
    step_lines = []
    system_lines = []
    for info in sorted(infos, key=lambda i: int(i.code)):
        crs = pyproj.CRS.from_epsg(int(info.code))
        operation = crs.coordinate_operation
        family = FAMILIES.get(operation.method_name if operation else None)
        if family is None or info.area_of_use is None or info.deprecated:
            continue
        esri = single_line(crs.to_wkt(WktVersion.WKT1_ESRI))
        gdal = single_line(crs.to_wkt(WktVersion.WKT1_GDAL))
        if not esri or not gdal:
            refused[family] += 1
            continue
        area = info.area_of_use
        west, south, east, north = area.west, area.south, area.east, area.north
        if east < west:
            east += 360.0
        step = projection_step(crs)
        key = (step, west, south, east, north)
        if key not in steps:
            projection = pyproj.Proj(step)
            lines = []
            for i in range(1, POINTS + 1):
                lon = west + halton(i, 2) * (east - west)
                lat = south + halton(i, 3) * (north - south)
                x, y = projection(lon if lon <= 180.0 else lon - 360.0, lat)
                lines.append("%.4f %.4f" % (x, y))
            steps[key] = len(steps)
            step_lines.append("step\t%d\t%d\t%r\t%r\t%r\t%r\t%s" % (steps[key], POINTS, west, south, east, north, step))
            step_lines.extend(lines)
        counts[family] += 1
        system_lines.append("system\t%s\t%s\t%d\t%s\t%s" % (info.code, family, steps[key], esri, gdal))

    path = os.path.join(HERE, "epsg_corpus.txt.gz")
    with gzip.GzipFile(path, "wb", mtime=0) as out:
        header = ["# Generated by make_epsg_corpus.py with PROJ %s (pyproj %s); do not edit." %
                  (pyproj.proj_version_str, pyproj.__version__)]
        header += ["# %s %d" % (family, counts[family]) for family in sorted(counts)]
        out.write(("\n".join(header + step_lines + system_lines) + "\n").encode("utf-8"))
    for family in sorted(counts):
        print("%-24s %5d" % (family, counts[family]))
    print("%-24s %5d" % ("all", sum(counts.values())))
    print("distinct steps %d, points each %d" % (len(steps), POINTS))
    if refused:
        print("without an ESRI or GDAL text:", dict(refused))


if __name__ == "__main__":
    main()
