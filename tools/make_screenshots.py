#!/usr/bin/env python3
"""Regenerates the README's screenshots in docs/images/ with morbilantesca-replay.

    tools/make_screenshots.py [BUILD_DIR]

A game is played from a key script on a fixed clock. The right answers are found by trying: the
random draws of a game do not depend on the answers, so each test's answers can be tried in turn
until its verdict says "Complimenti", keeping the answers found before it. Two more come from the
observer lab (--lab): an angle's observability screen and a comparison with the nonlinear pendulum 2 s in. The chosen frames are
scaled to 640×480 (4:3, whole-pixel doubling then a smooth stretch of the remainder) with
ImageMagick's convert.
"""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
REPLAY = os.path.join(BUILD, "bin", "morbilantesca-replay")
CLOCK = "10:20:30"
OUT_DIR = os.path.join(ROOT, "docs", "images")

INTRO = "<Enter> <Enter> <Enter> Ada <Enter> "
EXAMPLE_START = "<Enter> "  # the example-test screen
AFTER_EXAMPLE = "<Enter> "  # "Questo era un semplice esempio"
STAKE = "5000"
# The two questions' replies of each test routine: example and tests 1-4.
REPLIES = [("S", "D"), ("S", "D"), ("+", "-"), ("S", "D"), ("S", "D")]
VELOCITY = [(False, False), (False, False), (True, True), (False, True), (False, True)]


def run(keys, out, snapshots=(), options=()):
    with tempfile.TemporaryDirectory() as work:
        keys_file = os.path.join(work, "keys")
        with open(keys_file, "w", encoding="utf-8") as f:
            f.write(keys)
        data = os.path.join(work, "dir")
        os.mkdir(data)
        if os.path.exists(out):
            shutil.rmtree(out)
        command = [REPLAY, "--keys", keys_file, "--clock", CLOCK, "--dir", data, "--out", out, *options]
        for seconds in snapshots:
            command += ["--snapshot", f"{seconds:.2f}"]
        status = subprocess.run(command, stderr=subprocess.DEVNULL).returncode
    if status not in (0, 3):
        sys.exit(f"morbilantesca-replay failed with status {status}")
    return sorted(
        n for n in os.listdir(out) if n.endswith(".txt") and n != "tones.txt" and not n.endswith(".caption.txt")
    )


def last_text(out, frames):
    with open(os.path.join(out, frames[-1]), encoding="utf-8") as f:
        return f.read()


def test_keys(k, answers, stake):
    """The keys of test k (0 = example) from its first screen to the key that starts the replay."""
    a, b = answers
    keys = "" if k == 0 else "<Enter> "  # the question listing
    keys += f"{a} <Enter> {b} <Enter> "
    if k > 0:
        keys += f"{stake} <Enter> "
    return keys + "<Enter> "  # "Bene, ora vediamo se hai ragione"


def prefix(found):
    keys = INTRO + EXAMPLE_START
    for k, answers in enumerate(found):
        keys += test_keys(k, answers, STAKE) + "<Enter> "  # the verdict's pause
        if k == 0:
            keys += AFTER_EXAMPLE
    return keys


def find_answers(scratch):
    found = []
    for k in range(5):
        for a in REPLIES[k][0], REPLIES[k][1]:
            for b in REPLIES[k][0], REPLIES[k][1]:
                q1 = ("+", "-") if VELOCITY[k][0] else ("S", "D")
                q2 = ("+", "-") if VELOCITY[k][1] else ("S", "D")
                answers = (q1[0] if a in "S+" else q1[1], q2[0] if b in "S+" else q2[1])
                frames = run(prefix(found) + test_keys(k, answers, STAKE), scratch)
                if "Complimenti" in last_text(scratch, frames):
                    found.append(answers)
                    break
            else:
                continue
            break
        else:
            sys.exit(f"no answers win test {k}")
    return found


def frame_with(out, frames, text, after=0):
    for name in frames[after:]:
        with open(os.path.join(out, name), encoding="utf-8") as f:
            if text in f.read():
                return name[:-4]
    sys.exit(f"no frame shows {text!r}")


def lab_shots(scratch):
    """The observer lab, past its first screen: the angle's observability screen, and the comparison
    measuring the cart with a speed of 3, the larger swing of the full nonlinear pendulum, 2 s in
    (the lab's keys take no time)."""
    out = os.path.join(scratch, "lab")
    frames = run("<Enter> 2 <Enter> F", out, options=["--lab"])
    angles = frame_with(out, frames, "rango 4")
    shutil.copy(os.path.join(out, angles + ".png"), os.path.join(scratch, "lab-angles.png"))
    run("<Enter> 1 <Enter> <Enter> 3 <Enter> <Enter> 8 <Enter> 0 <Enter> F", out, [2.0], ["--lab"])
    shutil.copy(os.path.join(out, "at-0002.00.png"), os.path.join(scratch, "lab-comparison.png"))
    return {"lab-angles": os.path.join(scratch, "lab-angles.png"),
            "lab-comparison": os.path.join(scratch, "lab-comparison.png")}


def main():
    if not os.access(REPLAY, os.X_OK):
        sys.exit(f"build the project first: {REPLAY} not found")
    if not shutil.which("convert"):
        sys.exit("ImageMagick's convert is needed (apt-get install imagemagick)")
    scratch = tempfile.mkdtemp()
    try:
        found = find_answers(os.path.join(scratch, "try"))
        keys = prefix(found)
        keys += "<Enter> "            # the winnings screen
        keys += "<Enter> "            # the leaderboard table, after the podium
        keys += "<Enter> <Enter> S <Enter> "  # closing menu: no, no, the lesson
        keys += "<Enter> " * 11       # cover, seven pages, start of the comparison, its end, end screen
        keys += "<Enter> "            # the reset question
        out = os.path.join(scratch, "game")
        frames = run(keys, out)
        # The podium has no pause of its own: the fanfare is the first music queued in the
        # background, and the banners wave for about 8 s from there; take the screen 4 s in.
        with open(os.path.join(out, "tones.txt"), encoding="utf-8") as f:
            tones = [line.split() for line in f]
        fanfare = next(float(t[0]) for t in tones if t[3] == "MB")
        # The example's hidden run follows the introduction's 42 ticks; take it halfway.
        ticks = [float(t[0]) for t in tones if t[1] == "300"]
        hidden = ticks[42 + 10] + 0.01
        frames = run(keys, out, [hidden, fanfare + 4.0])
        observer_start = frame_with(out, frames, "Pendolo reale")
        shots = {
            "introduction": frame_with(out, frames, "Eccolo:"),
            "free-run": frame_with(out, frames, "2.05"),
            "diagram": frame_with(out, frames, "Il sistema che"),
            "hidden-run": f"at-{hidden:07.2f}",
            "questions": frame_with(out, frames, "per il carrello ? (S o D)"),
            "verdict": frame_with(out, frames, "Complimenti, hai indovinato!", 12),
            "leaderboard": frame_with(out, frames, "Posizione       Nome"),
            "lesson-page": frame_with(out, frames, "OSSERVABILITA'"),
            "observer-start": observer_start,
            "observer-end": f"{int(observer_start) + 1:04d}",
            "podium": f"at-{fanfare + 4.0:07.2f}",
        }
        os.makedirs(OUT_DIR, exist_ok=True)
        sources = {name: os.path.join(out, frame + ".png") for name, frame in shots.items()}
        sources.update(lab_shots(scratch))
        for name, source in sources.items():
            target = os.path.join(OUT_DIR, name + ".png")
            subprocess.run(["convert", source, "-filter", "point", "-resize", "200%",
                            "-filter", "triangle", "-resize", "640x480!", target], check=True)
            print(f"{target}  ({os.path.basename(source)})")
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
