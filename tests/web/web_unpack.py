"""The single file's packed WebAssembly: the game starts from it with the browser's DecompressionStream
and without it (by the page's own inflater), showing the replay's title page either way; a page
whose packed WebAssembly is damaged says so and starts nothing, on both paths."""

import os
import re
import time

from web_common import CLOCK, fail, title_shown, wait_for

NO_STREAMS = "delete window.DecompressionStream;"


def said(page):
    """The bar's notes, empty while the page has not yet made its bar."""
    return page.evaluate("(document.getElementById('notes') || { innerText: '' }).innerText")


def damaged_copy(single, work):
    """The single file with one character in the middle of its packed WebAssembly changed."""
    page = open(single, encoding="utf-8").read()
    found = re.search(r'<script type="text/plain" id="packed-wasm"[^>]*>([A-Za-z0-9+/=]+)</script>', page)
    if not found:
        raise AssertionError("the single file holds no packed WebAssembly block")
    middle = (found.start(1) + found.end(1)) // 2
    changed = "B" if page[middle] != "B" else "C"
    path = os.path.join(work, "damaged.html")
    open(path, "w", encoding="utf-8").write(page[:middle] + changed + page[middle + 1:])
    return path


def check_unpacking(browser, single, out, work):
    url = "file://" + os.path.abspath(single)
    damaged = "file://" + damaged_copy(single, work)
    for how, before in (("with DecompressionStream", ""), ("by the page's own inflater", NO_STREAMS)):
        page = browser.new_page()
        if before:
            page.add_script_on_load(before)
        page.navigate(url + f"?clock={CLOCK}")
        try:
            wait_for(f"the game to start {how}", lambda: page.evaluate(
                "typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"), 20)
            title_shown(page, out, work, f"unpacked-title-{len(before)}.png", f"the title page, unpacked {how},")
        except AssertionError as e:
            fail(f"{e} (notes: {said(page)!r})")
        browser.send("Target.closeTarget", {"targetId": page.target})

        page = browser.new_page()
        if before:
            page.add_script_on_load(before)
        page.navigate(damaged)
        try:
            wait_for(f"a damaged page, unpacked {how}, to say so", lambda: "damaged" in said(page), 20)
        except AssertionError:
            fail(f"a page with damaged WebAssembly, unpacked {how}, does not say so (notes: {said(page)!r})")
        time.sleep(0.3)
        if page.evaluate("typeof MorbiPage !== 'undefined' && MorbiPage.probe().frames > 0"):
            fail(f"a page with damaged WebAssembly, unpacked {how}, started the game")
        browser.send("Target.closeTarget", {"targetId": page.target})
