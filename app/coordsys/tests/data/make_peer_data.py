#!/usr/bin/python3
"""Writes what PROJ gives for the coordinate systems the program delivers, for the tests:

    /usr/bin/python3 app/coordsys/tests/data/make_peer_data.py

predefined_peer.csv: for each line of data/program/Predefined.csl (tools/coordsys), three WGS 84
points inside the system's area of use and PROJ's grid coordinates for them, reached through the
same seven parameters as the line and the EPSG definition of the projection.

template_peer.csv: for each projection template with an EPSG twin, the same for three points of
the twin's area of use, through the template's own ellipsoid and seven parameters (written out
below as the templates hold them) and the twin's EPSG projection.

Rows: key;longitude;latitude;x;y (degrees, metres); the key is the line's index in the list (then
its name, Windows-1252) or the template's class. Needs python3-pyproj.
"""

import os
import sys
import warnings

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "..", "..", "..", "tools", "coordsys"))
import predefined_systems as ps  # noqa: E402

# The library reaches a datum named NAD83 from WGS 84 through its fixed NAD83 (HARN) parameters
# (and an HPGN grid where one covers the point; none covers Alaska), not through its TOWGS84.
NAD83_HARN = (-0.9991, 1.9048, 0.519, 0.02625, 0.005641, 0.011344, -0.00028)

# class -> (EPSG twin, (semi-major axis, inverse flattening), TOWGS84) as the template holds them
TEMPLATE_TWINS = {
    "Cassini_Soldner": (28193, (6378300.789, 293.46601), (-230, -71, 273, 0, 0, 0, 0)),
    "Oblique_Mercator_83": (26931, (6378137, 298.257222101), NAD83_HARN),
    "Lambert_Conformal_Conic_1SP": (2192, (6378388, 297), (-87, -98, -121, 0, 0, 0, 0)),
    "Lambert_Conformal_Conic_2SP": (31370, (6378388, 297),
                                    (-99.059, 53.322, -112.486, 0.419, -0.83, 1.885, -1.00000000002876)),
    "Oblique_Stereographic": (2953, (6378137, 298.257222101), (0, 0, 0, 0, 0, 0, 0)),
    "Stereographic": (32661, (6378137, 298.257223563), (0, 0, 0, 0, 0, 0, 0)),
    "Transverse_Mercator": (20248, (6378160, 298.25),
                            (-129.193, -41.212, 130.73, 0.246, 0.374, 0.329, -2.955)),
    "Oblique_Mercator": (23700, (6378160, 298.2471674), (56, -75.77, -15.31, -0.37, -0.2, -0.21, 1.01)),
}


def rows(key, code, shift, ellipsoid=None):
    points = ps.peer_points(code)
    grid = ps.peer_grid(code, shift, points, ellipsoid)
    return ["%s;%.6f;%.6f;%.4f;%.4f\n" % (key, lon, lat, x, y) for (lon, lat), (x, y) in zip(points, grid)]


def write(name, lines):
    path = os.path.join(here, name)
    with open(path, "wb") as f:
        f.write("".join(lines).encode("cp1252"))
    print("%d rows in %s" % (len(lines), path))


def main():
    warnings.simplefilter("ignore")
    lines = []
    for index, (name, code) in enumerate(ps.SYSTEMS):
        shift, _ = ps.seven_parameters(ps.CRS.from_epsg(code).geodetic_crs)
        lines += rows("%d %s" % (index, name), code, shift)
    write("predefined_peer.csv", lines)
    lines = []
    for projection, (code, ellipsoid, shift) in TEMPLATE_TWINS.items():
        lines += rows(projection, code, shift, ellipsoid)
    write("template_peer.csv", lines)


if __name__ == "__main__":
    main()
