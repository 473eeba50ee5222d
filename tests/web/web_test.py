#!/usr/bin/env python3
"""The game in a real browser: headless Chromium opens the single-file page and plays a whole
game from a key script, as a player would type it, then opens the served folder.

The script (browser_game.keys) is a whole game with extended keys at the first pauses and an
accented name typed with a refused letter and a Backspace. Every key pause must show on the
canvas exactly the picture the replay runner draws for the same script and clock (the title
page, the free run, each verdict, the podium, the leaderboard table), and beneath it the
replay's English caption of that pause (?captions=en). The free run's 42 displays must take
2.1 s ± 3 % on the page's own clock; a run interrupted by hiding the tab resumes at its pace with
no burst; the leaderboard the game saved must be in the browser's storage after a reload, byte
for byte the replay's; it downloads as that file and a file uploaded takes its place. The served
folder (index.html beside the script and the wasm) loads, its first key pause is the replay's
picture with the Italian caption beneath (?lang=it), and a reload starts it again with storage.

Then the faults: a reload during a save, a temporary file left in storage, a damaged stored
leaderboard, no IndexedDB, a paste longer than the key buffer, a key held down, F11, an address
parameter and an upload too long, options a page cannot honour, the single file's packed parts
unpacked with and without the browser's DecompressionStream (and damaged); two tabs that each play a game
on one board while a third uploads another (both results stored, no copy set aside lost);
storage refusing the save (the table says so, the result is stored once storage takes it); and
the caption beneath the canvas: its language from the address or the browser, and F1; the
accessibility checker (axe-core) on the single file and the served folder, with and without
captions and the keys on screen, and on the lab.

Last the observer lab from ?lab: a lab session's every key pause is the replay's picture and caption.

Figures (time to the title box, CPU at a key pause, the pace of each run) are printed."""

import argparse
import functools
import http.server
import os
import shutil
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, BrowserError  # noqa: E402
from web_common import CLOCK, QuietHandler, fail, failures, page_errors, script_keys, summary  # noqa: E402
from web_game import (check_board_after_reload, check_download_and_upload, check_served_folder,  # noqa: E402
                      play_whole_game, replay)
from web_page_checks import (check_accessibility, check_captions, check_caps, check_full_screen,  # noqa: E402
                             check_held_key, check_lab, check_page_options, check_paste)
from web_unpack import check_unpacking  # noqa: E402
from web_storage import (check_damaged_board, check_leftovers, check_no_storage, check_refused_updates,  # noqa: E402
                         check_reload_during_save, check_storage_refused, check_two_tabs)


def main():
    parser = argparse.ArgumentParser()
    for name in ("chromium", "single", "site", "replay", "assets", "keys", "lab-keys", "npm", "work"):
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
        print("-- the whole game from the single file", flush=True)
        part = {}
        page = play_whole_game(browser, single + "&captions=en", keys, out, pauses, texts, work, part, "en")
        figures.update({f"single file: {k}": v for k, v in part.items()})
        if not failures:
            check_board_after_reload(page, single + "&captions=en", board)
        print("-- the served folder", flush=True)
        part = {}
        # The tab in front from here on: a tab behind it is hidden, and its game waits.
        page = check_served_folder(browser, served, out, pauses, work, part)
        figures.update({f"served folder: {k}": v for k, v in part.items()})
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
        check_page_options(browser, single)
        check_unpacking(browser, args.single, out, work)
        print("-- two tabs, and storage that refuses", flush=True)
        check_two_tabs(browser, args, single + "&no-march", keys, work)
        # The table's key pause: the replay's screen with the table's column heads.
        table = next(i for i, p in enumerate(pauses) if "Posizione" in texts[p])
        check_storage_refused(browser, args, single + "&no-march", keys, work, table)
        print("-- captions", flush=True)
        check_captions(browser, single)
        print("-- accessibility", flush=True)
        check_accessibility(browser, single, served, args.npm)
        print("-- the observer lab", flush=True)
        check_lab(browser, args, "file://" + os.path.abspath(args.single) + f"?lab&lab-f=ask&clock={CLOCK}&captions=en",
                  work)
    except (AssertionError, BrowserError) as e:
        fail(str(e))
    finally:
        page_errors(browser)
        browser.close()
        server.shutdown()
    return summary(figures, "browser")


if __name__ == "__main__":
    sys.exit(main())
