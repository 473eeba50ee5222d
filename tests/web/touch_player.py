"""The touch players of touch_test.py: the taps of a whole game and of the lesson, the keys the
page should offer for each of the replay's kind lines, one emulated device tapping them and
checking each key pause, and three devices playing at once."""

import base64
import os
import shutil
import subprocess
import threading
import time

from axe import check_accessible
from cdp import BrowserError, Page
from web_common import (CLOCK, differing_pixels, fail, page_caption, probe, read_png,
                        replay_caption, shows, wait_for, write_png)


# ---- The taps --------------------------------------------------------------------------------------
# One word for each tap: "go" the Continue key, "pic" the picture, "<bs>" ⌫, "<enter>" ↵, "<shift>"
# the capitals key (no key for the game); any other word is the key of that character.
GAME = """
go go pic
A n d <shift> R x <bs> è é <enter>
go S <enter> S <enter> go go go
go <enter> D <enter> S <enter> 1 0 0 <enter> go go
go - <enter> + <enter> 9 9 . 5 <enter> go pic
go D <enter> - <enter> 1 0 0 <enter> go go
go S <enter> + <enter> 1 2 3 <bs> <bs> 0 0 <enter> go go
go go N <enter> N <enter> N <enter> N <enter>
""".split()
LESSON = "pic go go pic go go go go go go go N <enter>".split()

# The keys the page should offer for a replay's kind line; an independent reading of the kinds.
CONTINUE_KINDS = {"key-pause", "test-listing", "replay-ahead", "verdict", "winnings", "loss", "leaderboard",
                  "lesson-page"}


def expected_layout(kind):
    words = kind.split()
    values = dict(w.split("=", 1) for w in words[1:] if "=" in w)
    if words[0] == "question":
        return {"position": "sides", "velocity": "signs"}[values["asks"]]
    named = {"stake": "stake", "name-entry": "name", "menu-question": "yes-no"}
    if words[0] in named:
        return named[words[0]]
    return "continue" if words[0] in CONTINUE_KINDS else f"(no layout for {words[0]})"


def replay_keys(taps):
    """The taps as the replay runner's key script."""
    words = {"go": "<Enter>", "pic": "<Enter>", "<enter>": "<Enter>", "<bs>": "<Backspace>"}
    return " ".join(words.get(t, t) for t in taps if t != "<shift>")


def code_of(tap):
    return {"go": 13, "<enter>": 13, "<bs>": 8}.get(tap, ord(tap) if len(tap) == 1 else None)


KEY_AT = """((code, action) => {
  const keys = Array.from(document.querySelectorAll('#keys .key'));
  const k = keys.find((b) => (action ? b.dataset.action === action : b.dataset.code === String(code)));
  if (!k || k.disabled) return null;
  const r = k.getBoundingClientRect();
  return [r.x + r.width / 2, r.y + r.height / 2];
})"""

LAYOUT = """(() => {
  const rect = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
  const keys = document.getElementById('keys'), canvas = document.getElementById('screen');
  return { keys: Array.from(keys.querySelectorAll('.key')).map((k) => [k.textContent].concat(rect(k))),
           canvas: rect(canvas), caption: rect(document.getElementById('caption')), strip: rect(keys),
           lines: Array.from(document.getElementById('caption').children).map((line) => {
             const r = line.getBoundingClientRect(), box = document.getElementById('caption').getBoundingClientRect();
             const hit = document.elementFromPoint(r.left + Math.min(r.width, 20) / 2, r.top + r.height / 2);
             return { text: line.textContent, rect: [r.left, r.top, r.right, r.bottom],
                      inBox: r.top >= box.top - 0.5 && r.bottom <= box.bottom + 0.5,
                      hit: !!hit && document.getElementById('caption').contains(hit) };
           }),
           width: innerWidth, height: innerHeight, scrollWidth: document.documentElement.scrollWidth,
           typingFont: parseFloat(getComputedStyle(document.getElementById('typing')).fontSize),
           typingFocused: document.activeElement === document.getElementById('typing'),
           viewport: document.querySelector('meta[name=viewport]').content };
})()"""


class Player:
    """One emulated device in a window of its own, with a storage of its own (each player's game
    its own board), tapping."""

    def __init__(self, browser, name, width, height, npm=None):
        self.name, self.width, self.height, self.npm = name, width, height, npm
        context = browser.send("Target.createBrowserContext")["browserContextId"]
        target = browser.send("Target.createTarget", {"url": "about:blank", "newWindow": True, "width": width,
                                                      "height": height, "browserContextId": context})["targetId"]
        session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.page = Page(browser, target, session)
        self.page.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                              "deviceScaleFactor": 1, "mobile": True})
        self.page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.layouts_checked = set()
        self.last_tap = None

    def tap_at(self, x, y):
        self.last_tap = (x, y)
        self.page.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.page.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def tap_key(self, code=None, action=None):
        where = self.page.evaluate(f"{KEY_AT}({code if code is not None else 'null'}, {action and repr(action) or 'null'})")
        if not where:
            return False
        self.tap_at(*where)
        return True

    def tap_picture(self):
        c = self.page.evaluate(LAYOUT)["canvas"]
        self.tap_at((c[0] + c[2]) / 2, (c[1] + c[3]) / 2)

    def layout(self):
        return probe(self.page)["keys"]

    def check_layout(self, what):
        """The keys at least 44 px each way, inside the screen, clear of the picture; the picture
        upright above them or on their left; no sideways scrolling; the keyboard's field unfocused."""
        shown = self.layout()
        g = self.page.evaluate(LAYOUT)
        where = f"{self.name}, {what} ({shown} keys)"
        if g["typingFocused"]:
            fail(f"{where}: the field that raises the on-screen keyboard has the focus")
        if shown in self.layouts_checked:
            return
        self.layouts_checked.add(shown)
        if self.npm:
            check_accessible(self.page, self.npm, where, fail)
        cl, ct, cr, cb = g["canvas"]
        upright = self.height > self.width
        if g["scrollWidth"] > g["width"]:
            fail(f"{where}: the page scrolls sideways ({g['scrollWidth']} px in {g['width']})")
        if g["typingFont"] < 16:
            fail(f"{where}: the typing field's text is {g['typingFont']} px, under 16")
        if "interactive-widget=resizes-content" not in g["viewport"]:
            fail(f"{where}: the viewport lets the on-screen keyboard cover the page ({g['viewport']})")
        if upright and self.width <= 430 and (cl > 0.5 or cr < g["width"] - 0.5):
            fail(f"{where}: the picture spans {cl:.0f}–{cr:.0f}, not the screen's whole width {g['width']}")
        if abs((cr - cl) * 3 - (cb - ct) * 4) > 4:
            fail(f"{where}: the picture is {cr - cl:.0f}×{cb - ct:.0f}, not 4:3")
        if not g["keys"]:
            fail(f"{where}: no keys on screen")
        for label, left, top, right, bottom in g["keys"]:
            if right - left < 44 or bottom - top < 44:
                fail(f"{where}: the key {label!r} is {right - left:.0f}×{bottom - top:.0f} px, under 44")
            if left < 0 or top < 0 or right > g["width"] + 0.5 or bottom > g["height"] + 0.5:
                fail(f"{where}: the key {label!r} at {left:.0f},{top:.0f}–{right:.0f},{bottom:.0f} is off the screen")
            if upright and top < cb - 0.5 or not upright and left < cr - 0.5:
                fail(f"{where}: the key {label!r} is over the picture")
        if upright and g["caption"][1] < cb - 0.5:
            fail(f"{where}: the caption is not beneath the picture")
        beneath_beside_keys = g["caption"][1] >= cb - 0.5 and g["caption"][2] <= g["strip"][0] + 0.5
        if not upright and g["caption"][0] < cr - 0.5 and not beneath_beside_keys:
            fail(f"{where}: the caption is neither beside the picture nor beneath it beside the keys")

    def check_caption_seen(self, what):
        """Every line of the caption in sight: inside the caption's own box (not scrolled away),
        inside the screen, under no key, the caption itself what is found at the line."""
        g = self.page.evaluate(LAYOUT)
        for n, line in enumerate(g["lines"]):
            left, top, right, bottom = line["rect"]
            covered = [k[0] for k in g["keys"] if k[1] < right and left < k[3] and k[2] < bottom and top < k[4]]
            if (not line["inBox"] or not line["hit"] or covered or top < 0 or bottom > g["height"] + 0.5
                    or left < 0 or right > g["width"] + 0.5):
                fail(f"{self.name}, {what} ({self.layout()} keys): caption line {n + 1} ({line['text'][:40]!r}) "
                     f"at {left:.0f},{top:.0f}-{right:.0f},{bottom:.0f} is out of sight"
                     + (f", under the keys {covered[:3]}" if covered else "")
                     + ("" if line["inBox"] else ", scrolled out of its box") + ("" if line["hit"] else ", covered"))

    def skip_march(self, url, out, pauses):
        """The page opened with the title march: the title box offers one key that skips it, and
        the page names no keyboard keys; a tap on it brings the introduction's first pause in far
        less than the march's 25 s, with the key used up by the skip and none left for the pause."""
        page = self.page
        self.new_document(lambda: page.navigate(url) or True, "the page to start with its title march")
        wait_for(f"{self.name}: the title box's key that skips the march", lambda: self.layout() == "skip", 10, step=0.02)
        self.check_layout("the title box")
        shown = page_caption(page) or []
        keys_note = page.evaluate("!!document.getElementById('note-keys')")
        if any("F11" in line for line in shown) or keys_note:
            fail(f"{self.name}: on a touch screen the title box names the page's keyboard keys "
                 f"(caption {shown}, bar note {keys_note})")
        started = time.monotonic()
        if not self.tap_key(code=13, action="skip"):
            fail(f"{self.name}: the title box's skip key could not be tapped")
            return
        time.sleep(0.05)
        self.tap_at(*self.last_tap)  # a second tap on the spent key types nothing
        wait_for(f"{self.name}: the introduction's first pause after the skip", lambda: probe(page)["waitingForKey"], 12)
        took = time.monotonic() - started
        state = probe(page)
        if state["consumed"] != 1 or state["pending"] != 0:
            fail(f"{self.name}: the skip used {state['consumed']} keys and left {state['pending']} waiting (1 and 0)")
        expected = read_png(os.path.join(out, pauses[0]))
        ok, seen = shows(page, expected)
        if not ok:
            fail(f"{self.name}: after the skip the first pause is not the replay's {pauses[0]}: "
                 f"{differing_pixels(seen, expected)}")
        return took

    def play(self, url, taps, out, pauses, language, doubled=False, screenshot=None, shot_at=None):
        """Plays the taps: at each pause the replay's picture, caption and keys; the screenshot
        at the shot_at = (layout, n)th pause of that layout."""
        page = self.page
        self.new_document(lambda: page.navigate(url) or True, "the page to start")
        keys_sent = 0
        waits_tapped = 0
        layouts_seen = {}
        for n, tap in enumerate(taps):
            if tap == "<shift>":
                if not self.tap_key(action="shift"):
                    fail(f"{self.name}: no capitals key at the name")
                time.sleep(0.05)
                continue

            def ready():
                nonlocal waits_tapped
                state = probe(page)
                if state["over"]:
                    raise AssertionError(f"{self.name}: the game ended before tap {n + 1} ({tap})")
                if state["consumed"] > keys_sent:
                    raise AssertionError(f"{self.name}: the game took {state['consumed']} keys for {keys_sent} taps")
                if not state["waitingForKey"] and state["keys"] == "wait" and waits_tapped < 12:
                    # The game runs on its own: the strip says to wait, and a tap on it is no key.
                    waits_tapped += 1
                    self.tap_key(action="wait")  # unless the game has just come to a pause
                    self.tap_picture()
                return state["waitingForKey"] and state["pending"] == 0 and state["consumed"] == keys_sent
            wait_for(f"{self.name}: the key pause before tap {n + 1} ({tap})", ready, 90, step=0.02)
            time.sleep(0.3)  # past the strip's settling after a change, as a player's eye is
            pause = pauses[keys_sent] if keys_sent < len(pauses) else None
            if pause:
                expected = read_png(os.path.join(out, pause))
                ok, seen = shows(page, expected)
                if not ok:
                    name = f"touch-{self.name}-{keys_sent + 1:04d}-seen.png"
                    write_png(os.path.join(os.path.dirname(out), name), *seen)
                    fail(f"{self.name}: key pause {keys_sent + 1} is not the replay's {pause}: "
                         f"{differing_pixels(seen, expected)}; see {name}")
                said, shown = replay_caption(out, pause, language), page_caption(page)
                if language != "off" and shown != said:
                    fail(f"{self.name}: key pause {keys_sent + 1}: the caption is {shown}, the replay's {said}")
                if language != "off":
                    self.check_caption_seen(f"key pause {keys_sent + 1}")
                kind = open(os.path.join(out, pause[:-4] + ".caption.txt"), encoding="utf-8").readline()
                kind = kind[len("kind: "):].strip()
                want = expected_layout(kind)
                if self.layout() != want:
                    fail(f"{self.name}: key pause {keys_sent + 1} ({kind}) offers the {self.layout()} keys, not {want}")
                self.check_layout(f"key pause {keys_sent + 1}")
            layouts_seen[self.layout()] = layouts_seen.get(self.layout(), 0) + 1
            if screenshot and shot_at == (self.layout(), layouts_seen[self.layout()]):
                data = page.send("Page.captureScreenshot", {"format": "png"})["data"]
                open(screenshot, "wb").write(base64.b64decode(data))
            if tap == "pic":
                self.tap_picture()
            elif not self.tap_key(code=code_of(tap), action="continue" if tap == "go" else None):
                fail(f"{self.name}: at key pause {keys_sent + 1} no key {tap!r} among the {self.layout()} keys")
                return
            if doubled and tap in ("go", "pic"):
                time.sleep(0.08)
                self.tap_at(*self.last_tap)
            keys_sent += 1
        wait_for(f"{self.name}: the game to end after the taps", lambda: probe(page)["over"], 30)
        if len(pauses) != keys_sent:
            fail(f"{self.name}: the replay paused {len(pauses)} times for {keys_sent} keys")
        if probe(page)["consumed"] != keys_sent:
            fail(f"{self.name}: the game took {probe(page)['consumed']} keys for {keys_sent} taps")
        if waits_tapped == 0:
            fail(f"{self.name}: no moment of the game running on its own was seen")
        if self.layout() != "over" or not self.new_document(lambda: self.tap_key(action="reload"),
                                                            "a new game after the end's key"):
            fail(f"{self.name}: after the end the strip offers no new game ({self.layout()})")

    def new_document(self, act, what):
        """Does `act` (a navigation, a tap that reloads) and waits until a new page has started, so
        the old one can neither answer for it nor, reloading late, overtake a later navigation.
        False when `act` found nothing to do."""
        self.page.evaluate("window.__morbiOldDocument = true")
        if not act():
            return False

        def started():
            try:
                return self.page.evaluate("window.__morbiOldDocument !== true && typeof MorbiPage !== 'undefined'"
                                          " && MorbiPage.probe().frames > 0")
            except BrowserError:  # the old page went while it was asked
                return False
        wait_for(f"{self.name}: {what}", started, 20)
        return True


def replay(args, work, name, taps, extra):
    folder = os.path.join(work, name + "-dir")
    out = os.path.join(work, name + "-out")
    os.makedirs(folder)
    shutil.copy(os.path.join(args.assets, "graduor"), folder)
    keys = os.path.join(work, name + ".keys")
    open(keys, "w", encoding="utf-8").write(replay_keys(taps) + "\n")
    result = subprocess.run([args.replay, "--keys", keys, "--clock", CLOCK, "--dir", folder, "--out", out] + extra,
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"the replay runner failed ({result.returncode}): {result.stderr}")
    return out, sorted(f for f in os.listdir(out) if f[:4].isdigit() and f.endswith(".png"))


SIZES = (("phone-upright", 390, 844, "en", True), ("phone-on-its-side", 844, 390, "it", False),
         ("tablet", 820, 1180, "en", False))


def play_everywhere(browser, single, game, lesson, shots, npm):
    players = [Player(browser, name, w, h, npm) for name, w, h, _, _ in SIZES]
    figures = {}

    def run(player, language, doubled):
        try:
            started = time.monotonic()
            shot = os.path.join(shots, f"touch-{player.name}.png") if shots else None
            # The screenshot: the phone upright at a reply, on its side at the name, the tablet at the stake.
            shot_at = {"phone-upright": ("sides", 1), "phone-on-its-side": ("name", 3), "tablet": ("stake", 2)}[player.name]
            took = player.skip_march(f"{single}?clock={CLOCK}&captions={language}", *game)
            if took is not None:
                figures[f"{player.name}: the skip tap to the first pause (s)"] = round(took, 1)
            player.play(f"{single}?clock={CLOCK}&no-march&captions={language}", GAME, *game, language, doubled,
                        shot, shot_at)
            figures[f"{player.name}: a whole game by touch (s)"] = round(time.monotonic() - started, 1)
            started = time.monotonic()
            player.play(f"{single}?clock={CLOCK}&no-march&lesson&captions={language}", LESSON, *lesson, language,
                        doubled)
            figures[f"{player.name}: the lesson by touch (s)"] = round(time.monotonic() - started, 1)
        except (AssertionError, BrowserError) as e:
            fail(str(e))

    threads = [threading.Thread(target=run, args=(p, s[3], s[4])) for p, s in zip(players, SIZES)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return figures
