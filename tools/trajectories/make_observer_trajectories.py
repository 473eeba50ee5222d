#!/usr/bin/env python3
"""Writes data/observer_trajectories, the lesson's comparison of the real double pendulum with the
one rebuilt by an asymptotic state estimator that watches the cart position alone.

The fixed lines of the list (the first six, line 37, the first two pairs and the last pair) are
kept exactly; every other line is computed from the linearized cart and double-pendulum model
dx/dt = A x, sampled every 0.05 s, so the animation between the fixed lines is real motion:

* The real pendulum's starting state is the weighted least-squares fit of the model to the real
  values of the fixed lines, with the stated extremes of the cart's travel added as two more
  observations so that the generated travel stays inside them.
* The rebuilt pendulum follows x^' = A x^ + L (x1 - x^1) from the first line's rebuilt values
  (cart at 0, both rods at -45 degrees); its gains L and its three starting velocities are fitted
  to the rebuilt values of the fixed lines 2-6 and 37, to agree with the real pendulum at the
  stored precision from frame 38 on, and to keep the drawing inside its half of the screen.

Frames are read six numbers at a time: lines 1-37 are frames 1-37 (frame 1 at t = 0), then each
pair of equal three-number lines is one frame (lines 38-39 frame 38, ..., lines 104-105 frame
71). Degrees are turned into radians with 3.14, as the animation does.

Python 3 standard library only. Usage: make_observer_trajectories.py [OUTPUT]
(default: data/observer_trajectories beside this tool's repository folder).
"""

import math
import pathlib
import random
import sys

G = 9.8
A = [
    [0, 1, 0, 0, 0, 0],
    [0, 0, 2 * G, 0, 0, 0],
    [0, 0, 0, 1, 0, 0],
    [0, 0, -4 * G, 0, G, 0],
    [0, 0, 0, 0, 0, 1],
    [0, 0, 2 * G, 0, -2 * G, 0],
]
STEP_S = 0.05
FRAMES = 71          # in the list; the animation reads the first 70
SHOWN = 70
SEED = 11           # of the estimator fit's random starts
STARTS = 10
DEG = 3.14 / 180     # the animation's degrees-to-radians
POS_TOL = 0.0005     # half the last stored digit of a position, m
ANG_TOL = 0.5        # half a stored degree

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

# The stated extremes over the frames shown (m and degrees).
X_RANGE = (-1.393, -0.01)
XHAT_RANGE = (-1.393, 0.0)
THETA1_RANGE = (-45, 35)
THETA2_RANGE = (-58, 75)
THETA2HAT_RANGE = (-58, 77)

# Screen geometry of the animation, for the bound checks of the fit.
SCALE = 0.0208333
REAL_PIVOT, HAT_PIVOT = 136, 256
REAL_MAX_X, HAT_MIN_X, MAX_Y = 136, 179, 167


# ---- Small dense linear algebra ---------------------------------------------------------------

def mat_mul(x, y):
    return [[sum(x[i][k] * y[k][j] for k in range(len(y))) for j in range(len(y[0]))]
            for i in range(len(x))]


def mat_vec(x, v):
    return [sum(row[k] * v[k] for k in range(len(v))) for row in x]


def identity(n):
    return [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]


def expm(m, t):
    """exp(m t) by scaling and squaring of a Taylor series (exact enough for 0.05 s steps)."""
    n = len(m)
    norm = max(sum(abs(v) for v in row) for row in m) * abs(t)
    squarings = 0
    while norm > 0.25:
        norm /= 2
        squarings += 1
    x = [[v * t / 2 ** squarings for v in row] for row in m]
    result, term = identity(n), identity(n)
    for k in range(1, 18):
        term = [[v / k for v in row] for row in mat_mul(term, x)]
        result = [[a + b for a, b in zip(ra, rb)] for ra, rb in zip(result, term)]
    for _ in range(squarings):
        result = mat_mul(result, result)
    return result


def solve(m, b):
    """Gaussian elimination with partial pivoting."""
    n = len(m)
    a = [row[:] + [b[i]] for i, row in enumerate(m)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(a[r][c]))
        a[c], a[p] = a[p], a[c]
        for r in range(n):
            if r != c:
                f = a[r][c] / a[c][c]
                a[r] = [a[r][j] - f * a[c][j] for j in range(n + 1)]
    return [a[i][n] / a[i][i] for i in range(n)]


def least_squares(rows, rhs):
    n = len(rows[0])
    normal = [[sum(r[i] * r[j] for r in rows) for j in range(n)] for i in range(n)]
    right = [sum(r[i] * y for r, y in zip(rows, rhs)) for i in range(n)]
    return solve(normal, right)


# ---- The stored forms -------------------------------------------------------------------------

def position_text(v):
    """Three decimals, no zero before the point, trailing zeros dropped: -.044, -1.21, 0."""
    text = f"{round(v, 3):.3f}".rstrip("0").rstrip(".")
    if text in ("-0", ""):
        text = "0"
    return text.replace("-0.", "-.") if text.startswith("-0.") else (
        text[1:] if text.startswith("0.") else text)


def angle_text(v):
    n = int(math.floor(v + 0.5))
    return str(n)


def given_frames():
    """The fixed values by frame: {frame: (real triple or None, rebuilt triple or None)}."""
    frames = {}
    for line, text in FIXED_LINES.items():
        values = [float(v) for v in text.split(",")]
        if line <= 37:
            frames[line] = (values[:3], values[3:])
        else:
            frame = 38 + (line - 38) // 2
            real, hat = frames.get(frame, (None, None))
            if (line - 38) % 2 == 0:
                real = values
            else:
                hat = values
            frames[frame] = (real, hat)
    return frames


# ---- The real pendulum ------------------------------------------------------------------------

def frame_time(frame):
    return (frame - 1) * STEP_S


def real_fit(frames, extra):
    """Least-squares starting state from the fixed real values and extra (frame, x) anchors."""
    rows, rhs = [], []
    for frame, (real, _) in frames.items():
        e = expm(A, frame_time(frame))
        for index, value, weight in ((0, real[0], 1 / POS_TOL), (2, real[1] * DEG, 1 / (ANG_TOL * DEG)),
                                     (4, real[2] * DEG, 1 / (ANG_TOL * DEG))):
            rows.append([v * weight for v in e[index]])
            rhs.append(value * weight)
    for frame, x in extra:
        e = expm(A, frame_time(frame))
        rows.append([v / POS_TOL for v in e[0]])
        rhs.append(x / POS_TOL)
    return least_squares(rows, rhs)


def sample(transition, start, count):
    states, s = [], start
    for _ in range(count):
        states.append(s)
        s = mat_vec(transition, s)
    return states


def fit_real(frames):
    """The fit, then anchors at the extremes of travel wherever the motion leaves the range."""
    step = expm(A, STEP_S)
    extra = []
    for _ in range(4):
        start = real_fit(frames, extra)
        xs = [s[0] for s in sample(step, start, SHOWN)]
        low = min(range(SHOWN), key=lambda i: xs[i])
        high = max(range(SHOWN), key=lambda i: xs[i])
        changed = False
        if round(xs[low], 3) < X_RANGE[0] and all(f != low + 1 for f, _ in extra):
            extra.append((low + 1, X_RANGE[0]))
            changed = True
        if round(xs[high], 3) > X_RANGE[1] and all(f != high + 1 for f, _ in extra):
            extra.append((high + 1, X_RANGE[1]))
            changed = True
        if not changed:
            return start, extra
    return start, extra


# ---- The rebuilt pendulum ---------------------------------------------------------------------

def pose_extent(x, t1, t2, pivot):
    """Leftmost, rightmost and lowest pixel of a drawn pendulum with its erase boxes."""
    p = x / SCALE + pivot
    a1, b1 = -50 * math.sin(t1 * DEG), 50 * math.cos(t1 * DEG)
    a2, b2 = -50 * math.sin(t2 * DEG), 50 * math.cos(t2 * DEG)
    xs = [p, p - a1 - 5, p - a1 + 5, p - a1 - a2 - 5, p - a1 - a2 + 5]
    return min(xs), max(xs), b1 + b2 + 69


class Estimator:
    """The estimation error e = x - x^ obeys e' = (A - L c) e; the rebuilt pendulum is the real
    one minus e. The unknowns are the six gains L and the error's three starting velocities (the
    error's starting positions follow from the first line)."""

    def __init__(self, frames, real_states):
        self.real = real_states
        self.targets = []  # (frame, component, error wanted, weight)
        for frame, (_, hat) in frames.items():
            if 1 < frame <= 37:
                s = real_states[frame - 1]
                self.targets += [(frame, 0, s[0] - hat[0], 1 / POS_TOL),
                                 (frame, 2, s[2] - hat[1] * DEG, 1 / (ANG_TOL * DEG)),
                                 (frame, 4, s[4] - hat[2] * DEG, 1 / (ANG_TOL * DEG))]
        s = real_states[0]
        self.error_start = (s[0] - 0.0, s[2] + 45 * DEG, s[4] + 45 * DEG)

    def errors(self, params):
        gains = params[:6]
        e1, e3, e5 = self.error_start
        start = [e1, params[6], e3, params[7], e5, params[8]]
        m = [[A[i][j] - (gains[i] if j == 0 else 0) for j in range(6)] for i in range(6)]
        return sample(expm(m, STEP_S), start, FRAMES)

    def rebuilt(self, params):
        return [[r - e for r, e in zip(real, err)] for real, err in zip(self.real, self.errors(params))]

    def residuals(self, params):
        errors = self.errors(params)
        res = [(errors[frame - 1][k] - wanted) * weight for frame, k, wanted, weight in self.targets]
        # From frame 38 on the estimate must equal the real pendulum at the stored precision.
        for e in errors[37:]:
            res += [2 * e[0] / POS_TOL, 2 * e[2] / (ANG_TOL * DEG), 2 * e[4] / (ANG_TOL * DEG)]
        # The generated frames keep the drawing on its half of the screen and inside the ranges.
        for real, e in zip(self.real[:37], errors[:37]):
            x, t1, t2 = real[0] - e[0], (real[2] - e[2]) / DEG, (real[4] - e[4]) / DEG
            left, _, low = pose_extent(x, t1, t2, HAT_PIVOT)
            for excess in (HAT_MIN_X + 0.6 - left, low - MAX_Y + 0.1, XHAT_RANGE[0] + 0.0005 - x,
                           x - XHAT_RANGE[1], THETA1_RANGE[0] + 0.4 - t1, t1 - THETA1_RANGE[1] + 0.4,
                           THETA2HAT_RANGE[0] + 0.4 - t2, t2 - THETA2HAT_RANGE[1] + 0.4):
                res.append(100 * excess if excess > 0 else 0.0)
        return res


def levenberg_marquardt(residuals, params, iterations):
    r = residuals(params)
    cost = sum(v * v for v in r)
    damping = 1e-2
    n = len(params)
    for _ in range(iterations):
        jac = []
        for j in range(n):
            h = 1e-6 * max(1.0, abs(params[j]))
            q = params[:]
            q[j] += h
            jac.append([(a - b) / h for a, b in zip(residuals(q), r)])
        jtj = [[sum(x * y for x, y in zip(jac[a], jac[b])) for b in range(n)] for a in range(n)]
        jtr = [sum(x * y for x, y in zip(jac[a], r)) for a in range(n)]
        while True:
            damped = [[jtj[a][b] * (1 + damping if a == b else 1) for b in range(n)] for a in range(n)]
            step = solve(damped, [-v for v in jtr])
            trial = [p + d for p, d in zip(params, step)]
            rt = residuals(trial)
            ct = sum(v * v for v in rt)
            if ct < cost:
                params, r, cost = trial, rt, ct
                damping = max(damping / 3, 1e-9)
                break
            damping *= 4
            if damping > 1e12:
                return params, cost
    return params, cost


def fit_estimator(frames, real_states, starts):
    """Levenberg-Marquardt from several random starts (a fixed seed, so the list is reproducible);
    the best fit is kept."""
    est = Estimator(frames, real_states)
    rng = random.Random(SEED)
    best, best_cost = None, float("inf")
    for _ in range(starts):
        start = [rng.uniform(-20, 20) for _ in range(6)] + [rng.uniform(-5, 5) for _ in range(3)]
        params, cost = levenberg_marquardt(est.residuals, start, 150)
        if cost < best_cost:
            best, best_cost = params, cost
    return best, best_cost, est


# ---- Output -----------------------------------------------------------------------------------

def build_lines(real_states, hat_states):
    lines = []
    for i in range(37):
        frame = i + 1
        if frame in FIXED_LINES:
            lines.append(FIXED_LINES[frame])
            continue
        r, h = real_states[i], hat_states[i]
        lines.append(",".join([position_text(r[0]), angle_text(r[2] / DEG), angle_text(r[4] / DEG),
                               position_text(h[0]), angle_text(h[2] / DEG), angle_text(h[4] / DEG)]))
    for i in range(37, FRAMES):
        line = 38 + 2 * (i - 37)
        if line in FIXED_LINES:
            text = FIXED_LINES[line]
        else:
            r = real_states[i]
            text = ",".join([position_text(r[0]), angle_text(r[2] / DEG), angle_text(r[4] / DEG)])
        lines += [text, text]
    return lines


def check_fit(frames, real):
    """The real motion must pass every fixed line within 0.002 m and 1 degree."""
    for frame, (r, _) in frames.items():
        s = real[frame - 1]
        if abs(s[0] - r[0]) > 0.002 or abs(s[2] / DEG - r[1]) > 1 or abs(s[4] / DEG - r[2]) > 1:
            raise SystemExit(f"the real motion misses the fixed frame {frame}")


def main():
    root = pathlib.Path(__file__).resolve().parents[2]
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "data" / "observer_trajectories"
    frames = given_frames()
    real_start, anchors = fit_real(frames)
    real = sample(expm(A, STEP_S), real_start, FRAMES)
    print("real start:", " ".join(f"{v:.4f}" for v in real_start), "anchors:", anchors, file=sys.stderr)
    params, cost, est = fit_estimator(frames, real, STARTS)
    print("gains:", " ".join(f"{v:.4f}" for v in params[:6]), "error velocities:",
          " ".join(f"{v:.4f}" for v in params[6:]), f"cost {cost:.1f}", file=sys.stderr)
    hat = est.rebuilt(params)
    for frame, (r, h) in sorted(frames.items()):
        s, t = real[frame - 1], hat[frame - 1]
        print(f"frame {frame:2}: real {s[0]:8.4f} {s[2] / DEG:7.2f} {s[4] / DEG:7.2f} given {r}"
              f"  rebuilt {t[0]:8.4f} {t[2] / DEG:7.2f} {t[4] / DEG:7.2f} given {h}", file=sys.stderr)
    check_fit(frames, real)
    lines = build_lines(real, hat)
    out.write_text("\n".join(lines) + "\n")
    print(f"wrote {len(lines)} lines to {out}", file=sys.stderr)


if __name__ == "__main__":
    main()
