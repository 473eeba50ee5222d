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

import os
import pathlib
import sys

import numpy as np

# The tool's own modules beside it, read without leaving compiled copies in the source tree.
sys.dont_write_bytecode = True
from observer_estimator import CAUGHT_UP, TAKEOVERS, Estimator, factors_of, fit_estimator, polynomial_of
from observer_model import (FIXED_LINES, FRAMES, MAX_Y, REBUILT_MIN_X, REBUILT_PIVOT, REBUILT_RANGE, SHOWN,
                            TO_STATE, UNIT, changes_of_step, drawing_extent, eigenvalues_of, fixed_frames,
                            gains_for, largest_given_steps, page7, real_start, shown, transitions, triple_text)


# ---- Output -----------------------------------------------------------------------------------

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
