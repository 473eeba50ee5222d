"""The observer lab played by touch alone on a phone held upright: sessions of taps on the keys
beneath the picture, never a key of a keyboard. At each of the lab's pauses the page shows the
caption the lab's golden session (or the replay runner on the same keys) has there, and offers
the keys of that screen: the choices' digits at a menu, what a number holds at the eigenvalues,
Enter, Esc and F at a pause, R as well after the comparison; while the comparison runs on its
own it offers no key and a tap types nothing; leaving the lab ends the page. Then the table of
kind lines and the layouts they give, read in the page."""

import base64
import os
import subprocess
import time

from touch_player import Player
from web_common import CLOCK, fail, page_caption, probe, wait_for

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden")

# The keys each lab screen reads, as an independent reading of the lab's screens.
LAB_SCREENS = {"welcome": "lab-pause", "growing": "lab-pause", "leaving": "lab-pause", "outputs": "lab-outputs",
               "observability": "lab-pause", "eigenvalues": "lab-eigenvalues", "gains": "lab-pause", "start": "lab-start", "noise": "lab-noise", "comparison-over": "lab-over"}
NAMED = {"<enter>": 13, "<backspace>": 8, "<esc>": 27}

# A session through every lab screen and key: the first screen, a refused choice (two digits), a digit taken
# back, Esc at each screen, a speed typed with its point, a set that grows warned of and taken back, the game's
# own pendulum, the comparison replayed and then left from the gains, F back to the menu (the page's way), Esc
# there asked and answered.
OWN_SESSION = ("<Enter> 12 <Enter> 1 <Backspace> 3 <Enter> <Esc> 1 <Enter> <Enter> 4.5 <Enter> <Esc> <Esc> <Enter> "
               "-1,-2,-3 <Esc> <Esc> <Enter> 0,0,0,0,0,0 <Enter> <Esc> <Esc> <Enter> 4.5 <Enter> <Enter> 5 <Enter> "
               "1 <Enter> r <Esc> <Esc> <Esc> F <Esc> <Enter>")

# Kind lines and the layouts the strip must give them: the lab's, and the game's kept as they are.
LAYOUT_CASES = (
    ("lab screen=welcome", "lab-pause"), ("lab screen=growing output=1 rank=6", "lab-pause"),
    ("lab screen=leaving", "lab-pause"),
    ("lab screen=outputs", "lab-outputs"), ("lab screen=outputs refused", "lab-outputs"),
    ("lab screen=observability output=2 rank=4", "lab-pause"),
    ("lab screen=eigenvalues output=2 rank=4 refused", "lab-eigenvalues"),
    ("lab screen=gains output=2 rank=4 digits=3", "lab-pause"),
    ("lab screen=gains output=1 rank=6 digits=2 short=x", "lab-pause"),
    ("lab screen=start output=2 rank=4", "lab-start"), ("lab screen=noise output=2 rank=4 refused", "lab-noise"),
    ("lab screen=comparison output=2 rank=4 start=3 noise=0", "wait"),
    ("lab screen=comparison-over output=2 rank=4 start=3 noise=0 within=never", "lab-over"),
    ("lab screen=constructor", "continue"), ("lab screen=__proto__", "continue"), ("lab", "continue"),
    ("lab screen=", "continue"), ("", "wait"), ("question asks=velocity", "signs"), ("question asks=position", "sides"),
    ("stake", "stake"), ("name-entry", "name"), ("menu-question", "yes-no"), ("passing moment=title-march", "wait"),
    ("passing moment=title-box", "skip"), ("passing moment=title-page", "wait"), ("passing moment=free-swing", "wait"),
    ("hidden-run", "wait"), ("replay", "wait"), ("podium", "wait"), ("key-pause screen=comparison-over", "continue"),
    ("verdict", "continue"), ("labscreen=outputs", "continue"),
)


def taps_of(script):
    """The script's keys as the codes the strip's keys type."""
    codes = []
    for word in script.split():
        # F and R as the strip's keys show them; the lab reads them either way.
        codes.extend([NAMED[word.lower()]] if word.lower() in NAMED else [ord(c.upper() if c in "fr" else c)
                                                                          for c in word])
    return codes


def expected_layout(kind):
    words = kind.split()
    screen = dict(w.split("=", 1) for w in words[1:] if "=" in w).get("screen")
    return LAB_SCREENS.get(screen, f"(no lab screen in {kind!r})") if words[0] == "lab" else "(not the lab)"


def golden_pauses(text):
    """(kind, English lines) of each pause of a captions file."""
    pauses = []
    for block in text.split("== ")[1:]:
        lines = block.splitlines()[1:]
        kind = next(line[6:] for line in lines if line.startswith("kind: "))
        pauses.append((kind, [line[4:] for line in lines if line.startswith("en: ")]))
    return pauses


def replayed_pauses(args, work, name, script):
    folder, out = os.path.join(work, name + "-dir"), os.path.join(work, name + "-out")
    os.makedirs(folder)
    keys = os.path.join(work, name + ".keys")
    open(keys, "w", encoding="utf-8").write(script + "\n")
    result = subprocess.run([args.replay, "--lab", "--lab-f", "menu", "--keys", keys, "--clock", CLOCK, "--dir", folder, "--out", out],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"the replay runner failed on the lab ({result.returncode}): {result.stderr}")
    text = "".join(f"== {f[:4]}\n" + open(os.path.join(out, f), encoding="utf-8").read()
                   for f in sorted(os.listdir(out)) if f[:4].isdigit() and f.endswith(".caption.txt"))
    return golden_pauses(text)


def play_lab(player, url, name, codes, pauses):
    """Taps the codes one per pause; returns the layouts seen while the comparison ran."""
    page = player.page
    page.navigate(url)
    wait_for(f"{name}: the lab to start", lambda: page.evaluate(
        "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 20)
    if len(pauses) != len(codes):
        fail(f"{name}: the lab paused {len(pauses)} times for {len(codes)} keys")
    running = {}
    for n, code in enumerate(codes):
        def ready():
            state = probe(page)
            if state["over"]:
                raise AssertionError(f"{name}: the lab ended before tap {n + 1}")
            if state["consumed"] > n:
                raise AssertionError(f"{name}: the lab took {state['consumed']} keys for {n} taps")
            if not state["waitingForKey"] and state["consumed"] == n and n > 0:
                running[state["keys"]] = running.get(state["keys"], 0) + 1
                if state["keys"] == "wait":
                    player.tap_key(action="wait")  # no key for the game
            return state["waitingForKey"] and state["pending"] == 0 and state["consumed"] == n
        wait_for(f"{name}: the lab's pause before tap {n + 1}", ready, 60, step=0.02)
        time.sleep(0.3)  # past the strip's settling after a change
        kind, said = pauses[n]
        shown = page_caption(page)
        if shown != said:
            fail(f"{name}: pause {n + 1} ({kind}) shows the caption {shown}, not {said}")
        want = expected_layout(kind)
        if player.layout() != want:
            fail(f"{name}: pause {n + 1} ({kind}) offers the {player.layout()} keys, not {want}")
        player.check_layout(f"the lab's pause {n + 1}")
        if not player.tap_key(code=code):
            fail(f"{name}: at pause {n + 1} ({kind}) no key {chr(code)!r} among the {player.layout()} keys")
            return running
    wait_for(f"{name}: the lab to end after its taps", lambda: probe(page)["over"], 30)
    if probe(page)["consumed"] != len(codes):
        fail(f"{name}: the lab took {probe(page)['consumed']} keys for {len(codes)} taps")
    return running


def offered(page):
    return page.evaluate("Array.from(document.querySelectorAll('#keys .key')).map((k) => k.dataset.code || '')")


def check_lab_by_touch(browser, args, single, work, screenshot=None):
    player = Player(browser, "phone-lab", 390, 844)
    url = f"{single}?lab&clock={CLOCK}&captions=en"
    golden = os.path.join(GOLDEN, "lab_angles")
    pauses = golden_pauses(open(os.path.join(golden, "captions.txt"), encoding="utf-8").read())
    script = open(os.path.join(golden, "keys"), encoding="utf-8").read()
    # The golden session's F asks before leaving, as the window's does.
    running = play_lab(player, url + "&lab-f=ask", "the lab's angles by touch", taps_of(script), pauses)
    if "wait" not in running:
        fail(f"while the comparison ran the strip offered {sorted(running)}, never the wait")

    own = replayed_pauses(args, work, "lab-touch", OWN_SESSION)
    screens = {expected_layout(kind) for kind, _ in own}
    if screens != set(LAB_SCREENS.values()) or not any(k.endswith(" refused") for k, _ in own):
        fail(f"the lab session by touch reaches only {sorted(screens)}")
    running = play_lab(player, url, "a lab session through every key by touch", taps_of(OWN_SESSION), own)
    if running.get("wait", 0) == 0:
        fail("the comparison and its replay were never seen running by touch")

    # The keys each screen offers, exactly: what each screen reads (Esc 27, Backspace 8, Enter 13).
    page = player.page
    page.navigate(url)
    wait_for("the lab's first screen", lambda: page.evaluate("typeof MorbiPage !== 'undefined'") and
             probe(page)["waitingForKey"] and probe(page)["keys"] == "lab-pause", 20)
    time.sleep(0.3)
    if screenshot:
        open(screenshot, "wb").write(base64.b64decode(page.send("Page.captureScreenshot", {"format": "png"})["data"]))
    want = {"lab-outputs": [str(ord(c)) for c in "123456789"] + ["8", "27", "13"],
            "lab-start": [str(ord(c)) for c in "123456789"] + ["8", "27", "13"],
            "lab-noise": [str(ord(c)) for c in "012"] + ["8", "27", "13"],
            "lab-eigenvalues": [str(ord(c)) for c in "1234567890-+i,. "] + ["8", "27", "13"],
            "lab-pause": ["13", "27", "70"], "lab-over": ["13", "27", "70", "82", "69"]}
    for layout, codes in want.items():
        kind = {"lab-pause": "observability", "lab-over": "comparison-over"}.get(layout, layout[4:])
        page.evaluate(f"MorbiPage.captionKind('lab screen={kind} output=2 rank=4')")
        if offered(page) != codes:
            fail(f"the {layout} keys type {offered(page)}, not {codes}")
    for kind, layout in LAYOUT_CASES:
        got = page.evaluate(f"MorbiKeyStrip.layoutOf({kind!r})")
        if got != layout:
            fail(f"the kind {kind!r} gives the {got} keys, not {layout}")



READABLE_CELL_PX = 6  # the narrowest a letter of the screen is read at on a phone, in CSS pixels

SCREEN = """(() => { const c = document.getElementById('screen'), b = document.getElementById('caption');
    const r = c.getBoundingClientRect(), t = b.getBoundingClientRect();
    return { across: c.width, shown: r.width, canvas: [r.left, r.top, r.right, r.bottom],
             caption: b.hidden ? null : [t.left, t.top, t.right, t.bottom] }; })()"""


def check_readable(page, where):
    """The screen's letters at least 6 CSS pixels across (a 640-pixel screen holds 80 columns,
    a 320-pixel one 40), and the caption beneath the picture or beside it."""
    seen = page.evaluate(SCREEN)
    columns = 80 if seen["across"] == 640 else 40
    cell = seen["shown"] / columns
    if cell < READABLE_CELL_PX:
        fail(f"{where}: the screen's {columns} columns are {cell:.1f} px each, under {READABLE_CELL_PX}")
    left, top, right, bottom = seen["canvas"]
    if seen["caption"] and not (seen["caption"][1] >= bottom - 0.5 or seen["caption"][0] >= right - 0.5):
        fail(f"{where}: the caption is over the picture ({seen['caption']} and {seen['canvas']})")
    return cell


def check_lab_readable(browser, single, sizes):
    """Every pause of the lab's golden session on each device: its screen readable across the
    width, its caption beneath or beside the picture."""
    golden = os.path.join(GOLDEN, "lab_angles")
    codes = taps_of(open(os.path.join(golden, "keys"), encoding="utf-8").read())
    cells = {}
    for name, width, height, _, _ in sizes:
        player = Player(browser, "lab-" + name, width, height)
        page = player.page
        page.navigate(f"{single}?lab&clock={CLOCK}&captions=en")
        for n, code in enumerate(codes):
            wait_for(f"{name}: the lab's pause before tap {n + 1}", lambda: page.evaluate(
                "typeof MorbiPage !== 'undefined'") and (lambda st: st["waitingForKey"] and st["pending"] == 0
                                                         and st["consumed"] == n)(probe(page)), 60, step=0.02)
            time.sleep(0.3)
            cells[name] = min(cells.get(name, 99), check_readable(page, f"{name}, the lab's pause {n + 1}"))
            if not player.tap_key(code=code):
                fail(f"{name}: at the lab's pause {n + 1} no key {chr(code)!r}")
                break
        browser.send("Target.closeTarget", {"targetId": page.target})
    return {f"{name}: the lab's narrowest letter (px)": round(cell, 1) for name, cell in cells.items()}
