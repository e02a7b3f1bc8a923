#pragma once
// The paint of a drawable layer: an optional fill and an optional stroke, as plain values.
//
// Colours are kept as four channel integers (0..255), as the SVG library delivers them, and the
// SVG presentation attributes are written from the channels. Styles are values: a layer that is
// given a style holds its own copy, so recolouring one layer never recolours another.
#include <QColor>
#include <QString>
#include <optional>

#include "platform/path/path.h"

struct GraphicPathStyle;  // the graphic library's plain style values

struct FillStyle {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    // Every fill held by a layer is even-odd; a non-zero fill only comes from direct construction.
    PathFillType fillType = PathFillType::EvenOdd;

    // Channels from the colour's bytes; even-odd.
    static FillStyle fromColor(const QColor& color);
    // Same channels; the copy is always even-odd, whatever this fill's rule.
    FillStyle copyWith() const;
    // Overwrites the four channels; the fill rule stays.
    void setColor(const QColor& color);
    // ARGB from the channels, each taken modulo 256.
    QColor toUiColor() const;
    // "#rrggbb" in lower-case hexadecimal.
    QString toColorString() const;
    // ` fill-rule="evenodd" fill="#rrggbb" fill-opacity="…"` (no fill-rule for non-zero).
    QString toSvgString() const;

    bool operator==(const FillStyle&) const = default;
};

struct StrokeStyle {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    double width = 1.0;
    // Absent: painted with miter joins.
    std::optional<Qt::PenJoinStyle> join;

    static StrokeStyle fromColor(const QColor& color, double width);
    // Same channels, width and join.
    StrokeStyle copyWith() const;
    // Overwrites the four channels; width and join stay.
    void setColor(const QColor& color);
    QColor toUiColor() const;
    QString toColorString() const;
    // ` stroke="#rrggbb" stroke-opacity="…" stroke-width="…"`; the join is not written.
    QString toSvgString() const;

    bool operator==(const StrokeStyle&) const = default;
};

struct PathStyle {
    std::optional<FillStyle> fill;
    std::optional<StrokeStyle> stroke;

    // The style the graphic library reported: fills even-odd, strokes without a join.
    static PathStyle fromGraphic(const GraphicPathStyle& style);

    // Copies of the fill and the stroke through their own copyWith (absent stays absent).
    PathStyle copyWith() const;
    // The presentation attributes of a path element. Always present: a style with neither fill nor
    // stroke writes fill="none" so that readers keep the shape unpainted.
    std::optional<QString> toSvgStyleString() const;

    bool operator==(const PathStyle&) const = default;
};
