"""What the browser tests share (web_test.py and its parts, touch_test.py, class_test.py): the
failures' list, waiting, the replay runner's PNGs, the canvas's picture, the key scripts and
their keys, the page's probe and caption, and the report of what the pages threw."""

import base64
import http.server
import os
import struct
import time
import zlib

CLOCK = "10:20:30"
BOARD = "/board/morbilantesca/graduor"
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



def title_shown(page, out, work, seen_name, what):
    """Whether the replay's title page comes on the canvas within 15 s; a failure naming `what`
    otherwise, the picture seen kept as `seen_name` in `work`."""
    title = read_png(os.path.join(out, "at-0003.00.png"))
    ok, seen = shows(page, title, timeout=15)
    if not ok:
        write_png(os.path.join(work, seen_name), *seen)
        fail(f"{what} is not on the canvas ({differing_pixels(seen, title)}; see {seen_name})")
    return ok


def check_pause(page, out, pause, language, work, seen_name, what):
    """At a key pause: the canvas shows the replay's picture `pause` and beneath it the replay's
    caption of that pause in `language`; a failure naming `what` for each that does not."""
    expected = read_png(os.path.join(out, pause))
    ok, seen = shows(page, expected)
    if not ok:
        write_png(os.path.join(work, seen_name), *seen)
        fail(f"{what} is not the replay's {pause}: {differing_pixels(seen, expected)}; see {seen_name}")
    said, shown = replay_caption(out, pause, language), page_caption(page)
    if said is None or shown != said:
        fail(f"{what}: the caption beneath the canvas is {shown}, the replay's {said}")


def reload_until_running(page, url):
    page.navigate(url)
    wait_for("the page to start again", lambda: page.evaluate(
        "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 15)


def notes(page):
    return page.evaluate("document.getElementById('notes').innerText")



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


