#!/usr/bin/env python3
"""The game in a real browser: headless Chromium opens the single-file page and the served folder
and plays a whole game from a key script, as a player would type it.

The script (browser_game.keys) is a whole game with extended keys at the first pauses and an
accented name typed with a refused letter and a Backspace. Every key pause must show on the
canvas exactly the picture the replay runner draws for the same script and clock (the title page, the free run, each verdict, the podium, the leaderboard table),
and beneath it the replay's caption of that pause, in English from the single file
(?captions=en) and in Italian from the served folder (?lang=it).
The free run's 42 displays must take 2.1 s ± 3 % on the page's own clock; a run interrupted by
hiding the tab resumes at its pace with no burst; the leaderboard the game saved must be in the
browser's storage after a reload, byte for byte the replay's; it downloads as that file and a
file uploaded takes its place. Then the faults: a reload during a save, a temporary file left
in storage, a damaged stored leaderboard, no IndexedDB, a paste longer than the key buffer, a
key held down, F11, an address parameter and an upload too long; two tabs that each play a
game on one board while a third uploads another (both results stored, no copy set aside lost);
storage refusing the save (the table says so, the result is stored once storage takes it);
and the caption beneath the canvas: its language from the address or the browser, and F1.

Last the observer lab from ?lab: a lab session's every key pause is the replay's picture and caption.

Figures (time to the title box, CPU at a key pause, the pace of each run) are printed."""

import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, BrowserError  # noqa: E402

CLOCK = "10:20:30"
BOARD = "/board/morbilantesca/graduor"
RUN_HZ = 300          # each display of a run sounds this tick
DISPLAYS = 42         # the free run: 2.1 s of 0.05 s displays
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


def wait_for(what, condition, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not within {timeout} s")
        time.sleep(step)


# ---- Pictures ------------------------------------------------------------------------------------

def read_png(path):
    """An 8-bit RGB PNG (as the replay runner writes) as (width, height, rgb bytes)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 2, f"{path}: not 8-bit RGB"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        previous = line
    return width, height, bytes(out)


def write_png(path, width, height, rgb):
    rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


CANVAS = """(() => {
  const c = document.getElementById('screen');
  if (!c) return null;  // the page is still loading
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = '';
  for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
  return [c.width, c.height, btoa(s)];
})()"""


def canvas(page):
    """The canvas's picture as (width, height, rgb bytes); a 0×0 one while the page has none yet."""
    shown = page.evaluate(CANVAS)
    if shown is None:
        return 0, 0, b""
    width, height, data = shown
    return width, height, base64.b64decode(data)


def shows(page, expected, timeout=2.0):
    """Whether the canvas shows the expected picture within the timeout (a blinking cursor shows
    both phases in that time); the last picture seen otherwise."""
    deadline = time.monotonic() + timeout
    while True:
        seen = canvas(page)
        if seen == expected:
            return True, seen
        if time.monotonic() > deadline:
            return False, seen
        time.sleep(0.05)


def differing_pixels(a, b):
    if a[:2] != b[:2]:
        return f"a {a[0]}×{a[1]} picture instead of {b[0]}×{b[1]}"
    n = sum(1 for i in range(0, len(a[2]), 3) if a[2][i:i + 3] != b[2][i:i + 3])
    blank = all(v == a[2][0] for v in a[2])
    return f"{n} pixels differ" + (" (the canvas is one flat colour)" if blank else "")


# ---- The key script ----------------------------------------------------------------------------

NAMED = {
    "enter": ("Enter", "Enter", "\r", 13), "backspace": ("Backspace", "Backspace", None, 8),
    "esc": ("Escape", "Escape", None, 27), "tab": ("Tab", "Tab", None, 9), "space": (" ", "Space", " ", 32),
    "up": ("ArrowUp", "ArrowUp", None, 38), "down": ("ArrowDown", "ArrowDown", None, 40),
    "left": ("ArrowLeft", "ArrowLeft", None, 37), "right": ("ArrowRight", "ArrowRight", None, 39),
    "home": ("Home", "Home", None, 36), "end": ("End", "End", None, 35), "pgup": ("PageUp", "PageUp", None, 33),
    "pgdn": ("PageDown", "PageDown", None, 34), "ins": ("Insert", "Insert", None, 45),
    "del": ("Delete", "Delete", None, 46),
}
NAMED.update({f"f{i}": (f"F{i}", f"F{i}", None, 111 + i) for i in range(1, 11)})


def script_keys(path):
    keys = []
    for word in open(path, encoding="utf-8").read().split():
        if word.startswith("<") and word.endswith(">") and word[1:-1].lower() in NAMED:
            keys.append(NAMED[word[1:-1].lower()])
        else:
            keys.extend((c, "", c, 0) for c in word)
    return keys


def press(page, key):
    name, code, text, vk = key
    if text and not text.isascii():
        # As an on-screen keyboard gives it after a touch on the picture: text without a key press.
        page.evaluate("document.getElementById('typing').focus()")
        page.send("Input.insertText", {"text": text})
    else:
        page.key(name, code, text, vk)


def probe(page):
    return page.evaluate("MorbiPage.probe()")


# ---- Measuring -----------------------------------------------------------------------------------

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


def replay_caption(out, pause, language):
    """The lines of the replay's caption at a pause in one language ("it" or "en")."""
    path = os.path.join(out, pause[:-4] + ".caption.txt")
    if not os.path.exists(path):
        return None
    lines = open(path, encoding="utf-8").read().splitlines()
    return [line[len(language) + 2:] for line in lines if line.startswith(language + ": ")]


def page_caption(page):
    """The caption's lines beneath the canvas, or None when it is hidden."""
    return page.evaluate("""(() => { const b = document.getElementById('caption');
        return b.hidden ? null : Array.from(b.children).map((line) => line.textContent); })()""")


def play_whole_game(browser, url, keys, out, pauses, texts, work, figures, language):
    page = browser.new_page()
    page.navigate(url)
    title = read_png(os.path.join(out, "at-0003.00.png"))
    ok, seen = shows(page, title, timeout=15)
    if not ok:
        write_png(os.path.join(work, "title-seen.png"), *seen)
        fail(f"the title page is not on the canvas ({differing_pixels(seen, title)}; see title-seen.png)")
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
            expected = read_png(os.path.join(out, pauses[i]))
            ok, seen = shows(page, expected)
            if not ok:
                name = f"pause-{i + 1:04d}-seen.png"
                write_png(os.path.join(work, name), *seen)
                first = next((line.strip() for line in texts[pauses[i]].splitlines() if line.strip()), "")
                fail(f"key pause {i + 1} (\"{first}\") is not the replay's {pauses[i]}: "
                     f"{differing_pixels(seen, expected)}; see {name}")
            said, shown = replay_caption(out, pauses[i], language), page_caption(page)
            if said is None or shown != said:
                fail(f"key pause {i + 1}: the caption beneath the canvas is {shown}, the replay's {said}")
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


def stored_board(page):
    return base64.b64decode(page.evaluate(
        f"(() => {{ try {{ const b = FS.readFile('{BOARD}'); let s = ''; for (const v of b) s += String.fromCharCode(v);"
        f" return btoa(s); }} catch (e) {{ return ''; }} }})()"))


FOLDER = BOARD.rsplit("/", 1)[0]

# The board's folder as the browser's storage holds it (IndexedDB, as the page's IDBFS keeps it),
# not as a page's memory has it: {name: bytes as base64}.
STORED = f"""new Promise((done, failed) => {{
  const r = indexedDB.open('/board');
  r.onerror = () => failed(r.error);
  r.onsuccess = () => {{
    const db = r.result, out = {{}};
    const cursor = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
    cursor.onsuccess = (e) => {{
      const c = e.target.result;
      if (!c) {{ db.close(); return done(out); }}
      if (c.value.contents && String(c.key).startsWith('{FOLDER}/')) {{
        let s = '';
        for (const v of c.value.contents) s += String.fromCharCode(v);
        out[String(c.key).slice({len(FOLDER) + 1})] = btoa(s);
      }}
      c.continue();
    }};
  }};
}})"""


def stored_files(page):
    return {name: base64.b64decode(data) for name, data in page.evaluate(STORED).items()}


def store_files(page, files, rename=None):
    """Writes files of the board's folder as the game does: one update of the page, between its
    reading of the stored folder and its storing of what changed; with `rename` (from, to) a
    temporary file renamed over the board, as a save makes it. The page's answer (0: stored)."""
    writes = "".join(f"FS.writeFile('{FOLDER}/{name}', {json.dumps(text)});" for name, text in files.items())
    if rename:
        writes += f"FS.rename('{FOLDER}/{rename[0]}', '{FOLDER}/{rename[1]}');"
    return page.evaluate(f"""new Promise((done) => MorbiPage.beginUpdate('{BOARD}', () => {{
        {writes} MorbiPage.endUpdate(true, done); }}))""")


def replay_board(args, work, name, start, games):
    """The board after `games` games of the key script played one after another by the replay
    runner in a folder that starts with `start`: the desktop's own save and merge. Without the
    march, as the pages that play them here (the same key pauses, the same results)."""
    folder = os.path.join(work, name)
    os.makedirs(folder)
    open(os.path.join(folder, "graduor"), "wb").write(start)
    for _ in range(games):
        subprocess.run([args.replay, "--keys", args.keys, "--clock", CLOCK, "--dir", folder, "--no-march"],
                       check=True, capture_output=True)
    return open(os.path.join(folder, "graduor"), "rb").read()


def play_keys(plays, timeout=90):
    """Plays (page, keys, first) for each page at once: the page's next key whenever it waits for
    one, from key number `first` (the keys before it already typed)."""
    typed = [first for _, _, first in plays]
    last = time.monotonic()
    while any(n < len(keys) for n, (_, keys, _) in zip(typed, plays)):
        for i, (page, keys, _) in enumerate(plays):
            if typed[i] >= len(keys):
                continue
            state = probe(page)
            if state["over"]:
                raise AssertionError(f"a game ended before key {typed[i] + 1} of the script")
            if state["waitingForKey"] and state["pending"] == 0 and state["consumed"] == typed[i]:
                press(page, keys[typed[i]])
                typed[i] += 1
                last = time.monotonic()
        if time.monotonic() - last > timeout:
            raise AssertionError(f"no key pause within {timeout} s (keys typed: {typed})")
        time.sleep(0.02)


def reload_until_running(page, url):
    page.navigate(url)
    wait_for("the page to start again", lambda: page.evaluate(
        "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 15)


def notes(page):
    return page.evaluate("document.getElementById('notes').innerText")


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


def check_reload_during_save(page, url):
    """A reload at any moment of a save leaves a whole board in storage: the old or the new."""
    reload_until_running(page, url)
    old = stored_board(page)
    for n, delay in enumerate((0, 0.005, 0.02, 0.05, 0.2)):
        new = b"".join(b'"Prova%d",%d\r\n' % (n, 20 - k) for k in range(20))
        # A save as the game makes it: a temporary file renamed over the board.
        page.send("Runtime.evaluate", {"expression": f"""MorbiPage.beginUpdate('{BOARD}', () => {{
            FS.writeFile('{BOARD}.tmp-emscripten-42-0badcafe', {json.dumps(new.decode())});
            FS.rename('{BOARD}.tmp-emscripten-42-0badcafe', '{BOARD}'); MorbiPage.endUpdate(true, () => {{}}); }})"""})
        time.sleep(delay)
        reload_until_running(page, url)
        now = stored_board(page)
        if now not in (old, new):
            fail(f"a reload {delay * 1000:.0f} ms into a save left {len(now)} bytes that are neither board")
        left = [name for name in stored_files(page) if ".tmp-" in name]
        if left:
            fail(f"a reload {delay * 1000:.0f} ms into a save left temporary files in storage: {left}")
        old = now


LEFTOVER = f"""new Promise((done, failed) => {{
  const r = indexedDB.open('/board');
  r.onsuccess = () => {{
    const tx = r.result.transaction(['FILE_DATA'], 'readwrite');
    tx.objectStore('FILE_DATA').put({{ timestamp: new Date(), mode: 33188, contents: new Uint8Array([34, 65, 34]) }},
                                    '{BOARD}.tmp-emscripten-42-1a2b3c4d');
    tx.oncomplete = () => {{ r.result.close(); done(true); }};
    tx.onabort = () => failed(tx.error);
  }};
}})"""


# How the page answers the game when storage refuses an update's files (hosts/web/web_host.cpp:
# 2 is a full disk to the game, 3 a refusal), by the browser's name for the refusal.
REFUSED_ANSWERS = [("QuotaExceededError", 2), ("UnknownError", 3), ("InvalidStateError", 3), ("SecurityError", 3)]


def check_refused_updates(page, url):
    """Storage that refuses an update: the game hears which refusal, nothing is stored, and the
    page's files are as before the update, so the next save merges into the stored board."""
    reload_until_running(page, url)
    before = stored_files(page)
    for name, answer in REFUSED_ANSWERS:
        page.evaluate(f"""(() => {{ window.savedPut = window.savedPut || IDBObjectStore.prototype.put;
            IDBObjectStore.prototype.put = function () {{ throw new DOMException('refused', '{name}'); }}; }})()""")
        got = store_files(page, {"graduor": "a board that is never stored", "graduor.bad-20250202-000000": "nor this"})
        page.evaluate("IDBObjectStore.prototype.put = window.savedPut")
        why = page.evaluate("MorbiPage.updateWhy()")
        if got != answer or name not in why:
            fail(f"storage refusing with {name}: the page answered {got} ({why!r}), not {answer}")
        if stored_files(page) != before or stored_board(page) != before.get("graduor", b""):
            fail(f"storage refusing with {name}: the stored board or the page's copy of it changed")
        if page.evaluate(f"FS.readdir('{FOLDER}').includes('graduor.bad-20250202-000000')"):
            fail(f"storage refusing with {name}: the page keeps a file that was not stored")


def check_leftovers(page, url):
    """A temporary file that a tab closed during a save (or an older page) left in the browser's
    storage is gone after the next start, from the storage and from the page's files."""
    reload_until_running(page, url)
    page.evaluate(LEFTOVER)
    reload_until_running(page, url)
    seen = page.evaluate(f"FS.readdir('{FOLDER}').filter((n) => n.includes('.tmp-'))")
    try:
        wait_for("the temporary file to leave the storage",
                 lambda: not any(".tmp-" in name for name in stored_files(page)), 5)
    except AssertionError:
        seen += [name for name in stored_files(page) if ".tmp-" in name]
    if seen:
        fail(f"a temporary file left in storage stays after a start: {seen}")


def check_damaged_board(page, url):
    reload_until_running(page, url)
    store_files(page, {"graduor": '"Ada",12\r\nnot a record\r\n'})
    reload_until_running(page, url)
    wait_for("a line about the damaged leaderboard", lambda: "damaged" in notes(page), 10)
    copies = page.evaluate("FS.readdir('/board/morbilantesca').filter((n) => n.startsWith('graduor.bad-'))")
    if len(copies) != 1:
        fail(f"the damaged leaderboard was not kept aside once (copies: {copies})")
    reload_until_running(page, url)  # the copy itself is in the browser's storage
    kept = page.evaluate("FS.readdir('/board/morbilantesca').filter((n) => n.startsWith('graduor.bad-'))")
    if not set(copies) <= set(kept):
        fail("the damaged leaderboard's copy is not in the browser's storage after a reload")


def upload_board(browser, url, path):
    """Uploads a board from a file in a tab of its own, as a teacher would; that tab starts again."""
    page = started(url, browser)
    page.evaluate("window.beforeUpload = true")
    target = page.send("Runtime.evaluate", {"expression": "document.getElementById('upload-file')"})["result"]
    page.send("DOM.setFileInputFiles", {"files": [path], "objectId": target["objectId"]})
    return page


def check_two_tabs(browser, args, url, keys, work):
    """Two tabs open on the same board; then a third tab uploads a class board, and the two play
    a whole game each, at the same time, one of them in a browser without the Web Locks API.
    The stored board must be the class board with both results, as two games one after the other
    leave it on the desktop, and the copies set aside by other tabs must still be there."""
    class_board = b"".join(b'"Classe%02d",%d\r\n' % (n, 20 - n) for n in range(20))
    expected = replay_board(args, work, "two-tabs", class_board, 2)
    setup = started(url, browser)
    aside = "graduor.bad-20250101-000000"
    if store_files(setup, {aside: "a copy set aside before"}) != 0:
        fail("a copy set aside could not be stored")
    browser.send("Target.closeTarget", {"targetId": setup.target})
    tabs = []
    for locks in (True, False):
        tab = browser.new_page(window=True)  # each in a window of its own: both stay visible
        if not locks:
            tab.add_script_on_load("Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined });")
        tab.navigate(url)
        tabs.append(tab)
    for tab in tabs:
        wait_for("both tabs to start", lambda: tab.evaluate(
            "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 15)
    path = os.path.join(work, "class-board-two-tabs")
    open(path, "wb").write(class_board)
    uploader = upload_board(browser, url, path)
    wait_for("the class board to be stored", lambda: stored_files(uploader).get("graduor") == class_board, 15)
    browser.send("Target.closeTarget", {"targetId": uploader.target})
    started_at = time.monotonic()
    play_keys([(tab, keys, 0) for tab in tabs])
    print(f"  two tabs: both games in {time.monotonic() - started_at:.1f} s", flush=True)
    stored = stored_files(tabs[0])
    if stored.get("graduor") != expected:
        got = stored.get("graduor", b"").decode(errors="replace").splitlines()[:4]
        fail(f"after two tabs' games the stored board is not the class board with both results (it begins {got})")
    if aside not in stored or not any(n.startswith("graduor.before-upload-") for n in stored):
        fail(f"the copies set aside by other tabs are not all kept (stored: {sorted(stored)})")
    for tab in tabs:
        browser.send("Target.closeTarget", {"targetId": tab.target})


# Storage that refuses to write, as a full quota does: every put while window.refuseStorage is set.
REFUSE_STORAGE = """(() => { const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function () {
    if (window.refuseStorage) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    return put.apply(this, arguments);
  }; window.refuseStorage = true; })();"""


def check_storage_refused(browser, args, url, keys, work, table):
    """Storage refuses the save: the table says the board is not saved, and the page that it
    keeps the result; once storage takes writes again the result is stored, merged with the
    board as stored then, once only, and stays so to the game's end."""
    page = browser.new_page()
    page.add_script_on_load(REFUSE_STORAGE)
    page.navigate(url + "&captions=en")
    wait_for("the page to start", lambda: page.evaluate(
        "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 15)
    before = stored_files(page).get("graduor")
    expected = replay_board(args, work, "refused", before, 1)
    play_keys([(page, keys[:table], 0)])
    wait_for("the table's key pause", lambda: probe(page)["waitingForKey"] and probe(page)["consumed"] == table, 30)
    caption = page_caption(page) or []
    if not any("not saved" in line for line in caption):
        fail(f"with storage refusing the save the table's caption does not say so: {caption}")
    if "could not be stored" not in notes(page) or not probe(page)["unstored"]:
        fail(f"with storage refusing the save the page does not say it keeps the result (notes: {notes(page)!r})")
    if stored_files(page).get("graduor") != before:
        fail("storage that refused the save holds another board")
    page.evaluate("window.refuseStorage = false")
    try:
        wait_for("the result to be stored once storage takes it", lambda: not probe(page)["unstored"], 15)
    except AssertionError as e:
        fail(str(e))
    if stored_files(page).get("graduor") != expected:
        fail("the result stored once storage took it again is not the board the replay's save makes")
    play_keys([(page, keys, table)])
    wait_for("the game to end", lambda: probe(page)["over"], 30)
    if stored_files(page).get("graduor") != expected:
        fail("after the game's end the stored board is not the replay's (the result stored twice?)")
    browser.send("Target.closeTarget", {"targetId": page.target})


def check_caps(browser, url, work):
    """Inputs too long for the page: a 20 kB ?clock= is left out with one short line, and the
    picture keeps its room; a 70 kB upload is refused and the stored board stays."""
    page = started(url.split("?")[0] + "?clock=" + "1" * 20000, browser)
    time.sleep(0.5)
    said = notes(page)
    height = page.evaluate("document.getElementById('screen').clientHeight")
    if "Left out" not in said or len(said) > 600 or height < 300:
        fail(f"a 20 kB ?clock= gave {len(said)} characters of notes and a picture {height} px high")
    before = stored_files(page).get("graduor")
    path = os.path.join(work, "too-large-board")
    open(path, "wb").write(b'"Grande",1\r\n' * 6000)
    target = page.send("Runtime.evaluate", {"expression": "document.getElementById('upload-file')"})["result"]
    page.send("DOM.setFileInputFiles", {"files": [path], "objectId": target["objectId"]})
    wait_for("the line refusing a 70 kB board", lambda: "is not a leaderboard" in notes(page), 10)
    if stored_files(page).get("graduor") != before:
        fail("a 70 kB upload changed the stored board")
    browser.send("Target.closeTarget", {"targetId": page.target})


REFUSALS = {
    "no IndexedDB at all": "Object.defineProperty(window, 'indexedDB', { get() { "
                           "throw new DOMException('denied', 'SecurityError'); } });",
    "IndexedDB that fails to open": "IDBFactory.prototype.open = function () { const r = {}; "
                                    "setTimeout(() => { r.error = new DOMException('private', 'InvalidStateError'); "
                                    "r.onerror({ preventDefault() {} }); }, 10); return r; };",
}


def check_no_storage(browser, url):
    for what, refusal in REFUSALS.items():
        check_no_storage_with(browser, url, what, refusal)


def check_no_storage_with(browser, url, what, refusal):
    page = browser.new_page()
    page.add_script_on_load(refusal)
    page.navigate(url)
    wait_for(f"the game to start with {what}", lambda: page.evaluate(
        "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 1"), 15)
    if "cannot be kept" not in notes(page):
        fail(f"with {what} the page says nothing of the leaderboard (notes: {notes(page)!r})")
    if probe(page)["over"]:
        fail(f"with {what} the game stopped")
    started = page.evaluate("MorbiPage.log ? MorbiPage.log.frames[0] : 0")
    if started > 3000:
        fail(f"with {what} the title box came only after {started:.0f} ms")


def check_paste(browser, url):
    """A paste longer than the 15-key buffer: the keys wait for room in order, none is lost."""
    page = browser.new_page()
    page.navigate(url)
    wait_for("the page to start", lambda: page.evaluate(
        "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 15)
    text = "Abcdefghijklmnopqrstuvwxyz"
    before = probe(page)["consumed"]
    page.evaluate(f"""(() => {{ const d = new DataTransfer(); d.setData('text/plain', '{text}');
        window.dispatchEvent(new ClipboardEvent('paste', {{ clipboardData: d }})); }})()""")
    time.sleep(1)
    state = probe(page)
    taken = state["consumed"] - before
    if taken + state["pending"] != len(text) or state["pending"] == 0:
        fail(f"of {len(text)} pasted keys {taken} were taken and {state['pending']} wait: "
             "a paste must wait for room in the key buffer, not be cut")


def check_held_key(browser, url):
    """A key held down while the title box shows: the buffer keeps 15 keys, every further one is
    dropped with a blip, and the game goes on."""
    page = browser.new_page()
    page.navigate(url)
    wait_for("the title box", lambda: page.evaluate(
        "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 15)
    for _ in range(40):
        page.send("Input.dispatchKeyEvent", {"type": "keyDown", "key": "a", "text": "a", "autoRepeat": True})
    page.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": "a"})
    time.sleep(2)
    state = probe(page)
    if state["blips"] != 40 - 15 or state["over"]:
        fail(f"40 repeats of a held key gave {state['blips']} blips (25 expected: 15 fit the buffer)"
             + (" and the game stopped" if state["over"] else ""))


def check_lab(browser, args, url, work):
    """The observer lab from ?lab: every key pause of a lab session is the replay's picture of the
    same keys with --lab, with the replay's caption beneath, and leaving it ends the page."""
    folder = os.path.join(work, "lab-dir")
    out = os.path.join(work, "lab-out")
    os.makedirs(folder)
    result = subprocess.run([args.replay, "--lab", "--keys", args.lab_keys, "--clock", CLOCK, "--dir", folder,
                             "--out", out], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"the replay runner failed on the lab ({result.returncode}): {result.stderr}")
    pauses = sorted(f for f in os.listdir(out) if f[:4].isdigit() and f.endswith(".png"))
    keys = script_keys(args.lab_keys)
    if len(pauses) != len(keys):
        fail(f"the lab's replay paused {len(pauses)} times for {len(keys)} keys")
    page = started(url, browser)
    for i, key in enumerate(keys):
        wait_for(f"the lab's key pause before key {i + 1}", lambda: (lambda st: not st["over"] and st["waitingForKey"]
                 and st["pending"] == 0 and st["consumed"] == i)(probe(page)), 60, step=0.02)
        if i < len(pauses):
            expected = read_png(os.path.join(out, pauses[i]))
            ok, seen = shows(page, expected)
            if not ok:
                name = f"lab-pause-{i + 1:04d}-seen.png"
                write_png(os.path.join(work, name), *seen)
                fail(f"the lab's key pause {i + 1} is not the replay's {pauses[i]}: "
                     f"{differing_pixels(seen, expected)}; see {name}")
            said, shown = replay_caption(out, pauses[i], "en"), page_caption(page)
            if said is None or shown != said:
                fail(f"the lab's key pause {i + 1}: the caption beneath the canvas is {shown}, the replay's {said}")
        press(page, key)
    wait_for("the lab to end after its keys", lambda: probe(page)["over"], 30)
    write_png(os.path.join(work, "lab-last-seen.png"), *canvas(page))


def started(url, browser, language=None):
    page = browser.new_page()
    if language:  # the browser's own language, as a player's browser set to it gives it
        page.add_script_on_load(f"Object.defineProperty(navigator, 'language', {{ get: () => '{language}' }});")
    page.navigate(url)
    wait_for("the page to start", lambda: page.evaluate(
        "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 15)
    return page


def keys_seen(page):
    state = probe(page)
    return state["consumed"] + state["pending"]


def check_full_screen(browser, url):
    """F11 puts the picture at 4:3, with the caption beneath it when captions are on, alone on the
    screen and back; the game never sees the key."""
    for query, caption in (("&captions=off", False), ("&captions=en", True)):
        page = started(url + query, browser)
        before = keys_seen(page)
        page.key("F11", "F11", None, 122)
        time.sleep(0.5)
        shape = page.evaluate("""(() => { const f = document.fullscreenElement, c = document.getElementById('screen');
            const s = document.getElementById('stage'), b = document.getElementById('caption');
            return [f ? f.id : '', c.clientWidth, c.clientHeight, s.clientWidth, s.clientHeight, innerWidth,
                    innerHeight, b.hidden ? 0 : b.offsetHeight]; })()""")
        element, width, height, stage_w, stage_h, screen_w, screen_h, caption_h = shape
        if element != "play" or abs(width * 3 - height * 4) > 4 or (width != stage_w and height != stage_h):
            fail(f"F11 did not show the picture at 4:3 filling the screen ({query}: {shape})")
        if (caption_h > 0) != caption or stage_w != screen_w or stage_h + caption_h != screen_h:
            fail(f"in full screen the picture and the caption beneath it do not share the screen ({query}: {shape})")
        page.key("F11", "F11", None, 122)
        time.sleep(0.5)
        if page.evaluate("document.fullscreenElement !== null"):
            fail("a second F11 did not leave full screen")
        if keys_seen(page) != before:
            fail("F11 reached the game as a key")


CAPTION = """(() => { const b = document.getElementById('caption'), c = document.getElementById('screen');
    const first = b.firstElementChild;
    return { hidden: b.hidden, live: b.getAttribute('aria-live'), lang: b.lang, text: b.innerText,
             first: first ? first.tagName + ':' + first.textContent : '',
             beneath: b.hidden || b.getBoundingClientRect().top >= c.getBoundingClientRect().bottom - 0.5,
             button: document.getElementById('captions').textContent }; })()"""


def check_captions(browser, url):
    """The caption beneath the canvas: its language from ?captions=, else ?lang=, else the
    browser's; a bad value is reported and left out; F1 and the page's button step through
    Italian, English and off, and the game never sees F1."""
    cases = [("&captions=en", "it-IT", "en"), ("&captions=off", "it-IT", "off"), ("&lang=it", "en-US", "it"),
             ("&captions=it&lang=en", "en-US", "it"), ("", "it-IT", "it"), ("", "it", "it"), ("", "en-GB", "en"),
             ("", "fr-FR", "en"), ("&captions=fr", "it-CH", "it"), ("&lang=xx", "en-US", "en")]
    for query, language, expected in cases:
        page = started(url + query, browser, language)
        got = probe(page)["captions"]
        if got != expected:
            fail(f"with {query or 'no parameter'} in a browser set to {language} the captions are {got}, not {expected}")
        if query.endswith(("fr", "xx")) and "left out" not in notes(page):
            fail(f"the bad parameter {query[1:]} is not reported on the page (notes: {notes(page)!r})")
        browser.send("Target.closeTarget", {"targetId": page.target})

    page = started(url + "&captions=it&no-march", browser)
    wait_for("the introduction's key pause", lambda: probe(page)["waitingForKey"], 15)
    time.sleep(0.3)
    italian = page.evaluate(CAPTION)
    if italian["hidden"] or italian["live"] != "polite" or italian["lang"] != "it" or not italian["beneath"]:
        fail(f"the Italian caption is not shown beneath the canvas for screen readers ({italian})")
    if not italian["text"].strip() or not italian["first"].startswith("STRONG:"):
        fail(f"the caption at the introduction's key pause holds no words, line 1 emphasised ({italian})")
    before = keys_seen(page)
    seen = []
    for _ in range(3):
        page.key("F1", "F1", None, 112)
        time.sleep(0.2)
        seen.append((probe(page)["captions"], page.evaluate(CAPTION)))
    if [s[0] for s in seen] != ["en", "off", "it"]:
        fail(f"F1 stepped through {[s[0] for s in seen]}, not en, off, it")
    english, off, again = (s[1] for s in seen)
    if english["hidden"] or english["lang"] != "en" or english["text"] == italian["text"]:
        fail(f"F1 did not show the English caption in place of the Italian one ({english})")
    if not off["hidden"] or again["text"] != italian["text"]:
        fail(f"F1 did not take the caption away and bring the Italian one back ({off}, {again})")
    page.evaluate("document.getElementById('captions').click()")
    if probe(page)["captions"] != "en" or "English" not in page.evaluate(CAPTION)["button"]:
        fail("the page's Captions button did not step to English")
    if keys_seen(page) != before or not probe(page)["waitingForKey"]:
        fail("F1 reached the game as a key")


def page_errors(browser):
    """A failure for every exception a page threw; after any failure, what the pages reported, to
    tell what went wrong."""
    said = []
    while not browser.events.empty():
        event = browser.events.get()
        if event.get("method") == "Runtime.exceptionThrown":
            details = event["params"]["exceptionDetails"]
            fail("the page threw: " + (details.get("exception", {}).get("description") or details.get("text")))
        elif event.get("method") == "Runtime.consoleAPICalled":
            said.append(" ".join(str(a.get("value", a.get("description"))) for a in event["params"]["args"]))
    if failures:
        print("the pages' last lines:\n  " + "\n  ".join(s[:300] for s in said[-25:]))


def summary(figures, what):
    """Prints the figures and the failures' count; the exit status."""
    for name, value in figures.items():
        print(f"  {name}: {value}")
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print(f"all {what} checks passed")
    return 0


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    for name in ("chromium", "single", "site", "replay", "assets", "keys", "lab-keys", "work"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    if not shutil.which(args.chromium):
        print(f"no Chromium ({args.chromium}): the browser test needs Debian's chromium "
              "(apt-get install chromium; ./build.sh test installs it)")
        return 1
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    out, pauses, texts, board = replay(args, work)
    keys = script_keys(args.keys)
    figures = {"single file (bytes)": os.path.getsize(args.single)}

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=args.site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    served = f"http://127.0.0.1:{server.server_address[1]}/index.html?clock={CLOCK}&log&lang=it"
    single = "file://" + os.path.abspath(args.single) + f"?clock={CLOCK}&log"

    browser = Browser(args.chromium, os.path.join(work, "profile"))
    try:
        for name, url, language in (("single file", single + "&captions=en", "en"), ("served folder", served, "it")):
            print(f"-- the whole game from the {name}", flush=True)
            part = {}
            page = play_whole_game(browser, url, keys, out, pauses, texts, work, part, language)
            figures.update({f"{name}: {k}": v for k, v in part.items()})
            if not failures:
                check_board_after_reload(page, url, board)
        print("-- download and upload", flush=True)
        if not failures:
            check_download_and_upload(browser, page, single, board, work)
        print("-- faults", flush=True)
        check_reload_during_save(page, single)
        check_leftovers(page, single)
        check_refused_updates(page, single)
        check_damaged_board(page, single)
        check_no_storage(browser, single)
        check_paste(browser, single)
        check_held_key(browser, single)
        check_full_screen(browser, single)
        check_caps(browser, single, work)
        print("-- two tabs, and storage that refuses", flush=True)
        check_two_tabs(browser, args, single + "&no-march", keys, work)
        # The table's key pause: the replay's screen with the table's column heads.
        table = next(i for i, p in enumerate(pauses) if "Posizione" in texts[p])
        check_storage_refused(browser, args, single + "&no-march", keys, work, table)
        print("-- captions", flush=True)
        check_captions(browser, single)
        print("-- the observer lab", flush=True)
        check_lab(browser, args, "file://" + os.path.abspath(args.single) + f"?lab&clock={CLOCK}&captions=en", work)
    except (AssertionError, BrowserError) as e:
        fail(str(e))
    finally:
        page_errors(browser)
        browser.close()
        server.shutdown()
    return summary(figures, "browser")


if __name__ == "__main__":
    sys.exit(main())
