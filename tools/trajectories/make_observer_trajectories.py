#!/usr/bin/python3
"""Writes data/observer_trajectories, the lesson's comparison of the real double pendulum with the
one rebuilt by an asymptotic state estimator that watches the cart position alone, and works out
the gains that page 7 of the lesson prints.

Everything comes from the linearized model of page 4, dx/dt = A x with g = 9.8, y = c x with
c = (1 0 0 0 0 0), sampled every 0.05 s (frame 1 at t = 0). Degrees are turned into radians with
3.14, as the animation draws them. The list's fixed lines (1-6, 37, the first two pairs and the
last pair) are written exactly as they stand below; every other line is simulated:

* Page 7: the gains l with eig(A + l c) = the six eigenvalues of page 7, by Ackermann's formula,
  and the decimals the page prints, checked to place the eigenvalues within 0.05 1/s.
* The real pendulum: x(t) = exp(A t) x0. x0 is the Chebyshev fit of the model to the real values
  of every fixed line (the smallest largest miss, in units of the stored precision), under the
  condition that the 70 frames shown stay inside the stated ranges.
* The rebuilt pendulum: dx^/dt = A x^ - l (y - c x^), so the error e = x - x^ obeys
  de/dt = (A + l c) e, with every eigenvalue's real part at or below -1 1/s. The estimator takes
  over at frame 6 (from a state that rounds to line 6's positions) or at frame 7 (from any state),
  whichever joins lines 1-6 with the smaller jerk: the largest change of step (the second
  difference of the drawn values) at frames 6 to takeover + 1, in x^, theta1^ and theta2^ each
  divided by the largest step of that coordinate between given lines. For given gains that is a
  linear programme in the estimator's state, with these bounds: from frame 38 on each rebuilt
  value lies in its real twin's rounding cell and within half a last digit of it (both halves of
  every pair are equal because the error has decayed, not by a lucky rounding); the stated
  ranges; the right half of the screen (the drawing's edges cut in as tangents); every step no
  larger than the largest between given lines; the later changes of step, up to line 37, no
  larger than the given frames' own. The gains are searched around it by differential evolution
  with a fixed seed and polished by Nelder-Mead. Of the two rounding cells around each value the
  join draws, the combination with the smallest drawn jerk that the bounds allow is taken.
  From frame 38 on both halves of a pair are written from the simulation, and the tool stops
  with an error if the two would not be equal at the stored precision.

Needs numpy and scipy (Debian: apt-get install python3-numpy python3-scipy); runs in about five
minutes on four processes. Usage: make_observer_trajectories.py [LIST [NUMBERS]] (defaults: data/observer_trajectories
and tools/trajectories/observer_estimator.txt, the numbers the list was simulated from, which the
tests read to simulate it again).
"""

import itertools
import math
import os
import pathlib
import sys

import numpy as np
from scipy.linalg import expm
from scipy.optimize import differential_evolution, linprog, minimize

G = 9.8
A = np.array([
    [0, 1, 0, 0, 0, 0],
    [0, 0, 2 * G, 0, 0, 0],
    [0, 0, 0, 1, 0, 0],
    [0, 0, -4 * G, 0, G, 0],
    [0, 0, 0, 0, 0, 1],
    [0, 0, 2 * G, 0, -2 * G, 0],
])
C = np.array([1.0, 0, 0, 0, 0, 0])
STEP_S = 0.05
FRAMES = 71          # in the list; the animation reads the first 70
SHOWN = 70
DEG = 3.14 / 180     # the animation's degrees-to-radians
SHOWN_AT = [0, 2, 4]  # the state's components the list shows: x1, x3, x5
UNIT = np.array([0.001, 1.0, 1.0])      # the stored precision's last digit, m and degrees
TO_STATE = np.array([1.0, DEG, DEG])    # stored units to the model's
SEED = 1
POPULATION = 15      # the gains' search: differential evolution, 15 x 6 candidates
GENERATIONS = 80
WORKERS = 4          # processes the search's candidates are shared out to (the same result for any)

PAGE7_EIGENVALUES = [-4.8, -4.9, -5.0, -5.1, -5.2, -5.3]
PAGE7_ROWS = ("   -30.3, -323.65, -40.42576531,      ", " 503.2951326, 69.3911645, -121.6949591")

# The fixed lines, each exactly as stored (line number: text).
FIXED_LINES = {
    1: "-1.221,-1,75,0,-45,-45",
    2: "-1.208,1,70,-.044,-41,-45",
    3: "-1.195,4,62,-.169,-31,-45",
    4: "-1.178,8,51,-.354,-16,-43",
    5: "-1.153,13,37,-.569,0,-37",
    6: "-1.117,17,23,-.785,14,-28",
    37: "-1.21,-1,75,-1.211,-1,74",
    38: "-1.175,-2,71",
    39: "-1.175,-2,71",
    40: "-1.141,-1,63",
    41: "-1.141,-1,63",
    104: "-1.323,12,68",
    105: "-1.323,12,68",
}

# The stated ranges over the frames shown, in stored units: (low, high) of x, theta1, theta2.
REAL_RANGE = [(-1.393, -0.01), (-45, 35), (-58, 75)]
REBUILT_RANGE = [(-1.393, 0.0), (-45, 35), (-58, 77)]

# Screen geometry of the animation.
SCALE = 0.0208333
REAL_PIVOT, REBUILT_PIVOT = 136, 256
REAL_MAX_X, REBUILT_MIN_X, MAX_Y = 136, 179, 167



# ---- The fixed lines by frame -----------------------------------------------------------------

def fixed_frames():
    """{frame: (real triple or None, rebuilt triple or None)} in stored units."""
    frames = {}
    for line, text in FIXED_LINES.items():
        values = [float(v) for v in text.split(",")]
        if line <= 37:
            frames[line] = (values[:3], values[3:])
        else:
            frame = 38 + (line - 38) // 2
            real, rebuilt = frames.get(frame, (None, None))
            if (line - 38) % 2 == 0:
                real = values
            else:
                rebuilt = values
            frames[frame] = (real, rebuilt)
    return frames


def shown(state):
    """The list's view of a state: x in m, the angles in degrees."""
    return state[SHOWN_AT] / TO_STATE


# ---- Page 7 -----------------------------------------------------------------------------------

def characteristic_offsets():
    """det(sI - A - l c) = s^6 + a1 s^5 + ... + a6 with a = base + M l (exact for this A)."""
    base = np.poly(A)[1:]
    m = np.zeros((6, 6))
    for k in range(6):
        e = np.zeros(6)
        e[k] = 1
        m[:, k] = np.poly(A + np.outer(e, C))[1:] - base
    return base, m


def gains_for(polynomial):
    """The gains l whose error dynamics A + l c have the characteristic polynomial given by its
    coefficients a1..a6 (Ackermann's formula, written as the linear system it amounts to)."""
    base, m = characteristic_offsets()
    return np.linalg.solve(m, np.asarray(polynomial) - base)


def eigenvalues_of(gains):
    return np.linalg.eigvals(A + np.outer(gains, C))


def worst_placement_miss(found, wanted):
    """Largest distance between a wanted eigenvalue and its partner, over the best pairing."""
    return min(max(abs(f - w) for f, w in zip(order, wanted)) for order in itertools.permutations(found))


def page7():
    exact = gains_for(np.poly(PAGE7_EIGENVALUES)[1:])
    printed = np.array([float(v) for v in ",".join(PAGE7_ROWS).split(",") if v.strip()])
    miss = worst_placement_miss(eigenvalues_of(printed), PAGE7_EIGENVALUES)
    print("page 7: exact gains", " ".join(f"{v:.10f}" for v in exact), file=sys.stderr)
    print("page 7: printed", " ".join(f"{v:g}" for v in printed),
          f"place the eigenvalues within {miss:.4f} 1/s", file=sys.stderr)
    if miss > 0.05:
        raise SystemExit("page 7's printed gains do not place its eigenvalues within 0.05 1/s")
    return exact


# ---- The real pendulum ------------------------------------------------------------------------

def transitions():
    step = expm(A * STEP_S)
    out = [np.eye(6)]
    for _ in range(FRAMES - 1):
        out.append(step @ out[-1])
    return out


def real_start(frames, phi):
    """Chebyshev fit: the starting state with the smallest largest miss of the fixed real values
    (in half units of the stored precision), the frames shown kept inside the stated ranges."""
    rows, rhs = [], []
    for frame, (real, _) in sorted(frames.items()):
        for k, value in enumerate(real):
            row = phi[frame - 1][SHOWN_AT[k]] / TO_STATE[k] / (UNIT[k] / 2)
            rows += [np.append(row, -1), np.append(-row, -1)]
            rhs += [value / (UNIT[k] / 2), -value / (UNIT[k] / 2)]
    for frame in range(1, SHOWN + 1):
        for k, (low, high) in enumerate(REAL_RANGE):
            row = phi[frame - 1][SHOWN_AT[k]] / TO_STATE[k]
            # The stored (rounded) value stays inside: keep clear of the rounding boundary.
            rows += [np.append(row, 0), np.append(-row, 0)]
            rhs += [high + UNIT[k] / 2 - 1e-6, -(low - UNIT[k] / 2 + 1e-6)]
    cost = np.zeros(7)
    cost[6] = 1
    fit = linprog(cost, A_ub=np.array(rows), b_ub=np.array(rhs), bounds=[(None, None)] * 7)
    if not fit.success:
        raise SystemExit("no starting state keeps the real pendulum inside the stated ranges")
    return fit.x[:6], fit.x[6]


# ---- The rebuilt pendulum ---------------------------------------------------------------------

SLOWEST_DECAY = 1.01  # 1/s: every eigenvalue's real part at -1.01 or below, -1 with room to spare
TAKEOVERS = (6, 7)    # the frames the estimator may take over at
CAUGHT_UP = 38        # from this frame on both halves of a pair are equal
ROUNDING_ROOM = 1e-4  # of a last digit: how far from a rounding boundary a written value keeps
SCREEN_LEFT, SCREEN_RIGHT = 179.5, 318.5  # the rebuilt drawing, pixels (before rounding)
SCREEN_BOTTOM = 167.4
PAST_BOUND = 1000.0   # weight of any excess over a bound in the search's linear programme


def polynomial_of(q):
    """Three quadratic factors s^2 + a s + b; a >= 2 d and b >= d (a - d) with d = SLOWEST_DECAY
    put both roots of each at real part -d or less."""
    p = np.array([1.0])
    for k in range(3):
        p = np.convolve(p, [1.0, q[2 * k], q[2 * k + 1]])
    return p[1:]


def factors_of(u):
    """The search's variables as the quadratic factors s^2 + a s + b: per factor the decades
    above the slowest allowed of the decay sigma = a / 2 and of the room m = b - d (a - d)."""
    q = []
    for k in range(3):
        a = 2 * (SLOWEST_DECAY + 10.0 ** u[2 * k])
        q += [a, SLOWEST_DECAY * (a - SLOWEST_DECAY) + 10.0 ** u[2 * k + 1]]
    return np.array(q)


def stored_value(k, v):
    """The value a stored item shows, from the model's value in stored units."""
    return float(position_text(v)) if k == 0 else float(angle_text(v))


def changes_of_step(drawn):
    """The second differences of drawn frames: entry i is the change of step at the middle frame."""
    return drawn[2:] - 2 * drawn[1:-1] + drawn[:-2]


class Estimator:
    """The rebuilt pendulum for one takeover frame. For given gains every value the estimator
    draws is an affine function of its state z at the takeover, and so is every bound: the best
    state for those gains is a linear programme, and the gains are searched around it."""

    def __init__(self, frames, real, takeover):
        self.real = real
        self.frames = frames
        self.takeover = takeover
        self.given = np.array([frames[f][1] for f in range(1, 7)])
        given_late = np.array([frames[f][1] for f in (37, 38, 39)])
        # The given frames' own changes of step (frames 2-5 and 38) and steps, per coordinate.
        self.fixed_change = np.maximum(np.abs(changes_of_step(self.given)).max(axis=0),
                                       np.abs(changes_of_step(given_late)).max(axis=0))
        self.scale = np.maximum(np.abs(np.diff(self.given, axis=0)).max(axis=0),
                                np.abs(np.diff(given_late, axis=0)).max(axis=0))
        self.largest_steps = largest_given_steps(frames)
        # The join: every change of step that involves line 6 or the frame the estimator starts
        # from, frames 6 to takeover + 1. The later ones, up to line 37's join, stay within the
        # given frames' own.
        self.join = list(range(6, takeover + 2))
        self.later = list(range(takeover + 2, 38))
        self.join_drawn = sorted({f for j in self.join for f in (j - 1, j, j + 1) if f > 6})
        tail = np.array([shown(s) for s in real[CAUGHT_UP - 1:FRAMES]])
        # The rounding cell (in last digits) each real value of the caught-up frames is written in.
        self.tail_cells = np.array([[round(stored_value(k, v) / UNIT[k]) for k, v in enumerate(row)]
                                    for row in tail])

    def affine(self, gains):
        """The shown values of each frame from the takeover on as (constant, matrix on z): the
        rebuilt state is real_f - P^(f - takeover) (real_takeover - z), P one frame's error step."""
        step = expm((A + np.outer(gains, C)) * STEP_S)
        to_shown = np.zeros((3, 6))
        for k, i in enumerate(SHOWN_AT):
            to_shown[k, i] = 1 / TO_STATE[k]
        power = np.eye(6)
        at_takeover = self.real[self.takeover - 1]
        const, lin = {}, {}
        for f in range(self.takeover, FRAMES + 1):
            const[f] = to_shown @ (self.real[f - 1] - power @ at_takeover)
            lin[f] = to_shown @ power
            power = step @ power
        return const, lin

    def drawn_affine(self, const, lin, f):
        """Drawn values of frame f as (constant, matrix on z): the fixed lines as given."""
        if f <= 6 or f == 37:
            return np.array(self.frames[f][1], dtype=float), np.zeros((3, 6))
        return const[f], lin[f]

    def programme(self, const, lin, cuts=(), cells=()):
        """The linear programme over v = (z, t, excess), each row G v <= h in last digits (or
        pixels): the join's changes of step at most t times the largest given step, every other
        bound exceeded by at most the excess, which the search weighs heavily so that an estimator
        out of bounds still shows the way back. cuts: tangents of the drawing's edges at earlier
        solutions, (frame, edge, shown values); cells: (frame, coordinate, last digits) a drawn
        value must round to."""
        rows, rhs, labels = [], [], []

        def at_most(c0, c1, bound, scale, label, on_t=False):
            row = np.zeros(8)
            row[:6] = c1 / scale
            row[6] = -1 if on_t else 0
            row[7] = -1
            rows.append(row)
            rhs.append((bound - c0) / scale)
            labels.append(label)

        drawn = {f: self.drawn_affine(const, lin, f) for f in range(5, 39)}
        for j in self.join + self.later:
            c0 = drawn[j + 1][0] - 2 * drawn[j][0] + drawn[j - 1][0]
            c1 = drawn[j + 1][1] - 2 * drawn[j][1] + drawn[j - 1][1]
            for k in range(3):
                if j in self.join:
                    for sign in (1, -1):
                        at_most(sign * c0[k], sign * c1[k], 0.0, self.scale[k], f"join, frame {j}", True)
                else:
                    for sign in (1, -1):
                        at_most(sign * c0[k], sign * c1[k], self.fixed_change[k], UNIT[k],
                                f"change of step, frame {j}")
        # Steps no larger than the largest between given lines, with half a last digit's room
        # for the rounding of each end the estimator draws.
        for f in range(6, 37):
            c0 = drawn[f + 1][0] - drawn[f][0]
            c1 = drawn[f + 1][1] - drawn[f][1]
            ends = (f > 6) + (f + 1 != 37)
            for k in range(3):
                for sign in (1, -1):
                    at_most(sign * c0[k], sign * c1[k], self.largest_steps[k] - ends * UNIT[k] / 2, UNIT[k],
                            f"step, frames {f}-{f + 1}")
        # The stated ranges over the frames drawn from the estimator.
        for f in range(self.takeover, SHOWN + 1):
            for k, (low, high) in enumerate(REBUILT_RANGE):
                at_most(const[f][k], lin[f][k], high + UNIT[k] / 2 - 1e-3 * UNIT[k], UNIT[k], f"range, frame {f}")
                at_most(-const[f][k], -lin[f][k], -(low - UNIT[k] / 2 + 1e-3 * UNIT[k]), UNIT[k],
                        f"range, frame {f}")
        # Caught up from frame 38: each value in its real twin's rounding cell, and the error
        # below half a last digit.
        for i, f in enumerate(range(CAUGHT_UP, FRAMES + 1)):
            real_shown = shown(self.real[f - 1])
            for k in range(3):
                cell = self.tail_cells[i][k]
                at_most(const[f][k], lin[f][k], (cell + 0.5 - ROUNDING_ROOM) * UNIT[k], UNIT[k],
                        f"rounding cell, frame {f}")
                at_most(-const[f][k], -lin[f][k], -(cell - 0.5 + ROUNDING_ROOM) * UNIT[k], UNIT[k],
                        f"rounding cell, frame {f}")
                half = (0.5 - ROUNDING_ROOM) * UNIT[k]
                at_most(const[f][k], lin[f][k], real_shown[k] + half, UNIT[k], f"half a digit, frame {f}")
                at_most(-const[f][k], -lin[f][k], half - real_shown[k], UNIT[k], f"half a digit, frame {f}")
        for f, edge, point in cuts:
            value, gradient = screen_tangent(edge, point)
            c0 = value - gradient @ point + gradient @ const[f]
            c1 = gradient @ lin[f]
            if edge in ("bottom", "right"):
                at_most(c0, c1, SCREEN_BOTTOM if edge == "bottom" else SCREEN_RIGHT, 1.0, f"screen {edge}, frame {f}")
            else:
                at_most(-c0, -c1, -SCREEN_LEFT, 1.0, f"screen {edge}, frame {f}")
        for f, k, n in cells:
            at_most(const[f][k], lin[f][k], (n + 0.5 - ROUNDING_ROOM) * UNIT[k], UNIT[k], f"drawn, frame {f}")
            at_most(-const[f][k], -lin[f][k], -(n - 0.5 + ROUNDING_ROOM) * UNIT[k], UNIT[k], f"drawn, frame {f}")
        bounds = [(None, None)] * 6 + [(0, None)] * 2
        if self.takeover == 6:
            # Line 6 shows the estimator's start: its positions round to the line's.
            for k, i in enumerate(SHOWN_AT):
                room = (0.5 - ROUNDING_ROOM) * UNIT[k]
                bounds[i] = ((self.given[5][k] - room) * TO_STATE[k], (self.given[5][k] + room) * TO_STATE[k])
        return np.array(rows), np.array(rhs), bounds, labels

    def solve(self, gains, cells=(), rounds=12):
        """The best estimator state at the takeover for these gains, with the drawing's edges
        cut in as tangents until it stays on its half: (cost, z, t, excess)."""
        const, lin = self.affine(gains)
        cuts, cut_at = [], set()
        cost = np.array([0.0] * 6 + [1.0, PAST_BOUND])
        for _ in range(rounds):
            G, h, bounds, self.labels = self.programme(const, lin, cuts, cells)
            fit = linprog(cost, A_ub=G, b_ub=h, bounds=bounds, method="highs")
            if not fit.success:
                return math.inf, None, math.inf, math.inf
            self.last_fit = fit
            z = fit.x[:6]
            new = []
            for f in range(self.takeover, SHOWN + 1):
                point = const[f] + lin[f] @ z
                for edge in ("left1", "left2", "bottom", "right"):
                    value, _ = screen_tangent(edge, point)
                    near = value < SCREEN_LEFT + 1 if edge.startswith("left") else (
                        value > (SCREEN_BOTTOM if edge == "bottom" else SCREEN_RIGHT) - 1)
                    if near and (f, edge) not in cut_at:
                        new.append((f, edge, point))
                        cut_at.add((f, edge))
            if not new:
                break
            cuts += new
        return fit.fun, z, fit.x[6], fit.x[7]

    def value(self, u):
        with np.errstate(all="ignore"):
            return self.solve(gains_for(polynomial_of(factors_of(u))))[0]

    def drawn_join(self, gains, z):
        """The largest change of step of the join as drawn (stored values), per coordinate."""
        const, lin = self.affine(gains)
        drawn = {}
        for f in range(5, self.takeover + 3):
            c0, c1 = self.drawn_affine(const, lin, f)
            drawn[f] = np.array([stored_value(k, v) for k, v in enumerate(c0 + c1 @ z)]) if f > 6 else c0
        return np.max([np.abs(drawn[j + 1] - 2 * drawn[j] + drawn[j - 1]) for j in self.join], axis=0)

    def round_well(self, gains, z):
        """The state, near the best, whose drawn join changes step the least: each value the join
        draws from the estimator is put into one of the two rounding cells around its best value,
        the combinations tried from the smallest drawn changes of step up (the largest first, in
        the largest given steps, then the next), the first the bounds allow taken. Returns (z,
        the drawn join's largest change of step per coordinate)."""
        const, lin = self.affine(gains)
        drawn_at = self.join_drawn
        near = {(f, k): np.floor((const[f][k] + lin[f][k] @ z) / UNIT[k]) for f in drawn_at for k in range(3)}
        rank = lambda changes: tuple(np.round(np.sort(changes / self.scale)[::-1], 9))
        choices = []
        for pick in itertools.product((0, 1), repeat=3 * len(drawn_at)):
            cells = {(f, k): near[f, k] + pick[3 * i + k] for i, f in enumerate(drawn_at) for k in range(3)}
            value = lambda f, k: cells[f, k] * UNIT[k] if f > 6 else self.given[f - 1][k]
            changes = np.max([[abs(value(j + 1, k) - 2 * value(j, k) + value(j - 1, k)) for k in range(3)]
                              for j in self.join], axis=0)
            choices.append((rank(changes), pick, cells, changes))
        choices.sort(key=lambda c: (c[0], c[1]))
        as_found = rank(self.drawn_join(gains, z))
        for key, _, cells, changes in choices:
            if key >= as_found:
                break
            _, found, _, excess = self.solve(gains, [(f, k, n) for (f, k), n in cells.items()])
            if found is not None and excess <= 1e-9:
                return found, np.round(changes, 6)
        return z, self.drawn_join(gains, z)

    def run(self, gains, start):
        """Errors and rebuilt states, frame by frame from the takeover (None before it)."""
        step = expm((A + np.outer(gains, C)) * STEP_S)
        e = self.real[self.takeover - 1] - start
        errors = [None] * (self.takeover - 1)
        for _ in range(self.takeover, FRAMES + 1):
            errors.append(e)
            e = step @ e
        rebuilt = [None if err is None else r - err for r, err in zip(self.real, errors)]
        return errors, rebuilt


def screen_tangent(kind, shown_values):
    """An edge of the rebuilt drawing (pixels) and its gradient in the shown values (m, degrees):
    left1 and left2 the left edges of the erase boxes on spheres 1 and 2, right the right edge of
    sphere 2's box, bottom the lower sphere's centre below the rail's row 69."""
    x, t1, t2 = shown_values
    s1, s2 = math.sin(t1 * DEG), math.sin(t2 * DEG)
    c1, c2 = math.cos(t1 * DEG), math.cos(t2 * DEG)
    p = x / SCALE + REBUILT_PIVOT
    if kind == "left1":
        return p + 50 * s1 - 5, np.array([1 / SCALE, 50 * DEG * c1, 0])
    if kind == "left2":
        return p + 50 * s1 + 50 * s2 - 5, np.array([1 / SCALE, 50 * DEG * c1, 50 * DEG * c2])
    if kind == "right":
        return p + 50 * s1 + 50 * s2 + 5, np.array([1 / SCALE, 50 * DEG * c1, 50 * DEG * c2])
    return 50 * c1 + 50 * c2 + 69, np.array([0, -50 * DEG * s1, -50 * DEG * s2])


def drawing_extent(frames, pivot):
    """Leftmost, rightmost and lowest pixel of each drawn pendulum with its erase boxes."""
    p = frames[:, 0] / SCALE + pivot
    a1, b1 = -50 * np.sin(frames[:, 1] * DEG), 50 * np.cos(frames[:, 1] * DEG)
    a2, b2 = -50 * np.sin(frames[:, 2] * DEG), 50 * np.cos(frames[:, 2] * DEG)
    xs = np.stack([p, p - a1 - 5, p - a1 + 5, p - a1 - a2 - 5, p - a1 - a2 + 5])
    return xs.min(axis=0), xs.max(axis=0), np.maximum(b1 + 69, b1 + b2 + 69)


def largest_given_steps(frames):
    """The largest frame-to-frame step between consecutive given lines, per kind: metres (x and
    x^ alike) and degrees (all four angles), as (metres, degrees, degrees)."""
    metres = degrees = 0.0
    for f in list(range(1, 6)) + [37, 38]:
        a = np.array(frames[f][0] + frames[f][1])
        b = np.array(frames[f + 1][0] + frames[f + 1][1])
        steps = np.abs(b - a)
        metres = max(metres, steps[[0, 3]].max())
        degrees = max(degrees, steps[[1, 2, 4, 5]].max())
    return np.array([metres, degrees, degrees])


def fit_estimator(est):
    """Gains (as the search's variables) for one takeover: differential evolution with a fixed
    seed over the three factors, then a Nelder-Mead polish of the best."""
    bounds = [(-3.0, 1.7), (-3.0, 3.5)] * 3
    with np.errstate(all="ignore"):
        found = differential_evolution(est.value, bounds, seed=SEED, popsize=POPULATION,
                                       maxiter=GENERATIONS, tol=1e-10, polish=False, init="sobol",
                                       workers=WORKERS, updating="deferred")
        polished = minimize(est.value, found.x, method="Nelder-Mead",
                            options={"xatol": 1e-9, "fatol": 1e-12, "maxiter": 4000})
    return polished.x if polished.fun <= found.fun else found.x


# ---- Output -----------------------------------------------------------------------------------

def position_text(v):
    """Three decimals, no zero before the point, trailing zeros dropped: -.044, -1.21, 0."""
    text = f"{round(v, 3):.3f}".rstrip("0").rstrip(".")
    if text in ("-0", ""):
        text = "0"
    return text.replace("-0.", "-.") if text.startswith("-0.") else (
        text[1:] if text.startswith("0.") else text)


def angle_text(v):
    return str(int(math.floor(v + 0.5)))


def triple_text(state):
    x, t1, t2 = shown(state)
    return ",".join([position_text(x), angle_text(t1), angle_text(t2)])


def build_lines(real, rebuilt):
    lines = []
    for i in range(37):
        frame = i + 1
        lines.append(FIXED_LINES.get(frame) or triple_text(real[i]) + "," + triple_text(rebuilt[i]))
    for i in range(37, FRAMES):
        line = 38 + 2 * (i - 37)
        if triple_text(real[i]) != triple_text(rebuilt[i]):
            raise SystemExit(f"frame {i + 1}: the rebuilt pendulum is not yet equal at the stored precision")
        if line in FIXED_LINES:
            lines += [FIXED_LINES[line], FIXED_LINES[line + 1]]
            continue
        lines += [triple_text(real[i]), triple_text(rebuilt[i])]
    return lines


def check_drawing(lines):
    """Stops unless the written list keeps the stated ranges, the right half of the screen and
    the steps of the given lines, as the animation draws its stored values."""
    numbers = [float(v) for line in lines for v in line.split(",")]
    stored = np.array(numbers[:6 * SHOWN]).reshape(SHOWN, 6)
    for k, (low, high) in enumerate(REBUILT_RANGE):
        if stored[:, 3 + k].min() < low or stored[:, 3 + k].max() > high:
            raise SystemExit(f"the rebuilt pendulum leaves its stated range in coordinate {k + 1}")
    left, right, bottom = drawing_extent(stored[:, 3:], REBUILT_PIVOT)
    if np.floor(left + 0.5).min() < REBUILT_MIN_X or np.floor(right + 0.5).max() > 319 or \
            np.floor(bottom + 0.5).max() > MAX_Y:
        raise SystemExit("the rebuilt pendulum leaves the right half of the screen")
    steps = np.abs(np.diff(stored, axis=0))
    limits = largest_given_steps(fixed_frames())
    if steps[:, [0, 3]].max() > limits[0] + 1e-9 or steps[:, [1, 2, 4, 5]].max() > limits[1]:
        raise SystemExit("a step between frames is larger than the largest between given lines")


def drawn_rebuilt(lines):
    """The rebuilt pendulum's stored values, frame by frame, as the animation reads the list."""
    numbers = [float(v) for line in lines for v in line.split(",")]
    return np.array(numbers[:6 * FRAMES]).reshape(FRAMES, 6)[:, 3:]


def join_changes(est, lines):
    """The stored list's largest change of step per coordinate at the join (frames 6 to the
    takeover + 1) and over the later frames up to line 37's join."""
    changes = np.abs(changes_of_step(drawn_rebuilt(lines)))  # row i: frame i + 2
    at = lambda frames_of: changes[[f - 2 for f in frames_of]].max(axis=0)
    return at(est.join), at(est.later)


def report(frames, real, est, errors, rebuilt, gains, start, miss, lines):
    out = sys.stderr
    print(f"real start x0 = ({', '.join(f'{v:.5f}' for v in real[0])});"
          f" largest miss of a fixed real value {miss / 2:.3f} of its last digit", file=out)
    for frame, (r, _) in sorted(frames.items()):
        print(f"  frame {frame:2}: real {shown(real[frame - 1]).round(4)} stored {r}", file=out)
    print(f"estimator takes over at frame {est.takeover}; gains l =", " ".join(f"{v:.4f}" for v in gains), file=out)
    print("eigenvalues of A + l c:", " ".join(f"{z.real:.3f}{z.imag:+.3f}i" for z in
                                             sorted(eigenvalues_of(gains), key=lambda z: z.real)), file=out)
    print(f"estimator state at frame {est.takeover}:", " ".join(f"{v:.4f}" for v in start), file=out)
    print("frame  |e| (state)   error in stored half units (x, theta1, theta2)", file=out)
    for i in range(est.takeover - 1):
        e = shown(real[i]) - np.array(frames[i + 1][1])
        print(f"  {i + 1:2}   {np.linalg.norm(e * TO_STATE):.3e}   " +
              " ".join(f"{v:10.3g}" for v in e / (UNIT / 2)) + "   (the given line; positions only)", file=out)
    for i in range(est.takeover - 1, FRAMES):
        e = errors[i]
        print(f"  {i + 1:2}   {np.linalg.norm(e):.3e}   " +
              " ".join(f"{v:10.3g}" for v in shown(e) / (UNIT / 2)), file=out)
    tail = np.array([np.abs(shown(e)) / (UNIT / 2) for e in errors[CAUGHT_UP - 1:]])
    print(f"largest error from frame {CAUGHT_UP}, in half digits:", tail.max(axis=0).round(4), file=out)
    join, later = join_changes(est, lines)
    print("fixed frames' largest change of step (x^ m, theta1^, theta2^ degrees):", est.fixed_change, file=out)
    print(f"change of step at the join (frames {est.join[0]}-{est.join[-1]}):", join.round(3), file=out)
    print(f"largest change of step, frames {est.later[0]}-{est.later[-1]}:", later.round(3), file=out)


def write_whole(path, text):
    """Replaces the file only once the new text is written in full beside it."""
    part = path.with_name(path.name + ".part")
    part.write_text(text)
    os.replace(part, path)


def main():
    root = pathlib.Path(__file__).resolve().parents[2]
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "data" / "observer_trajectories"
    params = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else pathlib.Path(__file__).with_name("observer_estimator.txt")
    for path in (out, params):
        if not path.parent.is_dir() or not os.access(path.parent, os.W_OK):
            raise SystemExit(f"cannot write {path}: {path.parent} is not a writable folder")
        if path.is_dir():
            raise SystemExit(f"cannot write {path}: it is a folder")
    page7()
    frames = fixed_frames()
    phi = transitions()
    x0, miss = real_start(frames, phi)
    real = [p @ x0 for p in phi]
    best = None
    for takeover in TAKEOVERS:
        est = Estimator(frames, real, takeover)
        gains = gains_for(polynomial_of(factors_of(fit_estimator(est))))
        _, start, join, excess = est.solve(gains)
        if excess > 1e-9:
            print(f"takeover at frame {takeover}: no estimator keeps every bound", file=sys.stderr)
            continue
        start, drawn = est.round_well(gains, start)
        key = ((drawn / est.scale).max(), join)
        print(f"takeover at frame {takeover}: largest change of step at the join {join:.4f} of the"
              f" largest given steps {est.scale} (x^ m, theta1^, theta2^ degrees), that is"
              f" {(join * est.scale).round(4)}; drawn {drawn}", file=sys.stderr)
        if best is None or key < best[0]:
            best = (key, est, gains, start)
    if best is None:
        raise SystemExit("no estimator found that keeps every bound")
    _, est, gains, start = best
    if max(z.real for z in eigenvalues_of(gains)) > -1:
        raise SystemExit("the estimator's error dynamics are not fast enough")
    errors, rebuilt = est.run(gains, start)
    if max(np.abs(shown(e) / UNIT).max() for e in errors[CAUGHT_UP - 1:]) >= 0.5:
        raise SystemExit(f"the error is not below half a last digit from frame {CAUGHT_UP} on")
    lines = build_lines(real, rebuilt)
    check_drawing(lines)
    report(frames, real, est, errors, rebuilt, gains, start, miss, lines)
    write_whole(out, "\n".join(lines) + "\n")
    print(f"wrote {len(lines)} lines to {out}", file=sys.stderr)
    write_whole(params, estimator_text(x0, gains, start, est.takeover))
    print(f"wrote the simulation's numbers to {params}", file=sys.stderr)


def estimator_text(x0, gains, start, takeover):
    """The numbers the list was simulated from, for the tests that simulate it again."""
    def row(values):
        return " ".join(repr(float(v)) for v in values)
    return (f"# written by tools/trajectories/make_observer_trajectories.py; frames 0.05 s apart, frame 1 at t = 0\n"
            f"real_start {row(x0)}\n"
            f"gains {row(gains)}\n"
            f"takeover_frame {takeover}\n"
            f"estimator_at_takeover {row(start)}\n")


if __name__ == "__main__":
    main()
