"""The whole game in the browser, as the replay runner plays it: every key pause's picture and
caption, the tones, the pace of the runs and a hidden tab's; the served folder's start; the
board stored, downloaded and uploaded."""

import os
import shutil
import subprocess
import time

from web_board import stored_board
from web_common import (CLOCK, check_pause, fail, notes, press, probe, reload_until_running, title_shown,
                        wait_for)

RUN_HZ = 300          # each display of a run sounds this tick
DISPLAYS = 42         # the free run: 2.1 s of 0.05 s displays


def runs(tones):
    """The runs of the game: groups of the displays' ticks, split where the game clock jumps."""
    ticks = [t for t in tones if t[2] == RUN_HZ]
    groups, current = [], []
    for t in ticks:
        if current and t[1] - current[-1][1] > 0.2:
            groups.append(current)
            current = []
        current.append(t)
    if current:
        groups.append(current)
    return groups


def cpu_share(page, seconds):
    before = page.metrics()
    time.sleep(seconds)
    after = page.metrics()
    return (after["TaskDuration"] - before["TaskDuration"]) / (after["Timestamp"] - before["Timestamp"])


# ---- The checks ----------------------------------------------------------------------------------

def replay(args, work):
    folder = os.path.join(work, "replay-dir")
    out = os.path.join(work, "replay-out")
    os.makedirs(folder)
    shutil.copy(os.path.join(args.assets, "graduor"), folder)
    result = subprocess.run([args.replay, "--keys", args.keys, "--clock", CLOCK, "--dir", folder, "--out", out,
                             "--snapshot", "3"], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"the replay runner failed ({result.returncode}): {result.stderr}")
    pauses = sorted(f for f in os.listdir(out) if f[:4].isdigit() and f.endswith(".png"))
    texts = {p: open(os.path.join(out, p[:-4] + ".txt"), encoding="utf-8").read() for p in pauses}
    return out, pauses, texts, open(os.path.join(folder, "graduor"), "rb").read()



def play_whole_game(browser, url, keys, out, pauses, texts, work, figures, language):
    page = browser.new_page()
    page.navigate(url)
    if not title_shown(page, out, work, "title-seen.png", "the title page"):
        return page
    figures["open to title box (ms)"] = round(page.evaluate("MorbiPage.log.frames[0]"))
    page.click(20, 20)  # the player's first gesture lets the page sound
    wait_for("the sound to start after a click", lambda: probe(page)["sound"] == "running", 5)

    hidden_at = None  # a tick in the middle of the third run, once the second's length is known
    hidden_for = 1.5
    hid = False
    other = None
    for i, key in enumerate(keys):
        def ready():
            nonlocal hid, other, hidden_at
            state = probe(page)
            if state["over"]:
                raise AssertionError(f"the game ended before key {i + 1} of the script")
            if not hid:
                so_far = runs(page.evaluate("MorbiPage.log.tones"))
                if hidden_at is None and len(so_far) >= 3:
                    hidden_at = len(so_far[1]) // 2
            if not hid and hidden_at is not None and len(so_far) == 3 and len(so_far[2]) >= hidden_at:
                hid = True
                other = other or browser.new_page()
                browser.send("Target.activateTarget", {"targetId": other.target})
                time.sleep(hidden_for)
                browser.send("Target.activateTarget", {"targetId": page.target})
            return state["waitingForKey"] and state["pending"] == 0 and state["consumed"] == i
        wait_for(f"the key pause before key {i + 1}", ready, 90, step=0.02)
        if i == 0:
            time.sleep(4)  # the march's sound nodes are let go of first
            drawn = probe(page)["frames"]
            figures["tab CPU at a key pause (%)"] = round(100 * cpu_share(page, 4), 3)
            figures["pictures drawn at that pause in 4 s"] = probe(page)["frames"] - drawn
        if i < len(pauses):
            first = next((line.strip() for line in texts[pauses[i]].splitlines() if line.strip()), "")
            check_pause(page, out, pauses[i], language, work, f"pause-{i + 1:04d}-seen.png",
                        f"key pause {i + 1} (\"{first}\")")
        press(page, key)
    wait_for("the game to end after the script", lambda: probe(page)["over"], 30)
    if len(pauses) != len(keys):
        fail(f"the replay paused {len(pauses)} times for {len(keys)} keys")
    for what, needle in (("a verdict", "guadagnato"), ("the leaderboard table", "Andr")):
        if not any(needle in t for t in texts.values()):
            fail(f"no key pause of the script shows {what}")

    tones = page.evaluate("MorbiPage.log.tones")
    # The same schedule of tones as the replay's, note for note: pitch and length.
    expected = [line.split() for line in open(os.path.join(out, "tones.txt"), encoding="utf-8")]
    got = [(str(int(t[2])) if t[2] == round(t[2]) else f"{t[2]:.2f}", f"{t[3] * 18.2:.3f}") for t in tones]
    want = [(e[1], e[2]) for e in expected]  # as the replay writes them
    if got != want:
        first = next((n for n, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
        fail(f"the page's tones are not the replay's: {len(got)} against {len(want)}, first differing at "
             f"tone {first + 1} ({got[first] if first < len(got) else None} for "
             f"{want[first] if first < len(want) else None})")
    groups = runs(tones)
    if len(groups) < 3:
        fail(f"only {len(groups)} runs were seen")
        return page
    free = groups[0]
    if len(free) != DISPLAYS:
        fail(f"the free run had {len(free)} displays, not {DISPLAYS}")
    # The run's pace is the usual step between its displays: one wake-up that a busy machine
    # gave the page late shifts one display, not the pace the game keeps on its clock.
    steps = sorted((b[0] - a[0]) / 1000 for a, b in zip(free, free[1:]))
    span = steps[len(steps) // 2] * len(free)
    figures["free run, 42 displays (s)"] = round(span, 4)
    figures["free run, first to last display (s)"] = round((free[-1][0] - free[0][0]) / 1000, 4)
    if abs(span - 2.1) > 0.063:
        fail(f"the free run took {span:.3f} s on the page's clock (its usual step times 42), not 2.1 s ± 3 %")
    for n, group in enumerate(groups):
        steps = [(b[0] - a[0]) / 1000 for a, b in zip(group, group[1:])]
        paced = [s for s in steps if s < 1]
        figures[f"run {n + 1}: displays, mean display (ms)"] = (len(group), round(1000 * sum(paced) / len(paced), 2))
    interrupted = groups[2]
    steps = [(b[0] - a[0]) / 1000 for a, b in zip(interrupted, interrupted[1:])]
    gap = max(steps)
    rest = [s for s in steps if s != gap]
    figures["hidden tab: the run's longest step (s)"] = round(gap, 3)
    if not hid or gap < hidden_for * 0.8:
        fail(f"the run went on while the tab was hidden (its longest step {gap:.3f} s)")
    if len(interrupted) != len(groups[1]) or min(rest) < 0.04:
        fail(f"the run resumed with a burst: {len(interrupted)} displays, shortest step {min(rest):.3f} s")
    clock_steps = [b[1] - a[1] for a, b in zip(interrupted, interrupted[1:])]
    if max(clock_steps) > hidden_for / 3:
        fail(f"the game's clock ran on while the tab was hidden (a step of {max(clock_steps):.3f} s)")
    if probe(page)["tones"] == 0:
        fail("no tone was sounded on the page's AudioContext")
    return page



def check_board_after_reload(page, url, board):
    if stored_board(page) != board:
        fail("the leaderboard the page saved is not the replay's, byte for byte")
    reload_until_running(page, url)
    if not probe(page)["stored"]:
        fail("after a reload the page has no storage for the leaderboard")
    if stored_board(page) != board:
        fail("after a reload the leaderboard from IndexedDB is not the one saved")


def check_download_and_upload(browser, page, url, board, work):
    """The page's buttons: the board downloads as the file `graduor`, byte for byte; a board
    uploaded from a file replaces it, the old one kept beside it, and the game starts again."""
    reload_until_running(page, url)
    folder = os.path.join(work, "downloads")
    os.makedirs(folder, exist_ok=True)
    browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder})
    page.evaluate("document.getElementById('download').click()")
    path = os.path.join(folder, "graduor")
    try:
        wait_for("the downloaded leaderboard", lambda: os.path.exists(path) and open(path, "rb").read() == board, 10)
    except AssertionError:
        fail("the downloaded leaderboard is not the stored one, byte for byte")
    upload = os.path.join(work, "class-board")
    new_board = b"".join(b'"Studente%02d",%d\r\n' % (n, 1000 - 10 * n) for n in range(20))
    open(upload, "wb").write(new_board)
    page.evaluate("window.beforeUpload = true")
    target = page.send("Runtime.evaluate", {"expression": "document.getElementById('upload-file')"})["result"]
    page.send("DOM.setFileInputFiles", {"files": [upload], "objectId": target["objectId"]})
    wait_for("the page to start again with the uploaded board", lambda: page.evaluate(
        "!window.beforeUpload && typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 15)
    if stored_board(page) != new_board:
        fail("after an upload the stored leaderboard is not the uploaded file")
    kept = page.evaluate("FS.readdir('/board/morbilantesca').filter((n) => n.startsWith('graduor.before-upload-'))")
    if len(kept) != 1:
        fail(f"the leaderboard an upload replaced was not kept beside it ({kept})")


def check_served_folder(browser, url, out, pauses, work, figures):
    """The served folder: its index.html loads the script and the wasm beside it and shows the
    title page; its first key pause is the replay's picture with the replay's Italian caption
    beneath (?lang=it); a reload shows the title page again, with storage for the board. The
    page, in front now, is left open for the checks that follow."""
    page = browser.new_page()
    page.navigate(url)
    if not title_shown(page, out, work, "served-title-seen.png", "the served folder's title page"):
        return page
    figures["open to title box (ms)"] = round(page.evaluate("MorbiPage.log.frames[0]"))
    wait_for("the served folder's first key pause", lambda: (lambda st: st["waitingForKey"] and st["consumed"] == 0
             and not st["over"])(probe(page)), 90, step=0.02)
    check_pause(page, out, pauses[0], "it", work, "served-pause-0001-seen.png", "the served folder's first key pause")
    if probe(page)["captions"] != "it":
        fail(f"the served folder's captions are {probe(page)['captions']}, not Italian (?lang=it)")
    page.evaluate("window.beforeReload = true")
    page.navigate(url)
    wait_for("the served folder's page to load again", lambda: page.evaluate("!window.beforeReload"), 15)
    title_shown(page, out, work, "served-reload-seen.png", "after a reload the served folder's title page")
    if not probe(page)["stored"]:
        fail(f"after a reload the served folder has no storage for the leaderboard (notes: {notes(page)!r})")
    return page
