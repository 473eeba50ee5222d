#!/usr/bin/env python3
"""The figures of the lab's table of eigenvalue sets, worked out apart from the program.

Ackermann's gains l = -p(A) O^-1 e6 in exact rationals (g = 49/5), each printed with the fewest
significant digits (1 to 15, as the lab tries them) whose roots of det(sI - A - l c) all lie
within 0.004 of the wanted ones; the roots by mpmath at 60 digits. Prints one line a case:
output, typed, digits, the printed gains, the roots to three decimals, the worst miss.
Run: python3 tests/lab/independent_roots.py
"""
import sys
from fractions import Fraction as F
from itertools import permutations

import mpmath

mpmath.mp.dps = 60
G = F(49, 5)
B = [[0, 1, 0, 0, 0, 0], [0, 0, 2, 0, 0, 0], [0, 0, 0, 1, 0, 0],
     [0, 0, -4, 0, 1, 0], [0, 0, 0, 0, 0, 1], [0, 0, 2, 0, -2, 0]]
A = [[F(B[i][j]) * (G if i % 2 else 1) for j in range(6)] for i in range(6)]


def mul(x, y):
    return [[sum(x[i][k] * y[k][j] for k in range(6)) for j in range(6)] for i in range(6)]


def solve(m, b):
    n = len(b)
    a = [row[:] + [b[i]] for i, row in enumerate(m)]
    for col in range(n):
        piv = next(r for r in range(col, n) if a[r][col] != 0)
        a[col], a[piv] = a[piv], a[col]
        for r in range(n):
            if r != col and a[r][col] != 0:
                f = a[r][col] / a[col][col]
                a[r] = [a[r][k] - f * a[col][k] for k in range(n + 1)]
    return [a[i][n] / a[i][i] for i in range(n)]


def poly_with_roots(roots):
    p = [mpmath.mpc(1)]  # highest power first
    for z in roots:
        p = [a - z * b for a, b in zip(p + [0], [0] + p)]
    return [mpmath.re(a) for a in p]


def gains(c, wanted):
    rows, r = [], [F(v) for v in c]
    for _ in range(6):
        rows.append(r)
        r = [sum(r[i] * A[i][j] for i in range(6)) for j in range(6)]
    # O^T q = e6 gives q = O^-1 e6 as a column: solve O q = e6.
    q = solve(rows, [F(0)] * 5 + [F(1)])
    coeffs = poly_with_roots([mpmath.mpc(z) for z in wanted])
    # p(A) with rational coefficients read from the decimal wanted values (exact enough: 60 digits)
    coeffs = [F(str(mpmath.nstr(a, 50))) for a in coeffs]
    pa = [[F(0)] * 6 for _ in range(6)]
    for a in coeffs:
        pa = mul(pa, A)
        for i in range(6):
            pa[i][i] += a
    return [-sum(pa[i][k] * q[k] for k in range(6)) for i in range(6)]


def error_roots(c, l):
    m = [[mpmath.mpf(A[i][j].numerator) / A[i][j].denominator + mpmath.mpf(l[i]) * c[j]
          for j in range(6)] for i in range(6)]
    cp = mpmath.charpoly(m) if hasattr(mpmath, "charpoly") else None
    if cp is None:
        # Faddeev-LeVerrier in 60 digits
        n, mk, cp = 6, mpmath.matrix(m), [mpmath.mpf(1)]
        M = mpmath.matrix(m)
        for k in range(1, n + 1):
            ck = -sum(mk[i, i] for i in range(n)) / k
            cp.append(ck)
            mk = M * (mk + ck * mpmath.eye(n))
    return mpmath.polyroots(cp, maxsteps=500, extraprec=400)


def gain_text(v, digits):
    import math
    if v == 0:
        return "0"
    mag = math.floor(math.log10(abs(v)))
    out = f"{v:.{max(0, digits - 1 - mag)}f}"
    if "." in out:
        out = out.rstrip("0").rstrip(".")
    return "0" if out == "-0" else out


def worst_miss(found, wanted):
    return min(max(abs(found[o[i]] - w) for i, w in enumerate(wanted)) for o in permutations(range(len(found))))


def typed_values(typed):
    if "," not in typed:
        s = abs(float(typed))
        return [complex(-s - 0.1 * k) for k in range(6)]
    out = []
    for item in typed.split(","):
        z = complex(item.replace(" ", "").replace("i", "j"))
        out.append(z)
        if z.imag:
            out.append(z.conjugate())
    return out


CASES = [([1, 0, 0, 0, 0, 0], "5"), ([1, 0, 0, 0, 0, 0], "20"), ([1, 0, 0, 0, 0, 0], "99.5"),
         ([1, 0, 0, 0, 0, 0], "-100,-99,-98,-97,-96,-95"), ([1, 0, 1, 0, 0, 0], "-100,-99,-98,-97,-96,-95"),
         ([1, 0, 1, 0, 0, 0], "20"), ([1, 0, 0, 0, 0, 0], "-2+3i,-3+1i,-5,-6"),
         ([1, 0, 1, 0, 0, 0], "-1+2i,-1.5+0.5i,-4+4i"),
         ([1, 0, 0, 0, 0, 0], "-0.5,-1,-10,-20,-50,-100")]

if __name__ == "__main__":
    for c, typed in CASES:
        wanted = typed_values(typed)
        exact = gains(c, [mpmath.mpc(z.real, z.imag) for z in wanted])
        for digits in range(1, 16):
            text = [gain_text(float(v), digits) for v in exact]
            roots = error_roots(c, [mpmath.mpf(t) for t in text])
            miss = worst_miss(roots, [mpmath.mpc(z.real, z.imag) for z in wanted])
            if miss <= 0.004:
                break
        roots = sorted(roots, key=lambda z: (-round(float(mpmath.re(z)) * 1000), -round(float(mpmath.im(z)) * 1000)))
        shown = ", ".join(mpmath.nstr(z, 8) for z in roots)
        print(f"c={''.join(map(str, c))} {typed!r} digits={digits} miss={mpmath.nstr(miss, 6)}")
        print("   gains", " ".join(text))
        print("   roots", " ".join(f"{float(mpmath.re(z)):.6f}{float(mpmath.im(z)):+.6f}i" for z in roots))
        if "--table" in sys.argv:
            cells = ", ".join(f'{{{mpmath.nstr(mpmath.re(z), 12)}, {mpmath.nstr(mpmath.im(z), 12)}}}' for z in roots)
            gains_cells = ", ".join(f'"{t}"' for t in text)
            print(f'    {{{{{", ".join(map(str, c))}}}, "{typed}", {digits}, {{{gains_cells}}},\n     {{{cells}}}, {mpmath.nstr(miss, 6)}}},')
