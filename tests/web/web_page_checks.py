"""The page's own behaviours beside the game: inputs too long for it, a paste, a key held down,
full screen, the caption beneath the canvas and its language, the address's parameters, and
the observer lab."""

import os
import subprocess
import time

from axe import check_accessible
from web_board import stored_files
from web_common import (CLOCK, canvas, check_pause, fail, keys_seen, notes, press, probe,
                        script_keys, started, wait_for, write_png)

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
            check_pause(page, out, pauses[i], "en", work, f"lab-pause-{i + 1:04d}-seen.png",
                        f"the lab's key pause {i + 1}")
        press(page, key)
    wait_for("the lab to end after its keys", lambda: probe(page)["over"], 30)
    write_png(os.path.join(work, "lab-last-seen.png"), *canvas(page))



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




# Options of the window's command line that mean nothing on a page, and how one is written in the
# address; the page reports each as an option it does not know, and the game plays on.
NOT_ON_THE_PAGE = [("scale=2", "--scale"), ("fullscreen", "--fullscreen"), ("window", "--window"),
                   ("help", "--help"), ("version", "--version")]


def check_page_options(browser, url):
    """An option of the address the page cannot honour is reported as unknown, by name, and the
    game starts all the same; ?mute, which the page honours itself, mutes it and is not reported."""
    for query, option in NOT_ON_THE_PAGE:
        page = started(url + "&" + query, browser)
        try:
            wait_for(f"a line about ?{query}", lambda: f"unknown option '{option}'" in notes(page), 5)
        except AssertionError:
            fail(f"?{query}, which a page cannot honour, is not reported as unknown (notes: {notes(page)!r})")
        if probe(page)["over"]:
            fail(f"with ?{query} the game stopped")
        browser.send("Target.closeTarget", {"targetId": page.target})
    page = started(url + "&mute", browser)
    time.sleep(0.5)
    if not probe(page)["muted"] or "left out" in notes(page):
        fail(f"?mute did not mute the page, or was reported (muted: {probe(page)['muted']}, notes: {notes(page)!r})")
    browser.send("Target.closeTarget", {"targetId": page.target})


def check_accessibility(browser, single, served, npm):
    """axe-core finds no fault of WCAG 2.1 A or AA, nor of its best practices, on the page as a
    player sees it: the title with and without the caption beneath, a key pause with the keys on
    screen, the observer lab, and the served folder's page."""
    base = single.split("?")[0]
    cases = [("the title with English captions", f"{base}?captions=en", None),
             ("the title without captions", f"{base}?captions=off", None),
             ("a key pause with the keys on screen", f"{base}?captions=it&no-march", "keys"),
             ("the observer lab", f"{base}?lab&captions=en", "pause"),
             ("the served folder's page", served, None)]
    for what, url, then in cases:
        page = started(url, browser)
        if then:
            wait_for(f"{what}: a key pause", lambda: probe(page)["waitingForKey"], 20)
        if then == "keys":
            page.evaluate("document.getElementById('touch-keys').click()")
        time.sleep(0.3)
        check_accessible(page, npm, what, fail)
        browser.send("Target.closeTarget", {"targetId": page.target})
