#!/usr/bin/env python3
"""The page's own inflater (web/inflate.js), run by node on gzip made here by Python's zlib: each
case must unpack to the bytes it was made from, whatever blocks zlib chose (stored, fixed or
dynamic codes, long copies from far back, a header with a name and a comment); each damaged one
must be refused with a line that says the packed game is damaged, never unpack to other bytes.
inflate_test.py NODE INFLATE_JS"""

import base64
import gzip
import json
import os
import random
import struct
import subprocess
import sys
import zlib

DRIVER = r"""
const inflate = require(process.argv[1]);
const cases = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const answers = cases.map((c) => {
  try {
    return { ok: Buffer.from(inflate.gunzip(new Uint8Array(Buffer.from(c.packed, 'base64')), c.limit)).toString('base64') };
  } catch (e) {
    return { error: String(e.message) };
  }
});
process.stdout.write(JSON.stringify(answers));
"""


def deflated(data, level=9, strategy=zlib.Z_DEFAULT_STRATEGY):
    """A gzip member made by zlib with the given level and strategy."""
    packer = zlib.compressobj(level, zlib.DEFLATED, 31, 9, strategy)
    return packer.compress(data) + packer.flush()


def with_header(data, flags, extra):
    """gzip by hand: a header with the named flags and fields, zlib's raw deflate, the trailer."""
    packer = zlib.compressobj(6, zlib.DEFLATED, -15)
    body = packer.compress(data) + packer.flush()
    header = bytes([0x1F, 0x8B, 8, flags, 0, 0, 0, 0, 0, 3]) + extra
    return header + body + struct.pack("<II", zlib.crc32(data), len(data))


def main():
    node, script = sys.argv[1], os.path.abspath(sys.argv[2])
    rng = random.Random(7)
    noise = bytes(rng.randrange(256) for _ in range(50000))
    words = b" ".join(rng.choice([b"cart", b"rail", b"sphere", b"pendulum", b"observer", b"lira"]) for _ in range(40000))
    runs = b"".join(bytes([rng.randrange(4)]) * rng.randrange(1, 300) for _ in range(3000))
    far = noise[:20000] + words[:9000] + noise[:20000]  # copies from 29 kB back, the window's far end
    LIMIT = 1 << 24
    good = [
        ("nothing", b"", deflated(b"")),
        ("one byte", b"x", deflated(b"x")),
        ("stored blocks (level 0, over one block's 65535 bytes)", noise + noise, deflated(noise + noise, 0)),
        ("fixed codes", words[:5000], deflated(words[:5000], 9, zlib.Z_FIXED)),
        ("dynamic codes over many blocks", words, deflated(words, 9)),
        ("Huffman codes alone, no copies", words, deflated(words, 9, zlib.Z_HUFFMAN_ONLY)),
        ("runs: copies of distance 1 up to 258 long", runs, deflated(runs, 9, zlib.Z_RLE)),
        ("copies from the far end of the window", far, deflated(far, 9)),
        ("random bytes at level 1", noise, deflated(noise, 1)),
        ("Python's gzip with a file name", words[:3000], gzip.compress(words[:3000])),
        ("a header with extra field, name, comment and its own check", words[:2000],
         with_header(words[:2000], 4 | 8 | 16 | 2, b"\x04\x00abcd" + b"name\x00" + b"comment\x00" + b"\x00\x00")),
    ]
    whole = deflated(words, 9)
    flipped = bytearray(whole)
    flipped[len(whole) // 2] ^= 0x10
    wrong_crc = bytearray(whole)
    wrong_crc[-8] ^= 1
    wrong_size = bytearray(whole)
    wrong_size[-4] ^= 1
    stored = bytearray(deflated(noise, 0))
    stored[12] ^= 0xFF  # a stored block's length no longer matches its check
    damaged = [
        ("cut in the middle", whole[: len(whole) // 2] + whole[-8:]),
        ("a bit changed in the middle", bytes(flipped)),
        ("a wrong CRC-32", bytes(wrong_crc)),
        ("a wrong length", bytes(wrong_size)),
        ("a stored block's length against its check", bytes(stored)),
        ("not gzip at all", b"PK\x03\x04" + whole[4:]),
        ("too short for gzip", whole[:10]),
        ("a block of the fourth, unknown kind", bytes([0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0x07]) + b"\0" * 8),
    ]
    cases = [{"packed": base64.b64encode(p).decode(), "limit": LIMIT} for _, _, p in good]
    cases += [{"packed": base64.b64encode(p).decode(), "limit": LIMIT} for _, p in damaged]
    # a claim larger than the limit is refused before anything is unpacked
    cases.append({"packed": base64.b64encode(deflated(words)).decode(), "limit": len(words) - 1})
    answer = subprocess.run([node, "-e", DRIVER, script], input=json.dumps(cases), capture_output=True, text=True,
                            timeout=60)
    if answer.returncode != 0:
        print(f"node failed ({answer.returncode}): {answer.stderr[-2000:]}")
        return 1
    results = json.loads(answer.stdout)
    failed = 0
    for (name, plain, _), got in zip(good, results):
        if got.get("ok") is None or base64.b64decode(got["ok"]) != plain:
            print(f"FAIL {name}: {got.get('error') or 'other bytes than were packed'}")
            failed += 1
    for (name, _), got in zip(damaged + [("a size over the limit", None)], results[len(good):]):
        if "ok" in got or not got["error"].startswith("the packed game is damaged: "):
            print(f"FAIL {name}: {'unpacked to ' + str(len(got['ok'])) + ' base64 characters' if 'ok' in got else got['error']}")
            failed += 1
    print(f"{len(results) - failed} of {len(results)} cases as they should be")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
