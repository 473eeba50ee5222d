"""The rebuilt pendulum: the asymptotic state estimator that watches the cart alone, its error
dynamics written as three quadratic factors, the linear programme for its state at the takeover
and the search for its gains. Part of make_observer_trajectories.py."""

import itertools
import math

import numpy as np
from scipy.linalg import expm
from scipy.optimize import differential_evolution, linprog, minimize

from observer_model import (A, C, FRAMES, GENERATIONS, POPULATION, REBUILT_RANGE, SEED, SHOWN, SHOWN_AT,
                            STEP_S, TO_STATE, UNIT, WORKERS, changes_of_step, gains_for, largest_given_steps,
                            screen_tangent, shown, stored_value)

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
