#!/usr/bin/env python3
"""Writes peer_projections.txt, the PROJ outputs the projection tests compare with.

Run beside this script with PROJ (proj-bin) installed:  python3 make_peer_data.py
Each case projects a grid of points on the system's own ellipsoid with cs2cs (the projection
alone, no datum shift) and inverts the projected points again. The case keys name the fixtures of
projection_peer_test.cpp, which holds the systems in the system's own WKT dialect.
"""
import math
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


def frange(start, stop, count):
    step = (stop - start) / (count - 1)
    return [round(start + i * step, 6) for i in range(count)]


def rectifying_minutes_seconds(lat0):
    """The T3 (whole minutes) and T4 (seconds) of a NAD27 transverse Mercator zone: the origin's
    latitude less the classical rectifying correction, so that the origin gets northing 0."""
    phi = math.radians(lat0)
    c2 = math.cos(phi) ** 2
    correction = (1052.893882 - (4.483344 - 0.02352 * c2) * c2) * math.cos(phi) * math.sin(phi)
    seconds = lat0 * 3600.0 - correction
    minutes = math.floor(seconds / 60.0)
    return minutes, seconds - 60.0 * minutes


def cubic_coefficient(lat, k0):
    """T6 of a NAD27 transverse Mercator zone: the part of the cubic easting term beyond the
    formula's own 4.0831 (P 1e-5)^3, x^3 / (6 R^2) with R the mean radius at the zone's middle
    latitude, in the feet and scale of the easting formula."""
    a, e2 = 6378206.4, 0.006768658
    w = 1.0 - e2 * math.sin(math.radians(lat)) ** 2
    r2 = a * (1.0 - e2) / w ** 1.5 * a / math.sqrt(w)
    return 1e15 / (6.0 * r2 * 3.28083333 ** 2 * k0 ** 2)


T3, T4 = rectifying_minutes_seconds(31.0)
T6 = cubic_coefficient(34.0, 0.9999)

# key, geographic side (ellipsoid part of the PROJ string), projection definition, lons, lats
CASES = [
    ("lcc1sp_jamaica", "+ellps=clrk66",
     "+proj=lcc +lat_1=18 +lat_0=18 +lon_0=-77 +k_0=1 +x_0=250000 +y_0=150000 +ellps=clrk66",
     frange(-78.5, -76.0, 6), frange(17.5, 18.6, 5)),
    ("lcc2sp_texas", "+ellps=clrk66",
     "+proj=lcc +lat_0=27.8333333333333 +lon_0=-99 +lat_1=28.3833333333333 +lat_2=30.2833333333333 "
     "+x_0=609601.219202438 +y_0=0 +ellps=clrk66",
     frange(-101.0, -95.0, 7), frange(27.5, 30.5, 6)),
    # PROJ 9.1.1 places the Belgian grid 745 m off; its plain lcc with the grid angle folded into the
    # meridian (4.367486673082) reproduces the published example, and is the reference here.
    ("belgian72", "+ellps=intl",
     "+proj=lcc +lat_0=90 +lon_0=4.367486673082 +lat_1=49.8333333333333 +lat_2=51.1666666666667 "
     "+x_0=150000.01256 +y_0=5400088.4378 +ellps=intl",
     frange(2.5, 6.5, 5), frange(49.5, 51.5, 5)),
    ("hotine_b_borneo", "+ellps=evrstSS",
     "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.3158204722222 +gamma=53.1301023611111 +k=0.99984 "
     "+x_0=590476.87 +y_0=442857.65 +ellps=evrstSS",
     frange(110.0, 118.0, 5), frange(1.0, 6.5, 5)),
    ("hotine_a_michigan", "+ellps=GRS80",
     "+proj=omerc +no_uoff +lat_0=45.3091666666667 +lonc=-86 +alpha=337.25556 +gamma=337.25556 "
     "+k=0.9996 +x_0=2546731.496 +y_0=-4354009.816 +ellps=GRS80",
     frange(-90.0, -82.5, 6), frange(41.8, 47.4, 5)),
    ("om83_alaska1", "+ellps=GRS80",
     "+proj=omerc +no_uoff +lat_0=57 +lonc=-133.666666666667 +alpha=323.130102361111 "
     "+gamma=323.130102361111 +k=0.9999 +x_0=5000000 +y_0=-5000000 +ellps=GRS80",
     frange(-141.0, -130.0, 5), frange(54.5, 60.0, 4)),
    ("sterea_rd", "+ellps=bessel",
     "+proj=sterea +lat_0=52.1561605555556 +lon_0=5.38763888888889 +k=0.9999079 +x_0=155000 "
     "+y_0=463000 +ellps=bessel",
     frange(3.4, 7.2, 5), frange(50.7, 53.6, 5)),
    ("stere_ups_north", "+ellps=WGS84",
     "+proj=stere +lat_0=90 +lon_0=0 +k=0.994 +x_0=2000000 +y_0=2000000 +ellps=WGS84",
     frange(-180.0, 135.0, 8), frange(60.0, 89.0, 5)),
    ("stere_ups_south", "+ellps=WGS84",
     "+proj=stere +lat_0=-90 +lon_0=0 +k=0.994 +x_0=2000000 +y_0=2000000 +ellps=WGS84",
     frange(-180.0, 135.0, 8), frange(-89.0, -60.0, 5)),
    ("stere_oblique", "+ellps=WGS84",
     "+proj=stere +lat_0=45 +lon_0=10 +k=0.9999 +x_0=500000 +y_0=300000 +ellps=WGS84",
     frange(0.0, 20.0, 5), frange(38.0, 52.0, 5)),
    ("cassini_trinidad", "+a=6378293.64520876 +b=6356617.98767984",
     "+proj=cass +lat_0=10.4416666666667 +lon_0=-61.3333333333333 +x_0=86501.46392052 +y_0=65379.0134283 "
     "+a=6378293.64520876 +b=6356617.98767984",
     frange(-62.0, -60.5, 4), frange(10.0, 11.0, 4)),
    ("krovak_sjtsk", "+ellps=bessel",
     "+proj=krovak +axis=swu +lat_0=49.5 +lon_0=24.8333333333333 +alpha=30.2881397527778 +k=0.9999 "
     "+x_0=0 +y_0=0 +ellps=bessel",
     frange(12.0, 22.5, 6), frange(47.8, 51.0, 5)),
    ("eov_hd72", "+ellps=GRS67",
     "+proj=somerc +lat_0=47.1443937222222 +lon_0=19.0485717777778 +k_0=0.99993 +x_0=650000 "
     "+y_0=200000 +ellps=GRS67",
     frange(16.2, 22.8, 6), frange(45.8, 48.5, 5)),
    # Within 0.7 degrees of the meridian: further out the classical formulas, which drop the
    # fourth-order northing term, part from the exact projection by centimetres (7 cm at 1.35 deg).
    ("tm27_arizona_east", "+ellps=clrk66", "+init=nad27:201", frange(-110.85, -109.48, 5), frange(31.0, 37.0, 5)),
    ("tm27_alaska2", "+ellps=clrk66", "+init=nad27:5002", frange(-144.0, -140.0, 5), frange(54.5, 70.0, 5)),
    ("lcc27_alaska10", "+ellps=clrk66", "+init=nad27:5010", frange(-180.0, -168.0, 5), frange(51.0, 54.0, 4)),
    # The zone's classical constants put the false origin at 5,000,000 / -5,000,000 metres, as the
    # NAD83 definition of the zone has it; the official NAD27 zone uses feet there.
    ("om27_alaska1", "+ellps=clrk66",
     "+proj=omerc +no_uoff +lat_0=57 +lonc=-133.666666666667 +alpha=-36.8698976458441 "
     "+gamma=-36.8698976458441 +k=0.9999 +x_0=5000000 +y_0=-5000000 +ellps=clrk66",
     frange(-141.0, -130.0, 5), frange(54.5, 60.0, 4)),
]


def run(args, lines):
    out = subprocess.run(args, input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    return [l.split()[:2] for l in out.stdout.strip().splitlines()]


def main():
    rows = ["# Generated by make_peer_data.py with PROJ's cs2cs; do not edit.",
            "# T3 %d T4 %.6f T6 %.6f (tm27_arizona_east)" % (T3, T4, T6),
            "# case <key>; fwd lon lat -> first second; inv first second -> lon lat"]
    for key, ellipsoid, definition, lons, lats in CASES:
        points = ["%s %s" % (lon, lat) for lat in lats for lon in lons]
        geographic = ("+proj=longlat " + ellipsoid).split()
        forward = run(["cs2cs", "-f", "%.6f"] + geographic + ["+to"] + definition.split(), points)
        inverse = run(["cs2cs", "-f", "%.12f"] + definition.split() + ["+to"] + geographic,
                      ["%s %s" % tuple(f) for f in forward])
        rows.append("case %s" % key)
        for point, f in zip(points, forward):
            rows.append("fwd %s %s %s" % (point, f[0], f[1]))
        for f, i in zip(forward, inverse):
            rows.append("inv %s %s %s %s" % (f[0], f[1], i[0], i[1]))
    with open(os.path.join(HERE, "peer_projections.txt"), "w") as out:
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
