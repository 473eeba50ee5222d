#!/usr/bin/env python3
"""The figures of the lab's test of the full pendulum's equations, worked out apart from the program.

The Lagrangian of a cart (mass M, at x, pushed by F along the rail) carrying two point masses
m1, m2 on massless rods l1, l2 (angles a, b from the downward vertical) is written out from the
masses' positions; sympy takes its derivatives and solves Lagrange's equations for the three
accelerations, and mpmath evaluates them at 30 digits at each state of the table, with every
figure an exact rational. Prints one line a case: the case's name, then x2', x4', x6' and the
energy T + V.
Run: python3 tests/lab/nonlinear_reference.py
"""
import sympy as sp

t = sp.symbols("t")
M, m1, m2, l1, l2, g, F = sp.symbols("M m1 m2 l1 l2 g F")
x, a, b = (sp.Function(n)(t) for n in ("x", "a", "b"))

# The positions of the two masses, the height upwards.
p1 = (x + l1 * sp.sin(a), -l1 * sp.cos(a))
p2 = (p1[0] + l2 * sp.sin(b), p1[1] - l2 * sp.cos(b))
speed2 = lambda p: sp.diff(p[0], t) ** 2 + sp.diff(p[1], t) ** 2
T = sp.Rational(1, 2) * (M * sp.diff(x, t) ** 2 + m1 * speed2(p1) + m2 * speed2(p2))
V = g * (m1 * p1[1] + m2 * p2[1])
L = T - V

accelerations = [sp.diff(q, t, 2) for q in (x, a, b)]
equations = [sp.diff(sp.diff(L, sp.diff(q, t)), t) - sp.diff(L, q) - force
             for q, force in ((x, F), (a, 0), (b, 0))]

# (name, parameters M m1 m2 l1 l2 g F, state x1..x6), every figure as the C++ test writes it.
R = sp.Rational
CASES = [
    ("game", (1, 1, 1, 1, 1, R(49, 5), 0), (R(-3, 5), R(1, 4), R(7, 10), R(-1, 2), -1, R(3, 10))),
    ("uneven", (2, R(3, 2), R(1, 2), R(6, 5), R(4, 5), R(49, 5), R(3, 4)),
     (R(1, 10), R(-2, 5), R(6, 5), R(9, 10), R(-13, 10), R(-7, 5))),
    ("upside", (R(5, 2), R(1, 3), R(7, 4), R(1, 2), R(3, 2), R(981, 100), -2),
     (0, 1, R(31, 10), R(-1, 5), 2, R(5, 2))),
]

for name, params, state in CASES:
    values = dict(zip((M, m1, m2, l1, l2, g, F), params))
    xs = [sp.Symbol(f"s{i}") for i in range(6)]
    # The functions of t and their rates replaced by the state's figures, highest order first.
    us = sp.symbols("u0:3")
    swap = {sp.diff(q, t, 2): u for q, u in zip((x, a, b), us)}
    swap1 = {sp.diff(x, t): xs[1], sp.diff(a, t): xs[3], sp.diff(b, t): xs[5]}
    swap0 = {x: xs[0], a: xs[2], b: xs[4]}
    at = dict(zip(xs, state))
    at_state = lambda e: e.subs(swap).subs(swap1).subs(swap0).subs(values).subs(at)
    # Lagrange's equations are linear in the accelerations: solved exactly at the state.
    solved = sp.solve([at_state(e) for e in equations], us, dict=True)[0]
    out = [sp.N(solved[u], 30) for u in us]
    out.append(sp.N(at_state(T + V), 30))
    print(name, " ".join(str(v) for v in out))
