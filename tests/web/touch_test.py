#!/usr/bin/env python3
"""The game played by touch alone: headless Chromium emulates a phone held upright (390×844),
the same phone on its side (844×390) and a tablet (820×1180), each in a window of its own, and
plays a whole game and then the lesson by taps on the keys beneath the picture and on the
picture itself (the DevTools' touch events), never a key of a keyboard. Before each game the
page opens with its title march, which the title box's key on the strip skips, and names no
keyboard keys.

Every key pause must show on the canvas exactly the picture the replay runner draws for the same
keys and clock, the replay's caption beneath it, and the keys of what the game waits for there
(from the replay's kind line: one Continue key at a screen that waits for any key, S and D or +
and − at a reply, digits and the point at the stake, letters at the name, S and N at the menu).
While the game runs on its own no key is offered, and a tap there types nothing. One of the
players taps every Continue twice, as an impatient child does: each pause still takes one key.
On every layout the accessibility checker (axe-core) finds nothing, the keys are at least 44 px each way, inside the screen, beside or beneath the
picture, with no sideways scrolling; upright on the phone the picture is as wide as the screen;
the field that raises the on-screen keyboard is never focused; every line of the caption stays in
sight, under no key (on its side at the name, the caption beneath the picture, the letters beside).
Every screen of the lab's golden session is readable on each device (its letters at least 6 CSS
pixels across), the caption beneath or beside it.

Then the page without touch: as it was, with no keys on screen until its button asks for them;
a click on the picture is no key. The bar's choices (captions, palette, sound, keys on screen)
are kept for the next visit, an address's own choice wins over the kept one, two tabs keep each
other's choices, and a damaged or refused storage leaves the defaults. The palette button and
F12 redraw the paused screen in the bright colours and back to the replay's picture exactly;
F10 and the Sound button silence what reaches the speakers while the game plays on, and bring
it back; the game never sees those keys. The observer lab is played by touch as well
(touch_lab.py).

With --screenshots DIR, a screenshot of each size is written there (the README's)."""

import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, BrowserError  # noqa: E402
from touch_lab import check_lab_by_touch, check_lab_readable  # noqa: E402
from touch_player import GAME, LESSON, SIZES, play_everywhere, replay  # noqa: E402
from web_common import (CLOCK, differing_pixels, fail, page_errors, probe, read_png, shows, summary,  # noqa: E402
                        wait_for)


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
    """No keys on screen without touch, the Keys button shows them, the bar names the page's keys;
    a click on the picture is no key; the palette from the bar and F12, never the game's."""
    url = f"{single}?clock={CLOCK}&no-march"
    page = desktop_page(browser, url)
    at_key_pause(page)
    shown = page.evaluate("[document.getElementById('keys').hidden, document.getElementById('play').className]")
    if shown != [True, ""] or probe(page)["keys"] != "":
        fail(f"without touch the page shows keys on screen ({shown}, {probe(page)['keys']})")
    named = page.evaluate("(document.getElementById('note-keys') || { textContent: '' }).textContent")
    if "F11" not in named or "F12" not in named:
        fail(f"with a keyboard the bar does not name the page's keys ({named!r})")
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
    for name in ("chromium", "single", "replay", "assets", "npm", "work"):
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
        figures.update(play_everywhere(browser, single, game, lesson, args.screenshots, args.npm))
        print("-- the observer lab by touch", flush=True)
        check_lab_by_touch(browser, args, single, work, os.path.join(args.screenshots or work, "touch-lab.png"))
        figures.update(check_lab_readable(browser, single, SIZES))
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

