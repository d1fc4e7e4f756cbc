#!/usr/bin/env python3
"""Surface displacements of unit strike slip and unit dip slip on rectangular faults, evaluated
directly from Okada (1985), "Surface deformation due to shear and tensile faults in a half-space",
equations (25) to (30) with Chinnery's notation, for the fault arguments the model passes
(delta = -dip, p = d sin(delta) + x2 cos(delta), q = x2 sin(delta) - d cos(delta), mu/(lambda+mu)
= 0.5), full-precision pi. The vertical forms (cos(delta) = 0) are used within 0.01 rad of 90
degrees, as the model does.

Writes okada_peer.txt: lines "x1 x2 halfLength depth width dip" followed by the six components
u1 u2 u3 (strike slip) and u1 u2 u3 (dip slip).
"""
import math

CASES = [
    (3000.0, 5000.0, 11000.0, 0.0, 10000.0, 1.308996939),
    (-15000.0, 8000.0, 11000.0, 0.0, 10000.0, 1.308996939),
    (20000.0, -12000.0, 11000.0, 0.0, 10000.0, 1.308996939),
    (500.0, 2000.0, 1500.6, 21000.0, 3000.0, 1.570796327),
    (-3000.0, -4000.0, 15000.0, 0.0, 10000.0, 1.570796327),
    (10000.0, 15000.0, 30000.0, 5000.0, 20000.0, 0.5),
    (-25000.0, -7000.0, 30000.0, 5000.0, 20000.0, 0.5),
]
RATIO = 0.5


def corner(xi, eta, q, sd, cd, vertical):
    R = math.sqrt(xi * xi + eta * eta + q * q)
    X = math.sqrt(xi * xi + q * q)
    yt = eta * cd + q * sd
    dt = eta * sd - q * cd
    theta = math.atan(xi * eta / (q * R))
    if vertical:
        I1 = -RATIO / 2 * xi * q / (R + dt) ** 2
        I3 = RATIO / 2 * (eta / (R + dt) + yt * q / (R + dt) ** 2 - math.log(R + eta))
        I4 = -RATIO * q / (R + dt)
        I5 = -RATIO * xi * sd / (R + dt)
    else:
        I5 = RATIO * 2 / cd * math.atan((eta * (X + q * cd) + X * (R + X) * sd) / (xi * (R + X) * cd))
        I4 = RATIO / cd * (math.log(R + dt) - sd * math.log(R + eta))
        I3 = RATIO * (yt / (cd * (R + dt)) - math.log(R + eta)) + sd / cd * I4
        I1 = RATIO * (-xi / (cd * (R + dt))) - sd / cd * I5
    I2 = RATIO * -math.log(R + eta) - I3
    k = -1.0 / (2 * math.pi)
    return [k * (xi * q / (R * (R + eta)) + theta + I1 * sd),
            k * (yt * q / (R * (R + eta)) + q * cd / (R + eta) + I2 * sd),
            k * (dt * q / (R * (R + eta)) + q * sd / (R + eta) + I4 * sd),
            k * (q / R - I3 * sd * cd),
            k * (yt * q / (R * (R + xi)) + cd * theta - I1 * sd * cd),
            k * (dt * q / (R * (R + xi)) + sd * theta - I5 * sd * cd)]


with open("okada_peer.txt", "w") as f:
    for x1, x2, L, depth, W, dip in CASES:
        vertical = abs(math.pi / 2 - dip) < 0.01
        delta = -math.pi / 2 if vertical else -dip
        sd, cd = math.sin(delta), math.cos(delta)
        p = depth * sd + x2 * cd
        q = x2 * sd - depth * cd
        a = corner(x1 + L, p, q, sd, cd, vertical)
        b = corner(x1 + L, p - W, q, sd, cd, vertical)
        c = corner(x1 - L, p, q, sd, cd, vertical)
        d = corner(x1 - L, p - W, q, sd, cd, vertical)
        u = [a[i] - b[i] - c[i] + d[i] for i in range(6)]
        f.write(" ".join("%.10f" % v for v in (x1, x2, L, depth, W, dip)) + " " +
                " ".join("%.15e" % v for v in u) + "\n")
