#!/usr/bin/env python3
"""The class mode in a real browser: headless Chromium opens the page a class server on 127.0.0.1
serves and plays the golden winning game at the server's clock, typing its keys as a player would.

The page's screen at the leaderboard table must be the replay runner's picture of that wait for
the same clock and keys; the server's board file must be the one the runner's game saves (and the
golden transcript's); the class board the page shows beneath the picture must be that board.
The accessibility checker (axe-core) finds nothing on the class mode's page nor on the standings
page. Then a phone (390×844, touch only) plays twice by taps on the key strip, "Giochi ancora ?"
answered yes: both games are posted, each its own game of the class's journal, and the line
beneath the picture names both. Then two pages that finish while their server is away keep both
results, each under its own key, and both are placed when the server is back and a page of the
class loads again."""

import argparse
import base64
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import json
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from axe import check_accessible  # noqa: E402
from cdp import Browser  # noqa: E402
from web_common import differing_pixels, probe, read_png, script_keys, press, shows, wait_for, write_png  # noqa: E402
from touch_player import Player, code_of  # noqa: E402

CLOCK = "09:41:27"
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, program, site, board, port, extra=()):
        self.args = [program, "--bind", "127.0.0.1", "--port", str(port), "--board", board, "--site", site,
                     "--clock", CLOCK, "--per-address", "0", "--name", "Prova <b>&amp;</b>"] + list(extra)
        self.port = port
        self.start()

    def start(self):
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(self.args, stdout=self.log, stderr=subprocess.STDOUT)
        wait_for("the class server to answer", self.answers, 10)

    def answers(self):
        try:
            urllib.request.urlopen(f"http://127.0.0.1:{self.port}/api/board", timeout=1).read()
            return True
        except OSError:
            return False

    def stop(self):
        self.proc.send_signal(signal.SIGINT)
        self.proc.wait(timeout=10)


def runner(args, keys, board_before, work, name):
    """The replay runner's folder after playing `keys` at CLOCK: its board and its pictures."""
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "out"))
    shutil.copy(board_before, os.path.join(folder, "graduor"))
    with open(os.path.join(folder, "keys"), "w", encoding="utf-8") as f:
        f.write(keys)
    subprocess.run([args.replay, "--keys", os.path.join(folder, "keys"), "--clock", CLOCK, "--dir", folder,
                    "--out", os.path.join(folder, "out")], stderr=subprocess.DEVNULL, check=False)
    return folder


def class_table(page):
    """The names of the class board beneath the picture, place by place."""
    return page.evaluate("Array.from(document.querySelectorAll('#class-board li .name')).map((s) => s.textContent)")


def note(page):
    return page.evaluate("(document.getElementById('note-class') || {}).textContent || ''")


def unsent_count(page):
    """The results this browser keeps unsent, one storage key each."""
    return page.evaluate("Object.keys(localStorage).filter((k) => k.startsWith('morbi.class.unsent.')).length")


def board_rows(path):
    rows = []
    for line in open(path, encoding="cp437").read().splitlines():
        name, points = line.rsplit(",", 1)
        rows.append((name.strip('"').rstrip() or "\u2014", float(points)))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--replay", required=True)
    parser.add_argument("--golden", required=True)
    parser.add_argument("--npm", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    os.chmod(args.work, 0o700)
    board_dir = os.path.join(args.work, "board")
    os.makedirs(board_dir, mode=0o700)
    board = os.path.join(board_dir, "graduor")
    before = os.path.join(args.golden, "win", "board-before")
    shutil.copy(before, board)
    all_keys = open(os.path.join(args.golden, "win", "keys"), encoding="utf-8").read().split()
    # Up to the leaderboard table: the closing menu's answers are left for later.
    to_table = all_keys[:-9]
    played = runner(args, " ".join(to_table), before, args.work, "runner")
    frames = sorted(f for f in os.listdir(os.path.join(played, "out")) if f[:4].isdigit() and f.endswith(".png"))
    table_picture = read_png(os.path.join(played, "out", frames[-1]))

    server = Server(args.server, args.site, board, free_port())
    browser = Browser(args.chromium, os.path.join(args.work, "profile"))
    try:
        page = browser.new_page()
        page.navigate(f"http://127.0.0.1:{server.port}/")
        wait_for("the page to join the class", lambda: "Class:" in note(page), 15)
        wait_for("the game to start", lambda: page.evaluate("MorbiPage.probe().frames > 0"), 15)
        if page.evaluate("MorbiPage.probe().palette") != "standard":
            fail("a class server started without --palette gives a page that does not start in the standard palette")
        check_accessible(page, args.npm, "the class mode's page", fail)
        standings = browser.new_page()
        standings.navigate(f"http://127.0.0.1:{server.port}/standings")
        wait_for("the standings page", lambda: standings.evaluate("document.readyState") == "complete", 15)
        check_accessible(standings, args.npm, "the standings page", fail)
        browser.send("Target.closeTarget", {"targetId": standings.target})
        page.click(20, 20)
        # Keys typed ahead wait for the game's next wait for a key, as the replay runner hands them.
        for word in to_table:
            for key in script_keys_of(word):
                press(page, key)
                time.sleep(0.02)
        ok, seen = shows(page, table_picture, timeout=60)
        if not ok:
            write_png(os.path.join(args.work, "table-seen.png"), *seen)
            fail(f"the page's leaderboard table is not the replay runner's ({differing_pixels(seen, table_picture)}; see table-seen.png)")
        try:
            wait_for("the server's answer", lambda: "on the class board" in note(page), 20)
        except AssertionError:
            fail(f"the page does not say its game is on the class board: {note(page)!r}")
            raise
        on_disk = open(board, "rb").read()
        if on_disk != open(os.path.join(played, "graduor"), "rb").read():
            fail("the server's board is not the board the replay runner's game saves")
        if on_disk != open(os.path.join(args.golden, "win", "board-after"), "rb").read():
            fail("the server's board is not the golden game's board-after")
        expected_names = [n for n, _ in board_rows(board)]
        shown = class_table(page)
        if shown != expected_names:
            fail(f"the page's class board {shown} is not the server's {expected_names}")
        if "in place 2" not in note(page):
            fail(f"the page does not say the place the server gave: {note(page)!r}")

        if unsent_count(page) != 0:
            fail("the answered result is still kept as unsent")

        play_twice_by_taps(browser, server, board_dir)

        # Two more pages, whose server goes away before their results: each kept under its own key
        # (neither tab writes over the other's), told, and both placed when a page loads again.
        tabs = []
        for _ in range(2):
            tab = browser.new_page()
            tab.navigate(f"http://127.0.0.1:{server.port}/")
            wait_for("another page to join the class", lambda: "Class:" in note(tab), 15)
            tabs.append(tab)
        server.stop()
        for tab in tabs:
            tab.send("Page.bringToFront")  # a tab behind another runs its timers slowly
            tab.click(20, 20)
            for word in to_table:
                for key in script_keys_of(word):
                    press(tab, key)
                    time.sleep(0.02)
            try:
                wait_for("the page to say its result is kept", lambda: "kept here" in note(tab), 60)
            except AssertionError:
                fail(f"a page does not say its result is kept: {note(tab)!r}")
                raise
        kept = unsent_count(tabs[0])
        if kept != 2:
            fail(f"the two unsent results are not both kept in the browser ({kept} kept)")
        # Both tabs closed before the server is back: only what the browser kept is left to send.
        for tab in tabs:
            browser.send("Target.closeTarget", {"targetId": tab.target})
        server.start()
        later = browser.new_page()
        later.navigate(f"http://127.0.0.1:{server.port}/")
        wait_for("a later page to join the class", lambda: "Class:" in note(later), 15)
        wait_for("the kept results to be sent when a page loads", lambda: unsent_count(later) == 0, 30)
        rows = board_rows(board)
        placed = sum(1 for n, p in rows if n == "Ada" and p == 19501.5)
        # The first page's, the phone's first game's (the same keys) and the two kept.
        if placed != 4:
            fail(f"the two kept results are not both on the board after the server came back ({placed} of Ada's 4): {rows}")
        check_bright_class(args, browser, before)
    finally:
        browser.close()
        try:
            server.stop()
        except Exception:
            pass
    if failures:
        print(f"{len(failures)} failures", flush=True)
        return 1
    print("class mode in the browser: ok")
    return 0


# Two games by taps, "Giochi ancora ?" answered yes between them: "go" the Continue key, "GO"
# Continue until the closing menu's yes/no keys are offered (how many depends on the result),
# any other word the key of that character.
EXAMPLE = "go D <enter> S <enter> go go go".split()
TESTS = """go S <enter> D <enter> 1 0 0 0 0 <enter> go go
go - <enter> - <enter> 2 5 0 0 . 5 <enter> go go
go D <enter> - <enter> 1 <enter> go go
go S <enter> + <enter> 7 0 0 0 <enter> go go""".split()
TWO_GAMES = ("go go go A d a <enter>".split() + EXAMPLE + TESTS + ["GO", "S", "<enter>"] + EXAMPLE + TESTS
             + ["GO"] + "N <enter> N <enter> N <enter>".split())


def play_twice_by_taps(browser, server, board_dir):
    phone = Player(browser, "phone", 390, 844)
    page = phone.page
    page.navigate(f"http://127.0.0.1:{server.port}/")
    wait_for("the phone's page to join the class", lambda: "Class:" in note(page), 15)
    phone.tap_at(5, 5)  # the page's first touch, off the keys and the picture, lets it sound
    time.sleep(0.3)
    sent = 0

    def ready():
        state = probe(page)
        if state["over"]:
            raise AssertionError(f"the phone's game ended after {sent} taps")
        if not state["waitingForKey"] and state["keys"] == "wait":
            phone.tap_key(action="wait")
        return state["waitingForKey"] and state["pending"] == 0 and state["consumed"] == sent

    for n, tap in enumerate(TWO_GAMES):
        while True:
            try:
                wait_for(f"the phone's key pause before tap {n + 1} ({tap})", ready, 90, step=0.02)
            except AssertionError:
                fail(f"the phone waits in vain before tap {n + 1} ({tap}): {probe(page)}, {note(page)!r}")
                raise
            time.sleep(0.3)  # past the strip's settling after a change
            if tap != "GO":
                break
            if phone.layout() == "yes-no":
                break
            if not phone.tap_key(action="continue"):
                fail(f"the phone offers no Continue key before the closing menu ({phone.layout()})")
                return
            sent += 1
        if tap == "GO":
            continue
        if not phone.tap_key(code=code_of(tap), action="continue" if tap == "go" else None):
            fail(f"the phone offers no key {tap!r} at tap {n + 1} ({phone.layout()})")
            return
        sent += 1
    wait_for("the phone's game to end", lambda: probe(page)["over"], 30)
    try:
        wait_for("both of the phone's games to be answered",
                 lambda: "Game 1 (Ada)" in note(page) and "Game 2 (Ada)" in note(page) and "sending" not in note(page), 30)
    except AssertionError:
        fail(f"the phone's page does not name both its games: {note(page)!r}")
    # The phone as its student sees it at the end, for a person to look at.
    shot = page.send("Page.captureScreenshot", {"format": "png"})["data"]
    open(os.path.join(os.path.dirname(board_dir), "phone-two-games.png"), "wb").write(base64.b64decode(shot))
    # The journal, as the teacher's page reads it: both games, the second a game of its own.
    secret = open(os.path.join(board_dir, "graduor.class-secret"), encoding="utf-8").read().strip()
    request = urllib.request.Request(f"http://127.0.0.1:{server.port}/api/teacher", method="POST",
                                     data=json.dumps({"secret": secret}).encode(),
                                     headers={"Content-Type": "application/json"})
    games = json.loads(urllib.request.urlopen(request, timeout=10).read())["games"]
    numbers = sorted(g["game"] for g in games if g["name"] == "Ada")
    # The first page's game, then the phone's two: the phone's second is game 2 of its run.
    if numbers != [1, 1, 2]:
        fail(f"the journal does not hold both of the phone's games as games 1 and 2: {games}")
    if sum(1 for g in games if g["asked"] == 8) != len(games):
        fail(f"a game of the journal lacks its four tests: {games}")


def check_bright_class(args, browser, board_before):
    """A class server started with --palette bright: each page starts bright, whatever the page
    chose last time, unless its address chooses; F12 switches it still. A wrong value is refused."""
    refused = subprocess.run([args.server, "--palette", "vivid"], capture_output=True, text=True, timeout=10)
    if refused.returncode == 0 or "--palette 'vivid'" not in refused.stderr:
        fail(f"--palette vivid is not refused with a line naming it ({refused.returncode}: {refused.stderr!r})")
    folder = os.path.join(args.work, "bright")
    os.makedirs(folder, mode=0o700)
    board = os.path.join(folder, "graduor")
    shutil.copy(board_before, board)
    server = Server(args.server, args.site, board, free_port(), ["--palette", "bright"])
    try:
        # The first page's F12 leaves "standard" as the page's kept choice: the third starts bright all the same.
        for query, want in (("", "bright"), ("?palette=standard", "standard"), ("", "bright")):
            page = browser.new_page()
            page.navigate(f"http://127.0.0.1:{server.port}/{query}")
            wait_for("a page of the bright class to start", lambda: page.evaluate(
                "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 15)
            got = page.evaluate("MorbiPage.probe().palette")
            if got != want:
                fail(f"a page of a class started with --palette bright, opened at /{query}, starts {got}, not {want}")
            page.key("F12", "F12", None, 123)
            time.sleep(0.3)
            switched = page.evaluate("MorbiPage.probe().palette")
            if switched == got:
                fail(f"F12 on a page of the bright class ({query or 'no parameter'}) leaves the palette {got}")
            browser.send("Target.closeTarget", {"targetId": page.target})
    finally:
        server.stop()


def script_keys_of(word):
    import tempfile as t
    with t.NamedTemporaryFile("w", delete=False, encoding="utf-8", suffix=".keys") as f:
        f.write(word)
    try:
        return script_keys(f.name)
    finally:
        os.unlink(f.name)


if __name__ == "__main__":
    sys.exit(main())
