"""The faults of the browser's storage: a reload during a save, a temporary file left in
storage, storage refusing an update, a damaged stored leaderboard, no IndexedDB at all, two tabs
and an upload at once, and storage that refuses the save until it takes it again."""

import json
import os
import time

from web_board import (FOLDER, play_keys, replay_board, store_files, stored_board, stored_files,
                       upload_board)
from web_common import BOARD, fail, notes, page_caption, probe, reload_until_running, started, wait_for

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


