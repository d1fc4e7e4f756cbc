#!/usr/bin/env python3
"""Writes the geoid grid peers beyond the bilinear window of make_peer_data.py:

  egm96_dateline.geo    EGM96 from 178 E across 180 to 178 W, 2 S to 2 N (make_geo_window.py)
  peer_dateline.txt     cct +proj=vgridshift geoid heights on it, on both sides of 180 degrees
  egm96_banda.geo       EGM96 over 3 S to 1 N, 124 to 129 E, where the geoid bends sharply
  peer_geoid_orders.txt heights in millimetres for each interpolation order (1 bilinear, 2 cubic
                        spline, 3 quadratic) at seeded points, evaluated here on the file's nodes
                        from the block, window and interpolation rules written out on their own
                        (a fresh block and window for every point)

Run from anywhere with PROJ (proj-bin, proj-data) installed:  python3 make_geoid_orders.py
"""
import math
import os
import random
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
GTX = "/usr/share/proj/egm96_15.gtx"
TOOL = os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "geoid", "make_geo_window.py")
DEG = math.pi / 180.0


def window(name, south, north, west, east, order):
    path = os.path.join(HERE, name)
    subprocess.run(["python3", TOOL, GTX, path] + [str(v) for v in (south, north, west, east, order)], check=True)
    return path


def vgridshift(points):
    text = "".join("%r %r 0 0\n" % p for p in points)
    out = subprocess.run(["cct", "-d", "6", "+proj=vgridshift", "+grids=egm96_15.gtx"], input=text,
                         capture_output=True, text=True, check=True).stdout
    return [-float(line.split()[2]) for line in out.strip().splitlines()]


class Geo:
    def __init__(self, path):
        data = open(path, "rb").read()
        self.lat_min, self.lat_max, self.rows = struct.unpack_from("<ddH", data, 79)
        self.lon_min, self.lon_max, self.columns = struct.unpack_from("<ddH", data, 97)
        self.nodes = struct.unpack_from("<%di" % (self.rows * self.columns), data, 119)

    def node(self, r, c):
        if 0 <= r < self.rows and 0 <= c < self.columns:
            v = self.nodes[r * self.columns + c]
            return None if v == -1 else v
        return None


def natural_spline(y, x):
    n = len(y)
    m, u = [0.0] * n, [0.0] * n
    for i in range(1, n - 1):
        p = 0.5 * m[i - 1] + 2.0
        m[i] = -0.5 / p
        u[i] = (3.0 * (y[i + 1] - 2.0 * y[i] + y[i - 1]) - 0.5 * u[i - 1]) / p
    m[n - 1] = 0.0
    for i in range(n - 2, -1, -1):
        m[i] = m[i] * m[i + 1] + u[i]
    if x < 1.0:
        return y[0] + (x - 1.0) * ((y[1] - y[0]) - m[1] / 6.0)
    if x > n:
        return y[n - 1] + (x - n) * ((y[n - 1] - y[n - 2]) + m[n - 2] / 6.0)
    k = min(int(math.floor(x)), n)
    if k == n:
        return y[n - 1]
    d = x - k
    yk, yk1, mk, mk1 = y[k - 1], y[k], m[k - 1], m[k]
    return yk + d * ((yk1 - yk) - mk / 3.0 - mk1 / 6.0 + d * (mk / 2.0 + d * (mk1 - mk) / 6.0))


def newton(h0, h1, h2, x):
    d1, d2 = h1 - h0, h2 - h1
    return h0 + x * d1 + x * (x - 1.0) / 2.0 * (d2 - d1)


def height(g, order, lat, lon):
    """Height in mm from a fresh block and window, or None."""
    if not (g.lat_min < lat < g.lat_max):
        return None
    lon_min, lon_max = g.lon_min, g.lon_max
    if lon_max < lon_min:
        lon_max += 2 * math.pi
    if lon < lon_min:
        lon += 2 * math.pi
    if not (lon_min < lon < lon_max):
        return None
    dlat = (g.lat_max - g.lat_min) / (g.rows - 1)
    dlon = (lon_max - lon_min) / (g.columns - 1)
    r0 = int((g.lat_max - lat) / dlat - 5.0)
    r0 = 0 if r0 < 0 else (g.rows - 10 if r0 + 10 > g.rows - 1 else r0)
    c0 = int((lon - lon_min) / dlon - 5.0)
    c0 = 0 if c0 < 0 else (g.columns - 10 if c0 + 10 > g.columns - 1 else c0)
    north = g.lat_max - r0 * dlat
    south = north - 9 * dlat
    west = lon_min + c0 * dlon
    east = west + 9 * dlon
    n = {1: 2, 2: 4}.get(order, 3)
    dp, dl = (north - south) / 9, (east - west) / 9
    i0 = int((north - (lat + (n - 1) * dp / 2)) / dp + 0.5)
    j0 = int((lon - (n - 1) * dl / 2 - west) / dl + 0.5)
    i0, j0 = max(0, min(i0, 10 - n)), max(0, min(j0, 10 - n))
    w = []
    for i in range(i0, i0 + n):
        for j in range(j0, j0 + n):
            h = g.node(r0 + i, c0 + j)
            if h is None:
                return None
            w.append((north - i * dp, west + j * dl, h))
    if n == 2:
        west_v = w[0][2] + (lat - w[0][0]) * (w[2][2] - w[0][2]) / (w[2][0] - w[0][0])
        east_v = w[1][2] + (lat - w[1][0]) * (w[3][2] - w[1][2]) / (w[3][0] - w[1][0])
        return west_v + (lon - w[0][1]) * (east_v - west_v) / (w[3][1] - w[0][1])
    if n == 3:
        x, y = (lon - w[0][1]) / dl, (w[0][0] - lat) / dp
        rows = [newton(w[3 * r][2], w[3 * r + 1][2], w[3 * r + 2][2], x) for r in range(3)]
        return newton(rows[0], rows[1], rows[2], y)
    t = (lon - w[0][1]) / dl + 1.0
    u = (lat - w[12][0]) / dp + 1.0
    rows = [natural_spline([w[4 * r + c][2] * 0.001 for c in range(4)], t) for r in (3, 2, 1, 0)]
    return natural_spline(rows, u) * 1000.0


def dateline():
    window("egm96_dateline.geo", -2.0, 2.0, 178.0, -178.0, 1)
    points = [(lon, lat) for lat in (-1.3, 0.0, 0.6, 1.85) for lon in (178.4, 179.8, 179.95, 180.0, -179.95, -179.6, -178.3)]
    rows = ["# Generated by make_geoid_orders.py with PROJ's cct +proj=vgridshift on egm96_15.gtx; do not edit.",
            "# <lon> <lat> <geoid height N, m>"]
    rows += ["%r %r %.6f" % (lon, lat, n) for (lon, lat), n in zip(points, vgridshift(points))]
    open(os.path.join(HERE, "peer_dateline.txt"), "w").write("\n".join(rows) + "\n")


def orders():
    g = Geo(window("egm96_banda.geo", -3.0, 1.0, 124.0, 129.0, 1))
    rng = random.Random(41)
    points = [(rng.uniform(124.05, 128.95), rng.uniform(-2.95, 0.95)) for _ in range(150)]
    points += [(126.6 + 0.05 * k, -1.1 + 0.03 * k) for k in range(-5, 6)]
    rows = ["# Generated by make_geoid_orders.py from egm96_banda.geo's nodes; do not edit.",
            "# <order> <lon> <lat> <height, mm, unrounded> <PROJ vgridshift N, m>"]
    peers = vgridshift(points)
    for order in (1, 2, 3):
        for (lon, lat), peer in zip(points, peers):
            h = height(g, order, lat * DEG, lon * DEG)
            if h is not None:
                rows.append("%d %r %r %.4f %.6f" % (order, lon, lat, h, peer))
    open(os.path.join(HERE, "peer_geoid_orders.txt"), "w").write("\n".join(rows) + "\n")


if __name__ == "__main__":
    dateline()
    orders()
