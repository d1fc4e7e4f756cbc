#!/usr/bin/python3
"""Writes matrix_cases.txt: random matrices of every stored kind with numpy's products, weighted
normal products, inverses, LDL^T factors and weighted least-squares solutions.

One case a line: the operation, then matrices, each as "kind rows columns" and its full-form
elements in row-major order. Kinds: 0 general, 1 symmetric, 6 upper, 10 lower, 15 diagonal.
Run from this folder: /usr/bin/python3 make_matrix_cases.py
"""
import numpy as np

rng = np.random.default_rng(20261217)
N = 4


def make(kind, rows=N, columns=N):
    a = rng.uniform(-1.0, 1.0, (rows, columns))
    if kind == 1:
        a = np.triu(a) + np.triu(a, 1).T
    elif kind == 6:
        a = np.triu(a)
    elif kind == 10:
        a = np.tril(a)
    elif kind == 15:
        a = np.diag(np.diag(a))
    if kind in (6, 10, 15):
        # Keep triangles and diagonals well away from singular.
        for i in range(min(rows, columns)):
            a[i, i] = np.sign(a[i, i] or 1.0) * (1.0 + abs(a[i, i]))
    return a


def spd(n):
    b = rng.uniform(-1.0, 1.0, (n, n))
    return b @ b.T + n * np.eye(n)


def text(kind, a):
    a = np.atleast_2d(a)
    return " ".join([str(kind), str(a.shape[0]), str(a.shape[1])] + ["%.17g" % v for v in a.ravel()])


lines = []
kinds = [0, 1, 6, 10, 15]
for left in kinds:
    for right in kinds:
        a, b = make(left), make(right)
        lines.append("product " + " ".join([text(left, a), text(right, b), text(0, a @ b)]))
# Rectangular and vector operands: a row on the left, a column on the right.
a, b = make(0, 3, 4), make(0, 4, 2)
lines.append("product " + " ".join([text(0, a), text(0, b), text(0, a @ b)]))
v = make(0, 1, 3)
m = make(0, 3, 2)
lines.append("product " + " ".join([text(0, v), text(0, m), text(0, v @ m)]))
col = make(0, 4, 1)
for kind in kinds:
    s = make(kind)
    lines.append("product " + " ".join([text(kind, s), text(0, col), text(0, s @ col)]))

# Weighted normal products for every kind of A with a symmetric and a diagonal weight.
for kind in kinds:
    for wkind, w in ((1, spd(N)), (15, np.diag(rng.uniform(0.5, 2.0, N)))):
        a = make(kind)
        lines.append("weighted " + " ".join([text(kind, a), text(wkind, w), text(1, a.T @ w @ a), text(0, a.T @ w)]))
a = make(0, 6, 3)
w = np.diag(rng.uniform(0.5, 2.0, 6))
lines.append("weighted " + " ".join([text(0, a), text(15, w), text(1, a.T @ w @ a), text(0, a.T @ w)]))

for kind, a in ((1, spd(5)), (6, make(6, 5, 5)), (10, make(10, 5, 5)), (15, make(15, 5, 5)),
                (0, make(0, 5, 5) + 3 * np.eye(5)), (0, make(0, 6, 6))):
    lines.append("inverse " + " ".join([text(kind, a), text(0, np.linalg.inv(a))]))

for n in (2, 4, 6):
    a = spd(n)
    c = np.linalg.cholesky(a)
    d = np.diag(c) ** 2
    lower = c / np.diag(c)
    lines.append("ldl " + " ".join([text(1, a), text(10, lower), text(15, np.diag(d))]))

for m, n in ((8, 3), (12, 4), (5, 5)):
    a = rng.uniform(-1.0, 1.0, (m, n))
    l = rng.uniform(-10.0, 10.0, (m, 1))
    q = np.diag(rng.uniform(0.2, 3.0, m))
    w = np.linalg.inv(q)
    x = np.linalg.solve(a.T @ w @ a, a.T @ w @ l)
    lines.append("solve " + " ".join([text(0, a), text(0, l), text(15, q), text(0, x)]))
q = spd(8)
a = rng.uniform(-1.0, 1.0, (8, 3))
l = rng.uniform(-10.0, 10.0, (8, 1))
w = np.linalg.inv(q)
x = np.linalg.solve(a.T @ w @ a, a.T @ w @ l)
lines.append("solve " + " ".join([text(0, a), text(0, l), text(1, q), text(0, x)]))

with open("matrix_cases.txt", "w") as out:
    out.write("\n".join(lines) + "\n")
