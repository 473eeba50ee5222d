"""The leaderboard's folder in a page's storage as the browser tests read and write it, the
boards the replay runner's own saves make, and several pages played at once."""

import base64
import json
import os
import subprocess
import time

from web_common import BOARD, CLOCK, press, probe, started

def stored_board(page):
    return base64.b64decode(page.evaluate(
        f"(() => {{ try {{ const b = FS.readFile('{BOARD}'); let s = ''; for (const v of b) s += String.fromCharCode(v);"
        f" return btoa(s); }} catch (e) {{ return ''; }} }})()"))


FOLDER = BOARD.rsplit("/", 1)[0]

# The board's folder as the browser's storage holds it (IndexedDB, as the page's IDBFS keeps it),
# not as a page's memory has it: {name: bytes as base64}.
STORED = f"""new Promise((done, failed) => {{
  const r = indexedDB.open('/board');
  r.onerror = () => failed(r.error);
  r.onsuccess = () => {{
    const db = r.result, out = {{}};
    const cursor = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
    cursor.onsuccess = (e) => {{
      const c = e.target.result;
      if (!c) {{ db.close(); return done(out); }}
      if (c.value.contents && String(c.key).startsWith('{FOLDER}/')) {{
        let s = '';
        for (const v of c.value.contents) s += String.fromCharCode(v);
        out[String(c.key).slice({len(FOLDER) + 1})] = btoa(s);
      }}
      c.continue();
    }};
  }};
}})"""


def stored_files(page):
    return {name: base64.b64decode(data) for name, data in page.evaluate(STORED).items()}


def store_files(page, files, rename=None):
    """Writes files of the board's folder as the game does: one update of the page, between its
    reading of the stored folder and its storing of what changed; with `rename` (from, to) a
    temporary file renamed over the board, as a save makes it. The page's answer (0: stored)."""
    writes = "".join(f"FS.writeFile('{FOLDER}/{name}', {json.dumps(text)});" for name, text in files.items())
    if rename:
        writes += f"FS.rename('{FOLDER}/{rename[0]}', '{FOLDER}/{rename[1]}');"
    return page.evaluate(f"""new Promise((done) => MorbiPage.beginUpdate('{BOARD}', () => {{
        {writes} MorbiPage.endUpdate(true, done); }}))""")


def replay_board(args, work, name, start, games):
    """The board after `games` games of the key script played one after another by the replay
    runner in a folder that starts with `start`: the desktop's own save and merge. Without the
    march, as the pages that play them here (the same key pauses, the same results)."""
    folder = os.path.join(work, name)
    os.makedirs(folder)
    open(os.path.join(folder, "graduor"), "wb").write(start)
    for _ in range(games):
        subprocess.run([args.replay, "--keys", args.keys, "--clock", CLOCK, "--dir", folder, "--no-march"],
                       check=True, capture_output=True)
    return open(os.path.join(folder, "graduor"), "rb").read()


def play_keys(plays, timeout=90):
    """Plays (page, keys, first) for each page at once: the page's next key whenever it waits for
    one, from key number `first` (the keys before it already typed)."""
    typed = [first for _, _, first in plays]
    last = time.monotonic()
    while any(n < len(keys) for n, (_, keys, _) in zip(typed, plays)):
        for i, (page, keys, _) in enumerate(plays):
            if typed[i] >= len(keys):
                continue
            state = probe(page)
            if state["over"]:
                raise AssertionError(f"a game ended before key {typed[i] + 1} of the script")
            if state["waitingForKey"] and state["pending"] == 0 and state["consumed"] == typed[i]:
                press(page, keys[typed[i]])
                typed[i] += 1
                last = time.monotonic()
        if time.monotonic() - last > timeout:
            raise AssertionError(f"no key pause within {timeout} s (keys typed: {typed})")
        time.sleep(0.02)



def upload_board(browser, url, path):
    """Uploads a board from a file in a tab of its own, as a teacher would; that tab starts again."""
    page = started(url, browser)
    page.evaluate("window.beforeUpload = true")
    target = page.send("Runtime.evaluate", {"expression": "document.getElementById('upload-file')"})["result"]
    page.send("DOM.setFileInputFiles", {"files": [path], "objectId": target["objectId"]})
    return page


