"""The lesson's linearized cart and double pendulum as the observer's list shows it: the model of
page 4, the list's fixed lines and stored forms, page 7's gains, the real pendulum's start and
the drawing's geometry. Part of make_observer_trajectories.py."""

import itertools
import math
import sys

import numpy as np
from scipy.linalg import expm
from scipy.optimize import linprog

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


def stored_value(k, v):
    """The value a stored item shows, from the model's value in stored units."""
    return float(position_text(v)) if k == 0 else float(angle_text(v))


def changes_of_step(drawn):
    """The second differences of drawn frames: entry i is the change of step at the middle frame."""
    return drawn[2:] - 2 * drawn[1:-1] + drawn[:-2]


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


# ---- Stored forms -----------------------------------------------------------------------------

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


# ---- The drawing ------------------------------------------------------------------------------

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
