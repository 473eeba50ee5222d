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
  de/dt = (A + l c) e. The estimator takes over at frame 6 from the state that line 6 shows (its
  positions exactly, its velocities chosen); its gains have every eigenvalue's real part at or
  below -1 1/s. Gains and velocities are chosen (SLSQP from several starts with a fixed seed) to
  continue the motion of lines 4-6 as smoothly as possible, with the error below a fraction of
  the stored precision from frame 38 on, the stated ranges, and the drawing on the right half.
  From frame 38 on both halves of a pair are written from the simulation, and the tool stops
  with an error if the two would not be equal at the stored precision.

Needs numpy and scipy (Debian: apt-get install python3-numpy python3-scipy); runs in about a
minute. Usage: make_observer_trajectories.py [LIST [NUMBERS]] (defaults: data/observer_trajectories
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
from scipy.optimize import linprog, minimize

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
TAKEOVER = 6         # the frame from which the estimator's own motion is shown
SEED = 1
STARTS = 120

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
PIXELS_PER_UNIT = np.array([1 / SCALE, 50 * DEG, 50 * DEG])  # per m and per degree

ERROR_MARGIN = 0.5   # of the distance of a real value to the next rounding boundary, from frame 38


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


def polynomial_of(q):
    """Three quadratic factors s^2 + a s + b; a >= 2 d and b >= d (a - d) with d = SLOWEST_DECAY
    (the constraints below) put both roots of each at real part -d or less."""
    p = np.array([1.0])
    for k in range(3):
        p = np.convolve(p, [1.0, q[2 * k], q[2 * k + 1]])
    return p[1:]


class Estimator:
    def __init__(self, frames, real):
        self.real = real
        self.frames = frames
        rebuilt = {f: np.array(frames[f][1]) for f in (TAKEOVER - 2, TAKEOVER - 1, TAKEOVER)}
        self.at_takeover = rebuilt[TAKEOVER] * TO_STATE
        self.given_bend = (rebuilt[TAKEOVER] - 2 * rebuilt[TAKEOVER - 1] + rebuilt[TAKEOVER - 2])
        self.before = rebuilt[TAKEOVER - 1]
        self.last_given = rebuilt[TAKEOVER]
        tail = np.array([shown(s) for s in real[37:FRAMES]])
        boundary = np.abs((tail / UNIT - 0.5) - np.round(tail / UNIT - 0.5)) * UNIT
        # |error| allowed from frame 38 on, stored units: well inside the rounding of each value.
        self.allowed = np.minimum(ERROR_MARGIN * boundary, 0.1 * UNIT)
        self.largest_steps = largest_given_steps(frames)

    def start(self, velocities):
        x = np.zeros(6)
        x[SHOWN_AT] = self.at_takeover
        x[[1, 3, 5]] = velocities
        return x

    def run(self, gains, velocities):
        """Errors and rebuilt states, frame by frame from the takeover (None before it)."""
        step = expm((A + np.outer(gains, C)) * STEP_S)
        e = self.real[TAKEOVER - 1] - self.start(velocities)
        errors = [None] * (TAKEOVER - 1)
        for _ in range(TAKEOVER, FRAMES + 1):
            errors.append(e)
            e = step @ e
        rebuilt = [None if err is None else r - err for r, err in zip(self.real, errors)]
        return errors, rebuilt

    def unpack(self, q):
        return gains_for(polynomial_of(q[:6])), q[6:9]

    def bend(self, q):
        """How far frames 7 and 8 bend away from the given lines' motion, in screen pixels (48 a
        metre for the cart, 50 x 3.14 / 180 a degree for a sphere on its rod)."""
        _, rebuilt = self.run(*self.unpack(q))
        f7, f8 = shown(rebuilt[TAKEOVER]), shown(rebuilt[TAKEOVER + 1])
        first = f7 - 2 * self.last_given + self.before - self.given_bend
        second = f8 - 2 * f7 + self.last_given - self.given_bend
        r = np.concatenate([first, second]) * np.tile(PIXELS_PER_UNIT, 2)
        return float(r @ r)

    def margins(self, q):
        """Non-negative where every bound holds."""
        errors, rebuilt = self.run(*self.unpack(q))
        out = []
        tail = np.array([shown(e) for e in errors[37:FRAMES]])
        out.append((1 - np.abs(tail) / self.allowed).ravel())
        frames = np.array([shown(s) for s in rebuilt[TAKEOVER - 1:SHOWN]])
        for k, (low, high) in enumerate(REBUILT_RANGE):
            out.append((high + UNIT[k] / 2 - 1e-3 * UNIT[k] - frames[:, k]) / UNIT[k])
            out.append((frames[:, k] - (low - UNIT[k] / 2 + 1e-3 * UNIT[k])) / UNIT[k])
        left, _, bottom = drawing_extent(frames, REBUILT_PIVOT)
        out.append(left - (REBUILT_MIN_X + 0.5))
        out.append((MAX_Y + 0.4) - bottom)
        # The joins out of line 6 and into line 37.
        out.append((self.largest_steps - np.abs(shown(rebuilt[TAKEOVER]) - self.last_given)) / UNIT)
        out.append((self.largest_steps - np.abs(np.array(self.frames[37][1]) - shown(rebuilt[35]))) / UNIT)
        return np.concatenate(out)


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
    constraints = []
    for k in range(3):
        constraints.append({"type": "ineq", "fun": lambda q, k=k: q[2 * k] - 2 * SLOWEST_DECAY})
        constraints.append({"type": "ineq",
                            "fun": lambda q, k=k: q[2 * k + 1] - SLOWEST_DECAY * (q[2 * k] - SLOWEST_DECAY)})
    constraints.append({"type": "ineq", "fun": est.margins})
    rng = np.random.default_rng(SEED)
    best, best_key = None, None
    for _ in range(STARTS):
        q0 = []
        for _ in range(3):
            decay, turn = rng.uniform(2, 9), rng.uniform(0, 8)
            q0 += [2 * decay, decay * decay + turn * turn]
        q0 = np.array(q0 + list(rng.uniform(-6, 6, 3)))
        with np.errstate(all="ignore"):
            fit = minimize(est.bend, q0, method="SLSQP", constraints=constraints,
                           options={"maxiter": 300, "ftol": 1e-10})
            margins = np.nan_to_num(est.margins(fit.x), nan=-1e9)
        worst = max(0.0, -margins.min(), 2 * SLOWEST_DECAY - min(fit.x[0], fit.x[2], fit.x[4]))
        # The margins keep their own safety distance, so a hair's excess of the solver is harmless;
        # the written lines are checked against the bounds themselves below.
        key = (worst > 1e-2, worst if worst > 1e-2 else fit.fun)
        if best_key is None or key < best_key:
            best, best_key = fit.x, key
    if best_key[0]:
        raise SystemExit(f"no estimator found that keeps every bound (worst excess {best_key[1]:.3g})")
    # Onto the stable side exactly, past the solver's tolerance.
    for k in range(3):
        best[2 * k] = max(best[2 * k], 2 * SLOWEST_DECAY)
        best[2 * k + 1] = max(best[2 * k + 1], SLOWEST_DECAY * (best[2 * k] - SLOWEST_DECAY))
    return best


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
        if line in FIXED_LINES:
            lines += [FIXED_LINES[line], FIXED_LINES[line + 1]]
            continue
        if triple_text(real[i]) != triple_text(rebuilt[i]):
            raise SystemExit(f"frame {i + 1}: the rebuilt pendulum is not yet equal at the stored precision")
        lines += [triple_text(real[i]), triple_text(rebuilt[i])]
    return lines


def report(frames, real, errors, rebuilt, gains, velocities, miss):
    out = sys.stderr
    print(f"real start x0 = ({', '.join(f'{v:.5f}' for v in real[0])});"
          f" largest miss of a fixed real value {miss / 2:.3f} of its last digit", file=out)
    for frame, (r, _) in sorted(frames.items()):
        print(f"  frame {frame:2}: real {shown(real[frame - 1]).round(4)} stored {r}", file=out)
    print("estimator gains l =", " ".join(f"{v:.4f}" for v in gains), file=out)
    print("eigenvalues of A + l c:", " ".join(f"{z.real:.3f}{z.imag:+.3f}i" for z in
                                             sorted(eigenvalues_of(gains), key=lambda z: z.real)), file=out)
    print(f"estimator velocities at frame {TAKEOVER}:", " ".join(f"{v:.4f}" for v in velocities), file=out)
    print("frame  |e| (state)   error in stored half units (x, theta1, theta2)", file=out)
    for i in range(TAKEOVER - 1):
        e = shown(real[i]) - np.array(frames[i + 1][1])
        print(f"  {i + 1:2}   {np.linalg.norm(e * TO_STATE):.3e}   " +
              " ".join(f"{v:10.3g}" for v in e / (UNIT / 2)) + "   (the given line; positions only)", file=out)
    for i in range(TAKEOVER - 1, FRAMES):
        e = errors[i]
        print(f"  {i + 1:2}   {np.linalg.norm(e):.3e}   " +
              " ".join(f"{v:10.3g}" for v in shown(e) / (UNIT / 2)), file=out)
    for name, frame in (("join 6-7", TAKEOVER), ("join 36-37", 36)):
        a = np.array(frames[frame][1]) if frame in frames else shown(rebuilt[frame - 1])
        b = np.array(frames[frame + 1][1]) if frame + 1 in frames else shown(rebuilt[frame])
        print(f"{name}: rebuilt step {np.abs(b - a).round(3)}", file=out)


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
    est = Estimator(frames, real)
    q = fit_estimator(est)
    gains, velocities = est.unpack(q)
    if max(z.real for z in eigenvalues_of(gains)) > -1:
        raise SystemExit("the estimator's error dynamics are not fast enough")
    errors, rebuilt = est.run(gains, velocities)
    report(frames, real, errors, rebuilt, gains, velocities, miss)
    lines = build_lines(real, rebuilt)
    write_whole(out, "\n".join(lines) + "\n")
    print(f"wrote {len(lines)} lines to {out}", file=sys.stderr)
    write_whole(params, estimator_text(x0, gains, est.start(velocities)))
    print(f"wrote the simulation's numbers to {params}", file=sys.stderr)


def estimator_text(x0, gains, start):
    """The numbers the list was simulated from, for the tests that simulate it again."""
    def row(values):
        return " ".join(repr(float(v)) for v in values)
    return (f"# written by tools/trajectories/make_observer_trajectories.py; frames 0.05 s apart, frame 1 at t = 0\n"
            f"real_start {row(x0)}\n"
            f"gains {row(gains)}\n"
            f"takeover_frame {TAKEOVER}\n"
            f"estimator_at_takeover {row(start)}\n")


if __name__ == "__main__":
    main()
