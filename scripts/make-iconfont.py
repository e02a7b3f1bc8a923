#!/usr/bin/python3
"""Builds assets/fonts/iconfont.ttf (family "iconfont") from the SVG sources in scripts/iconfont/.

Each source is named <code point in hex>-<name>.svg and draws one glyph on a 1024 grid (y down,
baseline at 896). Outer contours run clockwise on screen and holes counter-clockwise, as the font's
non-zero fill needs. Uses Debian's python3-fonttools; the output is byte-for-byte reproducible.

    /usr/bin/python3 scripts/make-iconfont.py
"""
import pathlib
import re
import sys

from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.svgLib.path import parse_path

from font_file import save_font

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = ROOT / "scripts" / "iconfont"
OUTPUT = ROOT / "assets" / "fonts" / "iconfont.ttf"

EM = 1024
ASCENT = 896
DESCENT = 128


def glyph_from_svg(path):
    text = path.read_text(encoding="utf-8")
    data = " ".join(re.findall(r'\sd="([^"]+)"', text))
    if not data:
        raise SystemExit(f"{path.name}: no path data")
    pen = TTGlyphPen(None)
    # The grid's y axis points down; the font's points up. Flipping reverses the contours, so
    # Cu2QuPen turns them back to TrueType's clockwise outer contours.
    parse_path(data, TransformPen(Cu2QuPen(pen, max_err=1.0, reverse_direction=True), (1, 0, 0, -1, 0, ASCENT)))
    return pen.glyph()


def main():
    sources = sorted(SOURCES.glob("*.svg"))
    if not sources:
        raise SystemExit(f"no sources in {SOURCES}")
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    cmap = {}
    for src in sources:
        code_hex, _, name = src.stem.partition("-")
        code = int(code_hex, 16)
        glyph_name = f"uni{code:04X}"
        if code in cmap:
            raise SystemExit(f"{src.name}: code point {code:#x} used twice")
        glyphs[glyph_name] = glyph_from_svg(src)
        cmap[code] = glyph_name

    save_font(OUTPUT, ROOT, glyphs, cmap, em=EM, ascent=ASCENT, descent=DESCENT, advance=EM,
              family="iconfont", unique_id="penwick:iconfont", ps_name="iconfont")
    return 0


if __name__ == "__main__":
    sys.exit(main())
