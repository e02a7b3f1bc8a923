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

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUTPUT = ROOT / "tests" / "fixtures" / "graphic" / "fonts" / "number_marks.ttf"

EM = 1000
ASCENT = 800
DESCENT = 200
ADVANCE = 600
# A fixed date (2026-01-01) keeps the file the same from one run to the next.
TIMESTAMP = 3850329600
MARKS = [0x0600, 0x0601, 0x0602, 0x0603, 0x06DD]


def bar(height):
    pen = TTGlyphPen(None)
    # Clockwise, as TrueType's outer contours run.
    pen.moveTo((50, -150))
    pen.lineTo((50, -150 + height))
    pen.lineTo((ADVANCE - 50, -150 + height))
    pen.lineTo((ADVANCE - 50, -150))
    pen.closePath()
    return pen.glyph()


def main():
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    cmap = {}
    for i, code in enumerate(MARKS):
        name = f"uni{code:04X}"
        glyphs[name] = bar(60 + 40 * i)
        cmap[code] = name

    fb = FontBuilder(EM, isTTF=True)
    fb.setupGlyphOrder(list(glyphs))
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    metrics = {}
    for name, g in glyphs.items():
        g.recalcBounds(fb.font["glyf"])
        metrics[name] = (ADVANCE, getattr(g, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    fb.setupNameTable({"familyName": "Penwick Number Marks", "styleName": "Regular",
                       "uniqueFontIdentifier": "penwick:number-marks", "fullName": "Penwick Number Marks",
                       "psName": "PenwickNumberMarks", "version": "Version 1.0"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=DESCENT, achVendID="PNWK")
    fb.setupPost()
    fb.updateHead(created=TIMESTAMP, modified=TIMESTAMP)
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    fb.save(str(OUTPUT))
    print(f"{OUTPUT.relative_to(ROOT)}: {len(cmap)} glyphs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
