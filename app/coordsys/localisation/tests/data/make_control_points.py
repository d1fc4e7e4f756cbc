#!/usr/bin/python3
"""Writes control_points.txt and stereographic_points.txt, the peer data of the local-grid fit.

control_points.txt: eight control points around 46.05 N 14.50 E. GNSS: WGS 84 latitude and
longitude (radians) and ellipsoidal height. Local: the same positions in MGI / Slovene National
Grid (cs2cs EPSG:4326 EPSG:3912) plus millimetres of noise, and the ellipsoidal height less a
tilted plane of about 45 m plus noise. numpy fits the two models independently of the program:
  similarity  lE - E0 = a E + b N + tx,  lN - N0 = a N - b E + ty   (SVD least squares, E0, N0 the
              local centroid, E N in UTM 33N: proj +proj=utm +zone=33 +ellps=WGS84)
  plane       h - lh = dH + Gl (lat - L0) + Gg (lon - G0)   (weights d, the angular distance from
              the mean position L0, G0)
and the file keeps the parameters, each point's predicted local values and residuals, and the
predicted easting and northing that cct gives through the pipeline unitconvert, utm, affine.

stereographic_points.txt: positions near latitude 0.8 rad, longitude 0.1 rad and their
coordinates in +proj=sterea centred on the first one (false easting 1000, northing 2000).

Needs proj-bin (cs2cs, cct) and python3-numpy; run from this folder with /usr/bin/python3.
"""
import math
import subprocess

import numpy as np

rng = np.random.default_rng(4605)


def run(command, lines):
    out = subprocess.run(command, input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    return [[float(v) for v in line.split()] for line in out.stdout.strip().splitlines()]


# Positions within about 2 km of the site centre.
lat_deg = 46.05 + rng.uniform(-0.015, 0.015, 8)
lon_deg = 14.50 + rng.uniform(-0.02, 0.02, 8)
height = np.round(300.0 + rng.uniform(-40.0, 60.0, 8), 6)
lat = np.radians(lat_deg)
lon = np.radians(lon_deg)

utm = np.array(run(["cs2cs", "-f", "%.9f", "+proj=lonlat +ellps=WGS84", "+to", "+proj=utm +zone=33 +ellps=WGS84"],
                   ["%.12f %.12f 0" % (lo, la) for la, lo in zip(lat_deg, lon_deg)]))[:, :2]
grid = np.array(run(["cs2cs", "-f", "%.9f", "EPSG:4326", "EPSG:3912"],
                    ["%.12f %.12f 0" % (la, lo) for la, lo in zip(lat_deg, lon_deg)]))[:, :2]
# Inputs are rounded to what the file keeps, so that both fits see the same numbers.
local_e = np.round(grid[:, 0] + rng.normal(0.0, 0.003, 8), 6)
local_n = np.round(grid[:, 1] + rng.normal(0.0, 0.003, 8), 6)
plane = 45.0 + 800.0 * (lat - lat.mean()) - 500.0 * (lon - lon.mean())
local_h = np.round(height - plane + rng.normal(0.0, 0.004, 8), 6)

# Similarity by SVD least squares about the base centroid (the model itself is not centred).
E0, N0 = local_e.mean(), local_n.mean()
ec, nc = utm[:, 0].mean(), utm[:, 1].mean()
e, n = utm[:, 0] - ec, utm[:, 1] - nc
design = np.zeros((16, 4))
design[0::2] = np.column_stack([e, n, np.ones(8), np.zeros(8)])
design[1::2] = np.column_stack([n, -e, np.zeros(8), np.ones(8)])
obs = np.empty(16)
obs[0::2] = local_e - E0
obs[1::2] = local_n - N0
(a, b, txc, tyc), *_ = np.linalg.lstsq(design, obs, rcond=None)
tx = txc - a * ec - b * nc
ty = tyc - a * nc + b * ec
q = a * a + b * b
K = 1.0 / math.sqrt(q)
beta = (-math.atan2(b, a)) % (2.0 * math.pi)
DE = (a * tx - b * ty) / q
DN = (b * tx + a * ty) / q
fit_e = E0 + a * e + b * n + txc
fit_n = N0 + a * n - b * e + tyc

L0, G0 = lat.mean(), lon.mean()
dl, dg = lat - L0, lon - G0
d = np.sqrt(dl * dl + dg * dg)
vdesign = np.column_stack([np.ones(8), dl, dg])
root = np.sqrt(d)[:, None]
(dH, Gl, Gg), *_ = np.linalg.lstsq(vdesign * root, (height - local_h) * root[:, 0], rcond=None)
fit_h = height - (dH + Gl * dl + Gg * dg)

c, s = math.cos(beta), math.sin(beta)
affine = "+proj=affine +xoff=%.10f +yoff=%.10f +s11=%.17g +s12=%.17g +s21=%.17g +s22=%.17g" % (
    E0 + (DE * c - DN * s) / K, N0 + (DN * c + DE * s) / K, c / K, -s / K, s / K, c / K)
pipeline = ("+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad "
            "+step +proj=utm +zone=33 +ellps=WGS84 +step " + affine).split()
peer = np.array(run(["cct", "-d", "9"] + pipeline, ["%.12f %.12f 0 0" % (lo, la) for la, lo in zip(lat_deg, lon_deg)]))

with open("control_points.txt", "w") as out:
    out.write("# K Beta DE DN E0 N0\n")
    out.write("similarity %.17g %.17g %.17g %.17g %.17g %.17g\n" % (K, beta, DE, DN, E0, N0))
    out.write("# dH Gl Gg L0 G0\n")
    out.write("plane %.17g %.17g %.17g %.17g %.17g\n" % (dH, Gl, Gg, L0, G0))
    out.write("# name lat lon h | local E N h | numpy fitted E N h | residual horizontal vertical | cct E N\n")
    for i in range(8):
        out.write("point P%d %.17g %.17g %.6f %.6f %.6f %.6f %.9f %.9f %.9f %.9f %.9f %.9f %.9f\n" % (
            i + 1, lat[i], lon[i], height[i], local_e[i], local_n[i], local_h[i], fit_e[i], fit_n[i], fit_h[i],
            math.hypot(fit_e[i] - local_e[i], fit_n[i] - local_n[i]), abs(fit_h[i] - local_h[i]),
            peer[i, 0], peer[i, 1]))

# Stereographic base centred on (0.8 rad, 0.1 rad) with local coordinates (1000, 2000) there.
lat_s = np.array([0.8, 0.8003, 0.7996, 0.8001])
lon_s = np.array([0.1, 0.1004, 0.0995, 0.0997])
sterea = "+proj=sterea +lat_0=%.15f +lon_0=%.15f +k=1 +x_0=1000 +y_0=2000 +ellps=WGS84" % (
    0.8 * 57.29577951308232, 0.1 * 57.29577951308232)
points = np.array(run(["cs2cs", "-f", "%.9f", "+proj=lonlat +ellps=WGS84", "+to", sterea],
                      ["%.15f %.15f 0" % (math.degrees(lo), math.degrees(la)) for la, lo in zip(lat_s, lon_s)]))
with open("stereographic_points.txt", "w") as out:
    out.write("# %s\n# lat lon (radians) E N\n" % sterea)
    for i in range(len(lat_s)):
        out.write("%.17g %.17g %.9f %.9f\n" % (lat_s[i], lon_s[i], points[i, 0], points[i, 1]))
