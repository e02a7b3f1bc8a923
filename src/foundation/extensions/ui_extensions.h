#pragma once
// Small helpers on colours, rectangles and text extents.
#include <QFont>
#include <QRectF>
#include <QRgb>
#include <QString>

#include "theme/text_style.h"

namespace HexColor {
// "RRGGBB" -> 0xFFRRGGBB. Throws FormatError for a non-hexadecimal character or another length.
QRgb fromHex(const QString& text);
}  // namespace HexColor

namespace RectExtension {
// Left, top, width and height exactly equal.
bool equalTo(const QRectF& a, const QRectF& b);
}  // namespace RectExtension

namespace StringExt {
// The width of the text laid out on one line in that font, without a width limit.
double getTextSize(const QString& text, const QFont& font);
double getTextSize(const QString& text, const TextStyle& style);
}  // namespace StringExt
