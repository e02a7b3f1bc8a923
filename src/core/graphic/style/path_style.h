#pragma once
// The paint of a drawable layer: an optional fill and an optional stroke, as plain values.
// Colours are kept as four channel integers (0..255), as the SVG library delivers them.
#include <qnamespace.h>
#include <optional>

#include "platform/path/path.h"

struct FillStyle {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    PathFillType fillType = PathFillType::EvenOdd;

    // Same channels; the copy is always even-odd, whatever this fill's rule.
    FillStyle copyWith() const;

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

    // Same channels, width and join.
    StrokeStyle copyWith() const;

    bool operator==(const StrokeStyle&) const = default;
};

struct PathStyle {
    std::optional<FillStyle> fill;
    std::optional<StrokeStyle> stroke;

    // Copies of the fill and the stroke through their own copyWith (absent stays absent).
    PathStyle copyWith() const;

    bool operator==(const PathStyle&) const = default;
};
