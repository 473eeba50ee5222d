#!/usr/bin/env python3
"""Builds console/font8x8.cpp, the adapter's 8x8 font in code page 437 order, from Debian's
console-setup PSF fonts: Uni2-VGA8 for most glyphs, its sibling VGA8 fonts where Uni2-VGA8 only
offers a stand-in (double box lines, some Greek letters), and a few glyphs drawn here by hand.

Usage: psf_to_font8x8.py [/usr/share/consolefonts] > console/font8x8.cpp
"""
import gzip
import sys

# Code page 437 as Unicode: the graphic characters of 0x01-0x1F and 0x7F, then Python's codec.
LOW = [0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
       0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
       0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC]
CP437 = LOW + list(range(0x20, 0x7F)) + [0x2302] + [ord(bytes([b]).decode("cp437")) for b in range(0x80, 0x100)]

# Glyphs drawn by hand ('#' is a lit pixel): the five the VGA8 fonts lack, and the Greek
# letters of 0xE0-0xEF, for which those fonts carry glyphs of other characters (box pieces,
# relation signs).
DRAWN = {
    0x03B1: [  # alpha
        "........",
        "........",
        ".###.##.",
        "##.###..",
        "##..#...",
        "##.###..",
        ".###.##.",
        "........"],
    0x0393: [  # capital gamma
        "#######.",
        "##...##.",
        "##......",
        "##......",
        "##......",
        "##......",
        "##......",
        "........"],
    0x03C0: [  # pi
        "........",
        "#######.",
        ".##.##..",
        ".##.##..",
        ".##.##..",
        ".##.##..",
        ".##.##..",
        "........"],
    0x03A3: [  # capital sigma
        "#######.",
        "##...##.",
        ".##.....",
        "..##....",
        ".##.....",
        "##...##.",
        "#######.",
        "........"],
    0x03C3: [  # sigma
        "........",
        "........",
        ".######.",
        "##.##...",
        "##.##...",
        "##.##...",
        ".###....",
        "........"],
    0x03C4: [  # tau
        "........",
        ".###.##.",
        "##.###..",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        "........"],
    0x03A6: [  # capital phi
        ".######.",
        "...##...",
        "..####..",
        ".##..##.",
        ".##..##.",
        "..####..",
        "...##...",
        ".######."],
    0x0398: [  # capital theta
        "..###...",
        ".##.##..",
        "##...##.",
        "#######.",
        "##...##.",
        ".##.##..",
        "..###...",
        "........"],
    0x03A9: [  # capital omega
        "..###...",
        ".##.##..",
        "##...##.",
        "##...##.",
        ".##.##..",
        ".##.##..",
        "###.###.",
        "........"],
    0x03B4: [  # delta
        "....###.",
        "...##...",
        "....##..",
        "..#####.",
        ".##..##.",
        ".##..##.",
        "..####..",
        "........"],
    0x221E: [  # infinity
        "........",
        "........",
        ".######.",
        "##.##.##",
        "##.##.##",
        ".######.",
        "........",
        "........"],
    0x03C6: [  # phi
        ".....##.",
        "....##..",
        ".######.",
        "##.##.##",
        "##.##.##",
        ".######.",
        ".##.....",
        "##......"],
    0x03B5: [  # epsilon
        "...####.",
        "..##....",
        ".##.....",
        ".######.",
        ".##.....",
        "..##....",
        "...####.",
        "........"],
    0x2229: [  # intersection
        "........",
        ".#####..",
        "##...##.",
        "##...##.",
        "##...##.",
        "##...##.",
        "##...##.",
        "........"],
    0x2261: [  # identical to
        "........",
        "#######.",
        "........",
        "#######.",
        "........",
        "#######.",
        "........",
        "........"],
    0x20A7: [  # peseta sign
        "#####...",
        "##..##..",
        "##..##..",
        "#####.#.",
        "##...##.",
        "##..####",
        "##...##.",
        "##...###"],
    0x2310: [  # reversed not sign
        "........",
        "........",
        "........",
        "#######.",
        "##......",
        "##......",
        "........",
        "........"],
}

# The fonts looked in, best first; all come with console-setup under the same terms.
FONTS = ["Uni2-VGA8", "FullGreek-VGA8", "FullCyrSlav-VGA8", "Uni1-VGA8", "Lat15-VGA8"]

# Code points the font files under another, equivalent name.
ALIASES = {0x25BA: 0x25B6, 0x25C4: 0x25C0}  # the pointers of 0x10 and 0x11


def read_psf1(path):
    """The glyphs of a PSF1 font by code point, each with a flag telling whether the code point
    is the glyph's own (first in its list) rather than a stand-in the font offers for it."""
    data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    if data[0:2] != b"\x36\x04":
        sys.exit(f"{path}: not a PSF1 font")
    mode, height = data[2], data[3]
    if height != 8:
        sys.exit(f"{path}: glyphs are {height} rows, not 8")
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + k * height:4 + (k + 1) * height] for k in range(count)]
    by_code_point = {}
    if not mode & 2:
        sys.exit(f"{path}: the font has no Unicode table")
    pos = 4 + count * height
    glyph = 0
    listed = []
    in_sequence = False
    while glyph < count and pos + 1 < len(data):
        u = data[pos] | (data[pos + 1] << 8)
        pos += 2
        if u == 0xFFFF:
            for k, cp in enumerate(listed):
                old = by_code_point.get(cp)
                if old is None or (k == 0 and not old[1]):
                    by_code_point[cp] = (glyphs[glyph], k == 0)
            glyph += 1
            listed = []
            in_sequence = False
        elif u == 0xFFFE:
            in_sequence = True  # combining sequences are not single characters
        elif not in_sequence:
            listed.append(u)
    return by_code_point


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/consolefonts"
    fonts = [(name, read_psf1(f"{folder}/{name}.psf.gz")) for name in FONTS]
    rows = []
    for byte, cp in enumerate(CP437):
        wanted = [cp] + ([ALIASES[cp]] if cp in ALIASES else [])
        # A font's own glyph for the character beats a stand-in (Uni2-VGA8 shows the double box
        # lines as single ones, for instance); the first font in FONTS wins among equals.
        own = [(n, f[c][0]) for c in wanted for n, f in fonts if c in f and f[c][1]]
        if byte == 0:
            glyph, source = bytes(8), "empty"
        elif cp in DRAWN:
            glyph = bytes(int(r.replace("#", "1").replace(".", "0"), 2) for r in DRAWN[cp])
            source = "drawn"
        elif own:
            source, glyph = own[0]
        elif cp == 0x00A0:
            glyph, source = bytes(8), "blank"
        else:
            sys.exit(f"no font has a glyph for U+{cp:04X} (code page byte 0x{byte:02X}); draw it in DRAWN")
        rows.append((byte, cp, glyph, source))

    out = sys.stdout
    out.write("// Generated by tools/fonts/psf_to_font8x8.py from Debian console-setup's VGA8 fonts\n")
    out.write("// (licence in console/FONT-LICENSE.txt); do not edit by hand, rerun the tool.\n")
    out.write('#include "console/font8x8.h"\n\nnamespace morbi {\n\n')
    out.write("const std::array<std::array<std::uint8_t, 8>, 256> kFont8x8{{\n")
    for byte, cp, glyph, source in rows:
        cells = ", ".join(f"0x{b:02X}" for b in glyph)
        out.write(f"    {{{{{cells}}}}},  // 0x{byte:02X} U+{cp:04X} {source}\n")
    out.write("}};\n\n}  // namespace morbi\n")


if __name__ == "__main__":
    main()
