#!/usr/bin/env python3
"""The game played by touch alone: headless Chromium emulates a phone held upright (390×844),
the same phone on its side (844×390) and a tablet (820×1180), each in a window of its own, and
plays a whole game and then the lesson by taps on the keys beneath the picture and on the
picture itself (the DevTools' touch events), never a key of a keyboard.

Every key pause must show on the canvas exactly the picture the replay runner draws for the same
keys and clock, the replay's caption beneath it, and the keys of what the game waits for there
(from the replay's kind line: one Continue key at a screen that waits for any key, S and D or +
and − at a reply, digits and the point at the stake, letters at the name, S and N at the menu).
While the game runs on its own no key is offered, and a tap there types nothing. One of the
players taps every Continue twice, as an impatient child does: each pause still takes one key.
On every layout the keys are at least 44 px each way, inside the screen, beside or beneath the
picture, with no sideways scrolling; upright on the phone the picture is as wide as the screen;
the field that raises the on-screen keyboard is never focused.

Then the page without touch: as it was, with no keys on screen until its button asks for them;
a click on the picture is no key. The bar's choices (captions, palette, sound, keys on screen)
are kept for the next visit, an address's own choice wins over the kept one, two tabs keep each
other's choices, and a damaged or refused storage leaves the defaults. The palette button and
F12 redraw the paused screen in the bright colours and back to the replay's picture exactly;
F10 and the Sound button silence what reaches the speakers while the game plays on, and bring
it back; the game never sees those keys.

With --screenshots DIR, a screenshot of each size is written there (the README's)."""

import argparse
import base64
import os
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, BrowserError, Page  # noqa: E402
from web_test import (CLOCK, differing_pixels, fail, page_caption, page_errors, probe, read_png,  # noqa: E402
                      replay_caption, shows, summary, wait_for, write_png)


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
           width: innerWidth, height: innerHeight, scrollWidth: document.documentElement.scrollWidth,
           typingFont: parseFloat(getComputedStyle(document.getElementById('typing')).fontSize),
           typingFocused: document.activeElement === document.getElementById('typing'),
           viewport: document.querySelector('meta[name=viewport]').content };
})()"""


class Player:
    """One emulated device in a window of its own, with a storage of its own (each player's game
    its own board), tapping."""

    def __init__(self, browser, name, width, height):
        self.name, self.width, self.height = name, width, height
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
        if not upright and g["caption"][0] < cr - 0.5:
            fail(f"{where}: the caption is not beside the picture")

    def play(self, url, taps, out, pauses, language, doubled=False, screenshot=None, shot_at=None):
        """Plays the taps: at each pause the replay's picture, caption and keys; the screenshot
        at the shot_at = (layout, n)th pause of that layout."""
        page = self.page
        page.navigate(url)
        wait_for(f"{self.name}: the page to start", lambda: page.evaluate(
            "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 20)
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
        if self.layout() != "over" or not self.tap_key(action="reload"):
            fail(f"{self.name}: after the end the strip offers no new game ({self.layout()})")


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


def play_everywhere(browser, single, game, lesson, shots):
    players = [Player(browser, name, w, h) for name, w, h, _, _ in SIZES]
    figures = {}

    def run(player, language, doubled):
        try:
            started = time.monotonic()
            shot = os.path.join(shots, f"touch-{player.name}.png") if shots else None
            # The screenshot: the phone upright at a reply, on its side at the name, the tablet at the stake.
            shot_at = {"phone-upright": ("sides", 1), "phone-on-its-side": ("name", 3), "tablet": ("stake", 2)}[player.name]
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


# ---- The page without touch, and its kept choices ---------------------------------------------------

def desktop_page(browser, url, before_load=None):
    page = browser.new_page()
    if before_load:
        page.add_script_on_load(before_load)
    page.navigate(url)
    wait_for("the page to start", lambda: page.evaluate(
        "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 20)
    return page


def at_key_pause(page):
    wait_for("a key pause", lambda: probe(page)["waitingForKey"], 20)
    time.sleep(0.3)


def button(page, name):
    page.evaluate(f"document.getElementById('{name}').click()")
    time.sleep(0.2)


def text_of(page, name):
    return page.evaluate(f"document.getElementById('{name}').textContent")


def check_without_touch(browser, single, out, pauses):
    """No keys on screen without touch, the Keys button shows them; a click on the picture is no
    key; the palette from the bar and F12, never the game's."""
    url = f"{single}?clock={CLOCK}&no-march"
    page = desktop_page(browser, url)
    at_key_pause(page)
    shown = page.evaluate("[document.getElementById('keys').hidden, document.getElementById('play').className]")
    if shown != [True, ""] or probe(page)["keys"] != "":
        fail(f"without touch the page shows keys on screen ({shown}, {probe(page)['keys']})")
    page.click(200, 150)
    time.sleep(0.3)
    if probe(page)["consumed"] != 0:
        fail("a click on the picture was taken as a key")
    # The free swing's last picture: the cart in the graphics colours the bright palette changes.
    page.key("Enter", "Enter", "\r", 13)
    wait_for("the free swing's end", lambda: probe(page)["waitingForKey"] and probe(page)["consumed"] == 1, 20)
    first = read_png(os.path.join(out, pauses[1]))
    ok, seen = shows(page, first)
    if not ok:
        fail(f"without touch the second pause is not the replay's: {differing_pixels(seen, first)}")

    # The palette: the same pause in the bright colours, and back to the replay's picture exactly.
    for how in ("button", "F12"):
        if how == "button":
            button(page, "palette")
        else:
            page.key("F12", "F12", None, 123)
        ok, seen = shows(page, first, timeout=0.5)
        if ok or probe(page)["palette"] != "bright" or "bright" not in text_of(page, "palette"):
            fail(f"the palette's {how} did not redraw the paused screen in the bright colours")
        if how == "button":
            button(page, "palette")
        else:
            page.key("F12", "F12", None, 123)
        ok, seen = shows(page, first)
        if not ok or probe(page)["palette"] != "standard":
            fail(f"the palette's {how} pressed again did not bring back the replay's picture: "
                 f"{differing_pixels(seen, first)}")

    state = probe(page)
    if state["consumed"] != 1 or state["pending"] != 0:
        fail("F12 reached the game as a key")

    # The keys on screen by the button, and a tap on the picture at a key pause is then a key.
    button(page, "touch-keys")
    if probe(page)["keys"] != "continue" or "on" not in text_of(page, "touch-keys"):
        fail(f"the Keys button did not show the keys on screen ({probe(page)['keys']})")
    page.evaluate("document.querySelector('#keys .key').click()")
    wait_for("the Continue key to be taken", lambda: probe(page)["consumed"] == 2, 5)
    return page


def check_sound(browser, single):
    """The free swing's ticks as they reach the speakers (the page's meter, ?log): heard, then
    silenced by F10 or the Sound button while the game plays on, and heard again after the
    other; the game never sees F10."""
    ways = {"F10": lambda page: page.key("F10", "F10", None, 121), "the Sound button": lambda page: button(page, "sound")}
    for mute, unmute in (("F10", "the Sound button"), ("the Sound button", "F10")):
        page = desktop_page(browser, f"{single}?clock={CLOCK}&no-march&log")
        at_key_pause(page)
        page.click(20, 20)
        wait_for("the sound to start after a click", lambda: probe(page)["sound"] == "running", 5)
        page.evaluate("MorbiPage.log.listen()")
        ways[mute](page)
        page.key("Enter", "Enter", "\r", 13)
        wait_for("the free swing's first ticks", lambda: probe(page)["tones"] >= 10, 20)
        silenced = page.evaluate("MorbiPage.log.peak")
        page.evaluate("MorbiPage.log.peak = 0")
        ways[unmute](page)
        wait_for("the free swing's end", lambda: probe(page)["waitingForKey"], 20)
        heard = page.evaluate("MorbiPage.log.peak")
        state = probe(page)
        if silenced > 0.001 or not state["muted"] is False or heard < 0.2:
            fail(f"muted by {mute}, the page's peak was {silenced:.3f}; unmuted by {unmute}, {heard:.3f} "
                 "(0 and the tones' 0.25 expected)")
        if state["tones"] != 43 or state["consumed"] != 1 or state["pending"] != 0:
            fail(f"with the sound muted and back the game played {state['tones']} tones (43 expected) and took "
                 f"{state['consumed']} keys for one Enter")
        browser.send("Target.closeTarget", {"targetId": page.target})


def check_kept_choices(browser, single, page):
    """The choices made on the previous page are kept; the address's own win; a second tab keeps
    the first one's; damaged or refused storage gives the defaults and a game that plays."""
    url = f"{single}?clock={CLOCK}&no-march"
    for _ in range(3):  # the captions in Italian, by the button as F1
        if probe(page)["captions"] != "it":
            button(page, "captions")
    button(page, "palette")
    button(page, "sound")
    page.navigate(url)
    wait_for("the page to start again", lambda: page.evaluate(
        "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 20)
    state = probe(page)
    kept = (state["captions"], state["palette"], state["muted"], state["keys"] != "")
    if kept != ("it", "bright", True, True):
        fail(f"after a reload the choices are {kept}, not those made: Italian, bright, muted, keys on screen")
    for query, want in (("&captions=en", ("en", "bright")), ("&palette=standard", ("it", "standard")),
                        ("&lang=en", ("it", "bright"))):
        page.navigate(url + query)
        wait_for("the page to start again", lambda: page.evaluate(
            "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 20)
        state = probe(page)
        if (state["captions"], state["palette"]) != want:
            fail(f"with {query[1:]} and kept choices the page has {state['captions']}, {state['palette']}, not {want}")

    # Two tabs: each changes one choice; both are kept.
    other = desktop_page(browser, url)
    button(page, "palette")  # back to standard in the first tab
    button(other, "captions")  # Italian to English in the second, opened before that change
    third = desktop_page(browser, url)
    state = probe(third)
    if (state["captions"], state["palette"]) != ("en", "standard"):
        fail(f"two tabs' choices are not both kept: a third tab has {state['captions']}, {state['palette']}")
    for p in (other, third):
        browser.send("Target.closeTarget", {"targetId": p.target})

    faults = {
        "a damaged record": "localStorage.setItem('morbilantesca.page', '{\"captions\": ');",
        "choices that are none": "localStorage.setItem('morbilantesca.page', JSON.stringify({captions: 'fr', "
                                 "palette: 'blue', sound: 1, keys: null}));",
        "a record far too long": "localStorage.setItem('morbilantesca.page', JSON.stringify({captions: 'it', "
                                 "pad: 'x'.repeat(100000)}));",
        "a refused storage": "Object.defineProperty(window, 'localStorage', { get() { "
                             "throw new DOMException('denied', 'SecurityError'); } });",
    }
    for what, fault in faults.items():
        p = desktop_page(browser, url + "&lang=en", fault)
        at_key_pause(p)
        state = probe(p)
        if (state["captions"], state["palette"], state["muted"], state["keys"]) != ("en", "standard", False, ""):
            fail(f"with {what} the page starts with {state}, not the defaults")
        button(p, "palette")  # a choice made still works, kept or not
        p.key("Enter", "Enter", "\r", 13)
        wait_for(f"the game to go on with {what}", lambda: probe(p)["consumed"] == 1, 5)
        if probe(p)["palette"] != "bright":
            fail(f"with {what} the palette button does nothing")
        browser.send("Target.closeTarget", {"targetId": p.target})
    page.evaluate("localStorage.removeItem('morbilantesca.page')")


def main():
    parser = argparse.ArgumentParser()
    for name in ("chromium", "single", "replay", "assets", "work"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    if not shutil.which(args.chromium):
        print(f"no Chromium ({args.chromium}): the touch test needs Debian's chromium "
              "(apt-get install chromium; ./build.sh test installs it)")
        return 1
    work = args.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    game = replay(args, work, "game", GAME, ["--no-march"])
    lesson = replay(args, work, "lesson", LESSON, ["--no-march", "--lesson"])
    single = "file://" + os.path.abspath(args.single)
    figures = {}
    browser = Browser(args.chromium, os.path.join(work, "profile"))
    try:
        print("-- a whole game and the lesson by touch on three sizes", flush=True)
        figures.update(play_everywhere(browser, single, game, lesson, args.screenshots))
        print("-- the page without touch, its palette and sound", flush=True)
        page = check_without_touch(browser, single, *game)
        check_sound(browser, single)
        print("-- the choices kept", flush=True)
        check_kept_choices(browser, single, page)
    except (AssertionError, BrowserError) as e:
        fail(str(e))
    finally:
        page_errors(browser)
        browser.close()
    return summary(figures, "touch")


if __name__ == "__main__":
    sys.exit(main())
