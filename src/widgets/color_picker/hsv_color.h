#pragma once
// The HSV colour of the palette: alpha 0-1, hue in degrees 0-360, saturation and value 0-1. An
// immutable value; the `with…` copies replace one component and carry the others (alpha above
// all) over unchanged.
#include <QRgb>
#include <QString>

// The layouts of the palette area and the channels of its slider. Only the HSV-with-hue area and
// the hue slider are shown anywhere.
enum class PaletteType { hsvWithHue };
enum class TrackType { hue };

// The slider that goes with an area layout: the hue slider for HSV with hue.
inline TrackType sliderByPaletteType(PaletteType) { return TrackType::hue; }

struct HSVColor {
    double alpha = 1;
    double hue = 0;
    double saturation = 0;
    double value = 0;

    static HSVColor fromAHSV(double alpha, double hue, double saturation, double value) {
        return {alpha, hue, saturation, value};
    }
    // The standard hexcone conversion of the 8-bit channels; hue 0 for greys and black.
    static HSVColor fromColor(QRgb argb);
    // Each channel rounded to the nearest of 0-255.
    QRgb toColor() const;

    HSVColor withAlpha(double a) const { return {a, hue, saturation, value}; }
    HSVColor withHue(double h) const { return {alpha, h, saturation, value}; }
    HSVColor withSaturation(double s) const { return {alpha, hue, s, value}; }
    HSVColor withValue(double v) const { return {alpha, hue, saturation, v}; }
    HSVColor withSaturationAndValue(double s, double v) const { return {alpha, hue, s, v}; }

    bool operator==(const HSVColor&) const = default;
};

// True when a white mark reads better on the colour than a black one (alpha plays no part).
bool useWhiteForeground(QRgb argb);

// The red, green and blue channels as six upper-case hexadecimal digits.
QString hexDigitsOf(QRgb argb);
