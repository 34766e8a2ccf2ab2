#!/usr/bin/env python3
# exact_least_squares.py: the reference values of the offset and near-exact least-squares
# tests, by exact rational arithmetic on the doubles the grid holds (each double converted
# exactly with Fraction(float)). Run: python3 exact_least_squares.py
# SPDX-License-Identifier: GPL-3.0-or-later
from decimal import Decimal, getcontext
from fractions import Fraction as F

getcontext().prec = 40


def solve(a, b):
    n = len(a)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        p = next(r for r in range(c, n) if m[r][c] != 0)
        m[c], m[p] = m[p], m[c]
        for r in range(n):
            if r != c and m[r][c] != 0:
                f = m[r][c] / m[c][c]
                m[r] = [u - f * v for u, v in zip(m[r], m[c])]
    return [m[i][n] / m[i][i] for i in range(n)]


def inverse(a):
    n = len(a)
    cols = [solve(a, [F(int(i == j)) for i in range(n)]) for j in range(n)]
    return [[cols[j][i] for j in range(n)] for i in range(n)]


def fit(x, y, w=None, intercept=True):
    """Weighted least squares of y on the rows x (each a list of Fractions)."""
    n, p = len(y), len(x[0])
    w = w or [F(1)] * n
    a = [[sum(w[i] * x[i][j] * x[i][k] for i in range(n)) for k in range(p)] for j in range(p)]
    g = [sum(w[i] * x[i][j] * y[i] for i in range(n)) for j in range(p)]
    b = solve(a, g)
    c = inverse(a)
    e = [y[i] - sum(x[i][j] * b[j] for j in range(p)) for i in range(n)]
    rss = sum(w[i] * e[i] ** 2 for i in range(n))
    mean = sum(w[i] * y[i] for i in range(n)) / sum(w) if intercept else F(0)
    tot = sum(w[i] * (y[i] - mean) ** 2 for i in range(n))
    s2 = rss / (n - p)
    return dict(b=b, c=c, e=e, rss=rss, reg=tot - rss, tot=tot, s2=s2,
                se=[sqrt(s2 * c[j][j]) for j in range(p)], n=n, p=p)


def dec(v):
    return Decimal(v.numerator) / Decimal(v.denominator)


def sqrt(v):
    return dec(v).sqrt()


def text(v):
    v = v if isinstance(v, Decimal) else dec(v)
    return format(v, ".17g")


def doubles(values):
    return [F(float(v)) for v in values]


def show(name, r, extra=None):
    print(name)
    print("  b  ", ", ".join(text(v) for v in r["b"]))
    print("  se ", ", ".join(text(v) for v in r["se"]))
    print("  rss", text(r["rss"]), " reg", text(r["reg"]), " tot", text(r["tot"]))
    for k, v in (extra or {}).items():
        print(" ", k, v if isinstance(v, str) else text(v))


# Polynomial of degree 2 on x = 1e6 + 0..20.
T = list(range(21))
YA = ("46.815 48.444 49.606 51.115 52.157 53.139 54.468 55.330 56.132 57.281 57.963 58.585 "
      "59.554 60.056 60.905 61.287 61.609 62.278 62.480 62.622 63.111").split()
xa = doubles([1e6 + t for t in T])
ya = doubles(YA)
ra = fit([[F(1), x, x * x] for x in xa], ya)
x0 = F(float(1e6 + 10.5))
z0 = [F(1), x0, x0 * x0]
fitted = sum(u * v for u, v in zip(z0, ra["b"]))
h0 = sum(z0[i] * ra["c"][i][j] * z0[j] for i in range(3) for j in range(3))
lo, hi = xa[0], xa[-1]
area = sum(ra["b"][k] * (hi ** (k + 1) - lo ** (k + 1)) / (k + 1) for k in range(3))
hat = [sum(r[i] * ra["c"][i][j] * r[j] for i in range(3) for j in range(3))
       for r in ([F(1), x, x * x] for x in xa)]
show("polynomial 1e6 + t, degree 2", ra,
     {"fit at 1e6 + 10.5": fitted, "se of mean there": sqrt(h0 * ra["s2"]),
      "area over the data": area, "leverage of rows 1 and 11": text(hat[0]) + ", " + text(hat[10]),
      "cov b0 b1": ra["c"][0][1] * ra["s2"]})

# Polynomial of degree 3 on the calendar years 1990..2020.
YEARS = list(range(1990, 2021))
YB = ("193.99 197.10 205.37 207.84 215.50 217.39 224.51 225.90 227.07 233.52 234.29 240.39 "
      "240.84 246.65 246.85 252.44 252.46 252.42 257.83 257.72 263.10 262.99 268.40 268.37 "
      "273.89 274.00 274.21 280.03 280.50 286.61 287.40").split()
xb = doubles(YEARS)
yb = doubles(YB)
show("polynomial years, degree 3", fit([[F(1), x, x ** 2, x ** 3] for x in xb], yb))

# Multiple linear on the years and a second predictor at 1e6: unweighted, weighted, and
# through the origin.
Z = [1e6 + ((7 * i) % 13) / 4 for i in range(31)]
zb = doubles(Z)
W = [1 + i % 3 for i in range(31)]
rows = [[F(1), x, z] for x, z in zip(xb, zb)]
show("multiple years and 1e6 + z", fit(rows, yb))
show("multiple years and 1e6 + z, weighted 1 2 3", fit(rows, yb, w=doubles(W)))
show("multiple years and 1e6 + z, no intercept", fit([r[1:] for r in rows], yb, intercept=False))

# y = 2 x1 + noise of 1e-9 on values near 20, with a noise predictor x4: close, not exact.
X1 = [19.3, 20.1, 19.8, 20.6, 19.5, 20.9, 20.2, 19.7, 20.4, 19.9, 20.7, 19.6]
X4 = [0.37, -1.21, 0.84, 0.12, -0.56, 1.43, -0.98, 0.25, -0.31, 0.77, -1.05, 0.49]
YN = ("38.600000000600 40.199999998900 39.600000000300 41.200000000900 38.999999999600 "
      "41.799999999200 40.400000001200 39.399999999800 40.800000000500 39.799999999100 "
      "41.400000000100 39.199999999800").split()
yn, x1, x4 = doubles(YN), doubles(X1), doubles(X4)
rn = fit([[F(1), a, b] for a, b in zip(x1, x4)], yn)
show("near-exact y = 2 x1 + 1e-9 e on x1 and x4", rn, {"t of x4": dec(rn["b"][2]) / rn["se"][2]})
rs = fit([[F(1), a] for a in x1], yn)
x0 = F(20)
h0 = sum(u * rs["c"][i][j] * v for i, u in enumerate([F(1), x0]) for j, v in enumerate([F(1), x0]))
show("near-exact y on x1 alone", rs,
     {"fit at 20": rs["b"][0] + 20 * rs["b"][1], "se of mean at 20": sqrt(h0 * rs["s2"]),
      "residual sd": sqrt(rs["s2"])})

# The straight line of y on x = 1e6 + t: the line about its means at and from an offset x.
rl = fit([[F(1), x] for x in xa], ya)
x0 = F(float(1e6 + 10.5))
at = rl["b"][0] + rl["b"][1] * x0
h0 = 1 / F(21) + (x0 - sum(xa) / 21) ** 2 / sum((x - sum(xa) / 21) ** 2 for x in xa)
show("line on 1e6 + t", rl,
     {"y at 1e6 + 10.5": at, "se of mean there": sqrt(h0 * rl["s2"]),
      "x at y = 55": (F(float(55)) - rl["b"][0]) / rl["b"][1]})
