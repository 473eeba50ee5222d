#!/usr/bin/env python3
"""Makes the single-file page: web/pack_page.py TEMPLATE SCRIPT WASM INFLATE UNPACK OUT
The game's WebAssembly goes into the page packed (gzip at its best level, then base64) in a
<script type="text/plain"> block with its unpacked size; web/inflate.js and web/page_unpack.js
follow, which unpack and compile it in the browser while the game's script, last and as it is,
runs, so the compiling starts before the script is done. (Packed too, the script would take
98 kB off the page and start no sooner: docs/performance.md.) The page's place for the game
(@MORBI_GAME_SCRIPT@) takes all four."""

import base64
import gzip
import os
import sys

LARGEST_PART = 64 << 20  # the unpacker refuses more, so the packer does too


def read(path, what):
    size = os.path.getsize(path)
    if size > LARGEST_PART:
        sys.exit(f"pack_page.py: {path} ({what}) has {size} bytes, more than the {LARGEST_PART} a page may hold")
    with open(path, "rb") as f:
        return f.read()


def inline(text, path):
    for mark in ("</script", "<!--"):
        if mark in text.lower():
            sys.exit(f'pack_page.py: {path} holds "{mark}": it cannot stand inside the page')
    return text


def packed(ident, data):
    # mtime 0: the same build gives the same page, byte for byte.
    text = base64.b64encode(gzip.compress(data, compresslevel=9, mtime=0)).decode("ascii")
    return f'<script type="text/plain" id="{ident}" data-bytes="{len(data)}">{text}</script>'


def main():
    if len(sys.argv) != 7:
        sys.exit("usage: pack_page.py TEMPLATE SCRIPT WASM INFLATE UNPACK OUT")
    template, script, wasm, inflate, unpack, out = sys.argv[1:]
    page = read(template, "the page").decode("utf-8")
    if page.count("@MORBI_GAME_SCRIPT@") != 1:
        sys.exit(f"pack_page.py: {template} must hold @MORBI_GAME_SCRIPT@ once")
    game = "\n".join([
        packed("packed-wasm", read(wasm, "the game's WebAssembly")),
        "<script>\n" + inline(read(inflate, "the inflater").decode("utf-8"), inflate) + "</script>",
        "<script>\n" + inline(read(unpack, "the unpacker").decode("utf-8"), unpack) + "</script>",
        "<script>\n" + inline(read(script, "the game's script").decode("utf-8"), script) + "\n</script>",
    ])
    page = page.replace("@MORBI_GAME_SCRIPT@", game)
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
