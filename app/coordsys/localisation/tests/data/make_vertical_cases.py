#!/usr/bin/python3
"""Writes vertical_cases.txt, the peer data of the height correction on awkward point sets.

Each case is a set of vertical calibration points near 46.05 N 14.50 E: WGS 84 latitude and
longitude (radians), ellipsoidal height and local height. numpy decides, independently of the
program, whether the set fixes two gradients: the eigenvalues of the second moments of the
positions about their centroid (longitude times cos of the mean latitude) must not differ by
more than 1e4 (the spread across the main direction at least 1 % of the spread along it).
  fixed       h - lh = dH + Gl (lat - L0) + Gg (lon - G0), weights d (the angular distance from
              the mean position L0, G0), by lstsq; three points solved exactly
  not fixed   dH the mean of h - lh, no gradients
and keeps the fit and each point's residual |local height the model gives - lh|, with the
condition number numpy's cond gives for the weighted, column-scaled design.

Run from this folder with /usr/bin/python3 (needs python3-numpy).
"""
import math

import numpy as np

rng = np.random.default_rng(5911)
LAT, LON = math.radians(46.05), math.radians(14.50)
METRE = 1.0 / 6378137.0  # radians of latitude per metre, near enough for laying out the sets


def layout(offsets):
    """(north, east) metre offsets to latitude and longitude."""
    return [(LAT + n * METRE, LON + e * METRE / math.cos(LAT)) for n, e in offsets]


def along(count, length, heading_deg, across=()):
    t = np.linspace(-0.5, 0.5, count) * length
    h = math.radians(heading_deg)
    offsets = [(x * math.cos(h), x * math.sin(h)) for x in t]
    for index, metres in across:
        n, e = offsets[index]
        offsets[index] = (n - metres * math.sin(h), e + metres * math.cos(h))
    return layout(offsets)


CASES = [
    ("three on a track", along(3, 120.0, 37.0)),
    ("five on a track", along(5, 800.0, 112.0)),
    ("four, one 0.5 m off a 500 m line", along(4, 500.0, 64.0, [(1, 0.5)])),
    ("four, one 30 m off a 500 m line", along(4, 500.0, 64.0, [(1, 30.0)])),
    ("three spread", layout([(0.0, 0.0), (300.0, 40.0), (-50.0, 280.0)])),
    ("six spread", layout([(-400.0, -300.0), (350.0, -250.0), (420.0, 380.0), (-300.0, 410.0), (20.0, -60.0),
                           (-90.0, 150.0)])),
]


def fit(points):
    lat = np.array([p[0] for p in points])
    lon = np.array([p[1] for p in points])
    n = len(points)
    height = np.round(342.25 + rng.uniform(-0.5, 0.5, n), 4)
    plane = 42.0 + 900.0 * (lat - lat.mean()) - 600.0 * (lon - lon.mean())
    local = np.round(height - plane + rng.normal(0.0, 0.005, n), 4)
    L0, G0 = lat.mean(), lon.mean()
    dl, dg = lat - L0, lon - G0
    x, y = lat - lat.mean(), lon * math.cos(L0) - (lon * math.cos(L0)).mean()
    moments = np.array([[x @ x, x @ y], [x @ y, y @ y]])
    small, large = np.linalg.eigvalsh(moments)
    d = np.sqrt(dl * dl + dg * dg)
    design = np.column_stack([np.ones(n), dl, dg])
    weighted = design * np.sqrt(d)[:, None]
    cond = np.linalg.cond(weighted / np.linalg.norm(weighted, axis=0))
    fixed = small > 1e-4 * large
    if fixed and n == 3:
        dH, Gl, Gg = np.linalg.solve(design, height - local)
    elif fixed:
        (dH, Gl, Gg), *_ = np.linalg.lstsq(weighted, (height - local) * np.sqrt(d), rcond=None)
    else:
        dH, Gl, Gg = (height - local).mean(), 0.0, 0.0
    residual = np.abs(height - (dH + Gl * dl + Gg * dg) - local)
    return lat, lon, height, local, fixed, cond, (dH, Gl, Gg, L0, G0), residual


with open("vertical_cases.txt", "w") as out:
    out.write("# made by make_vertical_cases.py\n")
    out.write("# case: name | fixed cond dH Gl Gg L0 G0 | count, then per point: lat lon h lh residual\n")
    for name, points in CASES:
        lat, lon, height, local, fixed, cond, params, residual = fit(points)
        out.write("case %s|%d %.6e %.12f %.12f %.12f %.17g %.17g %d\n" %
                  ((name, int(fixed), cond) + params + (len(points),)))
        for row in zip(lat, lon, height, local, residual):
            out.write("%.17g %.17g %.4f %.4f %.9f\n" % row)
