#!/usr/bin/python3
"""Builds tests/fixtures/graphic/fonts/joining_letters.ttf, a test font with a few letters of the
scripts whose letters join (Syriac, Mongolian, N'Ko, one Arabic letter of the extended block) and
nothing else. The text layout tests put this one among the machine's fonts to draw such words and
see where letter spacing goes in them, whether or not a font on the machine has them too. The font
has no joining forms and no shaping tables, as a font may lack them: which letters join comes from
Unicode, not from the font. Each glyph is a bar on the baseline, of its own height. Uses Debian's
python3-fonttools; the output is byte-for-byte reproducible.

    /usr/bin/python3 scripts/make-joining-letters-font.py
"""
import pathlib
import sys

from fontTools.pens.ttGlyphPen import TTGlyphPen

from font_file import bar, save_font

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUTPUT = ROOT / "tests" / "fixtures" / "graphic" / "fonts" / "joining_letters.ttf"

EM = 1000
ASCENT = 800
DESCENT = 200
ADVANCE = 600
LETTERS = [
    0x0710, 0x0712, 0x0715, 0x0720, 0x0721, 0x072B,  # Syriac alaph, beth, dalath, lamadh, mim, shin
    0x1823, 0x1829, 0x182D, 0x182E, 0x182F,  # Mongolian o, nga, ga, ma, la
    0x08A0,  # Arabic beh with small v below
    0x07CF, 0x07D2, 0x07DE,  # N'Ko oo, n, ka
]
MARKS = [0x0730]  # Syriac pthaha above



def main():
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    cmap = {}
    for i, code in enumerate(LETTERS):
        glyphs[f"uni{code:04X}"] = bar(0, 100 + 40 * i, ADVANCE)
        cmap[code] = f"uni{code:04X}"
    for code in MARKS:
        glyphs[f"uni{code:04X}"] = bar(700, 60, ADVANCE)
        cmap[code] = f"uni{code:04X}"

    save_font(OUTPUT, ROOT, glyphs, cmap, em=EM, ascent=ASCENT, descent=DESCENT, advance=ADVANCE,
              family="Penwick Joining Letters", unique_id="penwick:joining-letters", ps_name="PenwickJoiningLetters")
    return 0


if __name__ == "__main__":
    sys.exit(main())
