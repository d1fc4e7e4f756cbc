#!/usr/bin/python3
"""Writes the expected values of the numerics tests with numpy and scipy.

Run from this folder with Debian's python3-numpy and python3-scipy:
    /usr/bin/python3 make_expected.py
It writes linear.txt, ellipse_fit.txt and curve_fit.txt; the tests read only these files.
Numbers are written with 17 significant digits so that they read back exactly.
"""
import math

import numpy as np
import scipy.linalg
import scipy.optimize


def fmt(values):
    return " ".join("%.17g" % v for v in np.ravel(values))


# ---- linear systems -------------------------------------------------------------------------
def write_linear(path):
    rng = np.random.default_rng(20261217)
    with open(path, "w") as out:
        out.write("# n, A (row-major), b, solve(A, b), inv(A), lu_factor piv, U (row-major upper, 0 below),\n")
        out.write("# S = M M^T + n I, solve(S, b), cholesky(S) (row-major lower)\n")
        for n in range(1, 11):
            a = rng.uniform(-1.0, 1.0, (n, n))
            a += np.diag(rng.choice([-1.0, 1.0], n) * (n + rng.uniform(0.5, 1.5, n)))
            b = rng.uniform(-10.0, 10.0, n)
            x = np.linalg.solve(a, b)
            inv = np.linalg.inv(a)
            lu, piv = scipy.linalg.lu_factor(a)
            u = np.triu(lu)
            m = rng.uniform(-1.0, 1.0, (n, n))
            s = m @ m.T + n * np.eye(n)
            xs = np.linalg.solve(s, b)
            l = np.linalg.cholesky(s)
            out.write("n %d\n" % n)
            for name, v in (("A", a), ("b", b), ("x", x), ("inv", inv), ("piv", piv), ("U", u), ("S", s),
                            ("xs", xs), ("L", l)):
                out.write("%s %s\n" % (name, fmt(v)))


# ---- the ellipse model ----------------------------------------------------------------------
def ellipse_model(p, x0, x1):
    u = -p[0] * (x0 - p[3])
    w = p[1] * (x1 - p[4])
    a = u + np.sin(p[7]) * w
    b = w + np.sin(p[6]) * u
    return a * a + b * b


def write_ellipse(path):
    rng = np.random.default_rng(37)
    sd = 0.05
    # Only the sum of the two skew angles and the scales' products with them shape the ellipse, so
    # the check fits one skew angle (p6) and keeps p7 at 0; with both free the normal matrix is singular.
    truth = np.array([1 / 1000.0, 1 / 1150.0, 0.0, 300.0, -200.0, 0.0, 0.03, 0.0])
    n = 72
    t = 2 * np.pi * np.arange(n) / n
    ca, sa = np.cos(t), np.sin(t)
    s6, s7 = np.sin(truth[6]), np.sin(truth[7])
    det = 1 - s6 * s7
    u = (ca - s7 * sa) / det
    w = (sa - s6 * ca) / det
    clean0 = truth[3] - u / truth[0]
    clean1 = truth[4] + w / truth[1]
    free = [0, 1, 3, 4, 6]
    with open(path, "w") as out:
        out.write("# case, n, x0, x1, start, lower, upper, fitted (free: 0 1 3 4 6), S, errors sqrt diag (J^T J)^-1\n")
        for case, noise in (("clean", 0.0), ("noisy", 4.0)):
            x0 = clean0 + rng.normal(0.0, noise, n) if noise else clean0
            x1 = clean1 + rng.normal(0.0, noise, n) if noise else clean1
            # Start values as the calibration takes them: range and centre of the extrema.
            r0 = (x0.max() - x0.min()) / 2
            r1 = (x1.max() - x1.min()) / 2
            z0 = (x0.max() + x0.min()) / 2
            z1 = (x1.max() + x1.min()) / 2
            start = np.array([1 / r0, 1 / r1, 0.0, z0, z1, 0.0, 0.0, 0.0])
            lower = np.array([0.25 / r0, 0.25 / r1, 0, -4 * abs(z0), -4 * abs(z1), 0, -1, 0])
            upper = np.array([4 / r0, 4 / r1, 0, 4 * abs(z0), 4 * abs(z1), 0, 1, 0])

            def residuals(q):
                p = start.copy()
                p[free] = q
                return (ellipse_model(p, x0, x1) - 1.0) / sd

            res = scipy.optimize.least_squares(residuals, start[free], bounds=(lower[free], upper[free]),
                                               method="trf", xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=10000)
            j = res.jac
            err = np.sqrt(np.diag(np.linalg.inv(j.T @ j)))
            out.write("case %s\nn %d\n" % (case, n))
            for name, v in (("x0", x0), ("x1", x1), ("start", start), ("lower", lower), ("upper", upper),
                            ("fitted", res.x), ("S", [res.cost]), ("errors", err)):
                out.write("%s %s\n" % (name, fmt(v)))


# ---- the generators' random deviates, as the program draws them ------------------------------
class Deviates:
    def __init__(self):
        self.table = [0] * 32
        self.last = 0
        self.saved = None

    @staticmethod
    def step(seed):
        k = seed // 127773
        seed = 16807 * (seed - k * 127773) - 2836 * k
        return seed + 2147483647 if seed < 0 else seed

    def uniform(self, seed):
        if seed <= 0 or self.last == 0:
            seed = max(-seed, 1)
            for j in range(39, -1, -1):
                seed = self.step(seed)
                if j < 32:
                    self.table[j] = seed
            self.last = self.table[0]
        seed = self.step(seed)
        j = self.last // 67108864
        self.last = self.table[j]
        self.table[j] = seed
        return min(4.656612875245797e-10 * self.last, 0.99999988), seed

    def gauss(self, seed):
        if self.saved is not None:
            v, self.saved = self.saved, None
            return v, seed
        while True:
            u1, seed = self.uniform(seed)
            u2, seed = self.uniform(seed)
            v1, v2 = 2.0 * u1 - 1.0, 2.0 * u2 - 1.0
            q = v1 * v1 + v2 * v2
            if 0.0 < q < 1.0:
                break
        f = math.sqrt(-2.0 * math.log(q) / q)
        self.saved = v1 * f
        return v2 * f, seed


def generate(model, n, noise):
    """The data of the program's test-data generators, from a fresh deviate state."""
    dev = Deviates()
    seed = 0
    xs, ys, sds = [], [], []
    for k in range(n):
        if model == "poly":
            x = 0.5 * k
            y = 1.0 + 2.0 * x + 3.0 * x * x
        else:
            x = k * 2.0 * 2.0 / n
            y = 0.0 + 1.0 * math.exp(-2.0 * x) if model == "exp" else 0.0 + 1.0 * (1.0 - math.exp(-2.0 * x))
        s = max(noise, y * noise)
        g, seed = dev.gauss(seed)
        xs.append(x)
        ys.append(y + g * s)
        sds.append(s)
    return np.array(xs), np.array(ys), np.array(sds)


def write_curves(path):
    models = {
        "poly": lambda p, x: p[0] + p[1] * x + p[2] * x * x,
        "exp": lambda p, x: p[0] + p[1] * np.exp(-p[2] * x),
        "expincr": lambda p, x: p[0] + p[1] * (1.0 - np.exp(-p[2] * x)),
    }
    with open(path, "w") as out:
        out.write("# model, n, noise, x, y, sd, start, fitted, S, errors; bounds -100, 100\n")
        for name, n, noise, start in (("poly", 40, 0.05, [0.0, 0.0, 0.0]), ("exp", 50, 0.02, [0.1, 0.8, 1.5]),
                                      ("expincr", 50, 0.02, [0.1, 0.8, 1.5])):
            x, y, sd = generate(name, n, noise)
            f = models[name]
            res = scipy.optimize.least_squares(lambda p: (f(p, x) - y) / sd, start, bounds=(-100, 100), method="trf",
                                               xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=10000)
            err = np.sqrt(np.diag(np.linalg.inv(res.jac.T @ res.jac)))
            out.write("model %s\nn %d\nnoise %.17g\n" % (name, n, noise))
            for key, v in (("x", x), ("y", y), ("sd", sd), ("start", start), ("fitted", res.x), ("S", [res.cost]),
                           ("errors", err)):
                out.write("%s %s\n" % (key, fmt(v)))


if __name__ == "__main__":
    write_linear("linear.txt")
    write_ellipse("ellipse_fit.txt")
    write_curves("curve_fit.txt")
