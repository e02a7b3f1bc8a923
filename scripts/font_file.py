"""Writes a TrueType font from glyphs and a character map, the same bytes on every run: what the
font-making scripts share. Uses Debian's python3-fonttools."""
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

# A fixed date (2026-01-01) keeps the file the same from one run to the next.
TIMESTAMP = 3850329600


def bar(bottom, height, advance):
    """A glyph that is a bar from `bottom` up, 50 units in from either side of the advance."""
    pen = TTGlyphPen(None)
    # Clockwise, as TrueType's outer contours run.
    pen.moveTo((50, bottom))
    pen.lineTo((50, bottom + height))
    pen.lineTo((advance - 50, bottom + height))
    pen.lineTo((advance - 50, bottom))
    pen.closePath()
    return pen.glyph()


def save_font(output, root, glyphs, cmap, *, em, ascent, descent, advance, family, unique_id, ps_name):
    fb = FontBuilder(em, isTTF=True)
    fb.setupGlyphOrder(list(glyphs))
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    metrics = {}
    for name, g in glyphs.items():
        g.recalcBounds(fb.font["glyf"])
        metrics[name] = (advance, getattr(g, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent)
    fb.setupNameTable({"familyName": family, "styleName": "Regular", "uniqueFontIdentifier": unique_id,
                       "fullName": family, "psName": ps_name, "version": "Version 1.0"})
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
                usWinAscent=ascent, usWinDescent=descent, achVendID="PNWK")
    fb.setupPost()
    fb.updateHead(created=TIMESTAMP, modified=TIMESTAMP)
    output.parent.mkdir(parents=True, exist_ok=True)
    fb.save(str(output))
    print(f"{output.relative_to(root)}: {len(cmap)} glyphs")
