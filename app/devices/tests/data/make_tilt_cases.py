#!/usr/bin/python3
# The field and the gravity reaction a tilted unit measures, by scipy's Rotation:
#   tilt_cases.txt  one unit per line: heading (degrees clockwise from magnetic north), the tilt
#                   about the side axis and then about the forward axis (degrees, up to 45 each),
#                   the field and the gravity reaction in the unit's frame (axis 0 to the side,
#                   1 forward, 2 down).
# The unit starts level facing north in east-north-up; it turns by the heading about up, then
# about its side axis, then about its forward axis, so its forward axis keeps the heading.
# Run from this folder: /usr/bin/python3 make_tilt_cases.py
import numpy as np
from scipy.spatial.transform import Rotation

rng = np.random.default_rng(51)
cases = [(h, a, b) for h in (0.0, 37.0, 123.0, 200.0, 300.0) for a in (-45.0, 0.0, 30.0, 45.0) for b in (-45.0, 0.0, 15.0, 45.0)]
cases += [(float(rng.uniform(0, 360)), float(rng.uniform(-45, 45)), float(rng.uniform(-45, 45))) for _ in range(200)]
field = np.array([0.0, 0.45, -0.85])  # north and down, as at mid latitudes
up = np.array([0.0, 0.0, 1.0])
with open("tilt_cases.txt", "w") as out:
    for heading, about_side, about_forward in cases:
        unit = Rotation.from_euler("ZXY", [-heading, about_side, about_forward], degrees=True)
        m = unit.inv().apply(field)
        g = unit.inv().apply(up)
        m[2], g[2] = -m[2], -g[2]  # axis 2 down
        out.write("%.6f %.6f %.6f %.12f %.12f %.12f %.12f %.12f %.12f\n" % (heading, about_side, about_forward, *m, *g))
