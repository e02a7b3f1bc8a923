/*
 * Converts between 8-bit ARGB and HSV, and derives the contrast choice and hex text from a colour.
 * Both conversions split the hue circle into six sectors of 60°. A grey comes back from
 * `fromColor` with hue 0, so a trip through `QRgb` loses whatever hue the grey had.
 */
#include "widgets/color_picker/hsv_color.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace {
// A remainder that is never negative, for a positive divisor.
double positiveMod(double a, double b) {
    const double r = std::fmod(a, b);
    return r < 0 ? r + b : r;
}
int channel(double fraction) { return std::clamp(int(std::lround(fraction * 255.0)), 0, 255); }
}  // namespace

HSVColor HSVColor::fromColor(QRgb argb) {
    const double r = qRed(argb) / 255.0;
    const double g = qGreen(argb) / 255.0;
    const double b = qBlue(argb) / 255.0;
    const double maxC = std::max({r, g, b});
    const double minC = std::min({r, g, b});
    const double delta = maxC - minC;
    double hue = 0;
    // For 0xFFFF0080 red is largest and (g − b) / delta is about −0.502; the wrap makes it 5.498,
    // a hue near 329.9 instead of a negative one.
    if (delta > 0) {
        // Red wins ties, then green.
        if (maxC == r) hue = 60.0 * positiveMod((g - b) / delta, 6.0);
        else if (maxC == g) hue = 60.0 * ((b - r) / delta + 2.0);
        else hue = 60.0 * ((r - g) / delta + 4.0);
    }
    const double saturation = maxC == 0 ? 0.0 : delta / maxC;
    return {qAlpha(argb) / 255.0, hue, saturation, maxC};
}

QRgb HSVColor::toColor() const {
    const double chroma = saturation * value;
    const double secondary = chroma * (1.0 - std::abs(positiveMod(hue / 60.0, 2.0) - 1.0));
    const double match = value - chroma;
    double r = 0, g = 0, b = 0;
    // A hue of 360 lands in the last branch with `secondary` 0, giving the same red as hue 0.
    if (hue < 60.0) r = chroma, g = secondary;
    else if (hue < 120.0) r = secondary, g = chroma;
    else if (hue < 180.0) g = chroma, b = secondary;
    else if (hue < 240.0) g = secondary, b = chroma;
    else if (hue < 300.0) r = secondary, b = chroma;
    else r = chroma, b = secondary;
    return qRgba(channel(r + match), channel(g + match), channel(b + match), channel(alpha));
}

bool useWhiteForeground(QRgb argb) {
    // Pure red weighs 139 and gets a dark mark; pure blue weighs 86 and gets a white one.
    const double r = qRed(argb), g = qGreen(argb), b = qBlue(argb);
    // std::lround rounds halves away from zero.
    const long v = std::lround(std::sqrt(0.299 * r * r + 0.587 * g * g + 0.114 * b * b));
    return v < 130;
}

QString hexDigitsOf(QRgb argb) {
    return QStringLiteral("%1%2%3")
        .arg(qRed(argb), 2, 16, QLatin1Char('0'))
        .arg(qGreen(argb), 2, 16, QLatin1Char('0'))
        .arg(qBlue(argb), 2, 16, QLatin1Char('0'))
        .toUpper();
}
