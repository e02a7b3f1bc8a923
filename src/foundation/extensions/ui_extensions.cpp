/*
 * Parses six-digit hex colours, compares rectangles and measures the width of text; a text style
 * is first turned into its font and then measured the same way.
 */
#include "foundation/extensions/ui_extensions.h"

#include <QFontMetricsF>

#include "foundation/utils/number_text.h"

QRgb HexColor::fromHex(const QString& text) {
    if (text.size() != 6) throw FormatError(("Invalid hex colour: " + text).toStdString());
    bool ok = false;
    const uint rgb = text.toUInt(&ok, 16);
    // toUInt accepts a sign or blanks; only hexadecimal digits are a colour.
    for (QChar c : text)
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f')) ok = false;
    if (!ok) throw FormatError(("Invalid hex colour: " + text).toStdString());
    // The alpha byte is forced to opaque: "336699" gives 0xFF336699.
    return 0xFF000000u | rgb;
}

bool RectExtension::equalTo(const QRectF& a, const QRectF& b) {
    // QRectF's own == allows a small tolerance; these comparisons do not.
    return a.left() == b.left() && a.top() == b.top() && a.width() == b.width() && a.height() == b.height();
}

double StringExt::getTextSize(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

double StringExt::getTextSize(const QString& text, const TextStyle& style) { return getTextSize(text, style.toFont()); }
