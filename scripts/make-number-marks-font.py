#!/usr/bin/python3
"""Builds tests/fixtures/graphic/fonts/number_marks.ttf, a test font with glyphs for some of the
number marks that stand before digits (U+0600-U+0603, U+06DD) and nothing else. No font the project
installs has them: the text layout tests put this one among the machine's fonts to see such a mark
drawn from there, and leave U+0604, U+0605 and U+070F out to see them counted where no font has them.
Each glyph is a bar under the digits' place, of its own height. Uses Debian's python3-fonttools; the
output is byte-for-byte reproducible.

    /usr/bin/python3 scripts/make-number-marks-font.py
"""
import pathlib
import sys

from fontTools.pens.ttGlyphPen import TTGlyphPen

from font_file import bar, save_font

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUTPUT = ROOT / "tests" / "fixtures" / "graphic" / "fonts" / "number_marks.ttf"

EM = 1000
ASCENT = 800
DESCENT = 200
ADVANCE = 600
MARKS = [0x0600, 0x0601, 0x0602, 0x0603, 0x06DD]



def main():
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    cmap = {}
    for i, code in enumerate(MARKS):
        name = f"uni{code:04X}"
        glyphs[name] = bar(-150, 60 + 40 * i, ADVANCE)
        cmap[code] = name

    save_font(OUTPUT, ROOT, glyphs, cmap, em=EM, ascent=ASCENT, descent=DESCENT, advance=ADVANCE,
              family="Penwick Number Marks", unique_id="penwick:number-marks", ps_name="PenwickNumberMarks")
    return 0


if __name__ == "__main__":
    sys.exit(main())
