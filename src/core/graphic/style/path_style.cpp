/*
 * Moves paint between three forms: QColor, four channel integers and SVG attribute text. Both
 * style types share the helpers at the top, so a fill and a stroke with the same channels give the
 * same colour and opacity text. PathStyle only combines the two optional parts, handing copying
 * and writing to each part that is present.
 */
#include "core/graphic/style/path_style.h"

#include "foundation/utils/number_text.h"
#include "graphic_plugin_ffi/graphic.h"

namespace {

// Masking keeps an out-of-range channel from spilling into its neighbours: 256 becomes 0 and -1
// becomes 255.
QColor argbColor(int a, int r, int g, int b) {
    const QRgb argb = (QRgb(a & 0xFF) << 24) | (QRgb(r & 0xFF) << 16) | (QRgb(g & 0xFF) << 8) | QRgb(b & 0xFF);
    return QColor::fromRgba(argb);
}

// Pads each channel to two digits, so 10 gives "0a"; the result has six digits only while channels
// stay within 0..255.
QString colorString(int r, int g, int b) {
    auto hex = [](int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')); };
    return QStringLiteral("#") + hex(r) + hex(g) + hex(b);
}

// Going through rgba() yields 8-bit RGB channels even when the colour was specified as HSV or
// CMYK.
void setChannels(const QColor& color, int& r, int& g, int& b, int& a) {
    const QRgb argb = color.rgba();
    r = qRed(argb);
    g = qGreen(argb);
    b = qBlue(argb);
    a = qAlpha(argb);
}

// The divisor must stay a double: integer division would turn each alpha from 1 to 254 into 0. An
// alpha of 51 gives 0.2.
QString opacity(int a) { return NumberText::shortest(a / 255.0); }

}  // namespace

FillStyle FillStyle::fromColor(const QColor& color) {
    FillStyle f;
    f.setColor(color);
    f.fillType = PathFillType::EvenOdd;
    return f;
}

FillStyle FillStyle::copyWith() const { return FillStyle{r, g, b, a, PathFillType::EvenOdd}; }

void FillStyle::setColor(const QColor& color) { setChannels(color, r, g, b, a); }

QColor FillStyle::toUiColor() const { return argbColor(a, r, g, b); }

QString FillStyle::toColorString() const { return colorString(r, g, b); }

QString FillStyle::toSvgString() const {
    QString s = QStringLiteral(" ");
    if (fillType == PathFillType::EvenOdd) s += QStringLiteral("fill-rule=\"evenodd\"");
    s += QStringLiteral(" fill=\"") + toColorString() + QStringLiteral("\" fill-opacity=\"") + opacity(a) +
         QStringLiteral("\"");
    return s;
}

StrokeStyle StrokeStyle::fromColor(const QColor& color, double width) {
    StrokeStyle s;
    s.setColor(color);
    s.width = width;
    return s;
}

// The join is carried over: copies of layers and undo snapshots would otherwise lose the round
// joins of contour-offset results.
StrokeStyle StrokeStyle::copyWith() const { return StrokeStyle{r, g, b, a, width, join}; }

void StrokeStyle::setColor(const QColor& color) { setChannels(color, r, g, b, a); }

QColor StrokeStyle::toUiColor() const { return argbColor(a, r, g, b); }

QString StrokeStyle::toColorString() const { return colorString(r, g, b); }

QString StrokeStyle::toSvgString() const {
    return QStringLiteral(" stroke=\"") + toColorString() + QStringLiteral("\" stroke-opacity=\"") + opacity(a) +
           QStringLiteral("\" stroke-width=\"") + NumberText::shortest(width) + QStringLiteral("\"");
}

// The initialisers are positional, in the order r, g, b, a, so they depend on the field order of
// the structs.
PathStyle PathStyle::fromGraphic(const GraphicPathStyle& style) {
    PathStyle p;
    if (const auto& f = style.fill) p.fill = FillStyle{f->r, f->g, f->b, f->a, PathFillType::EvenOdd};
    if (const auto& k = style.stroke) p.stroke = StrokeStyle{k->r, k->g, k->b, k->a, k->width, std::nullopt};
    return p;
}

PathStyle PathStyle::copyWith() const {
    PathStyle p;
    // A non-zero fill comes back even-odd, so such a copy does not compare equal to its source.
    if (fill) p.fill = fill->copyWith();
    if (stroke) p.stroke = stroke->copyWith();
    return p;
}

std::optional<QString> PathStyle::toSvgStyleString() const {
    // An unpainted shape still says fill="none": every reader, ours included, fills a bare path
    // black, so writing nothing would paint it after a save and reopen.
    QString s = fill ? fill->toSvgString() : QStringLiteral(" fill=\"none\" ");
    // The stroke text brings its own leading space, so it can be appended directly.
    if (stroke) s += stroke->toSvgString();
    return s;
}
