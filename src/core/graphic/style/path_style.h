#pragma once
// The fill and stroke of a drawable layer: colours as four channel integers (0 to 255).
#include <optional>

#include "platform/path/path.h"

enum class StrokeJoin { Miter, Round, Bevel };

class FillStyle {
public:
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    PathFillType fillType = PathFillType::EvenOdd;

    // Same channels; the copy always uses the even-odd rule.
    FillStyle copyWith() const;
};

class StrokeStyle {
public:
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    double width = 1.0;
    // Absent: painted with miter joins.
    std::optional<StrokeJoin> join;

    // Same channels, width and join.
    StrokeStyle copyWith() const;
};

class PathStyle {
public:
    std::optional<FillStyle> fill;
    std::optional<StrokeStyle> stroke;

    PathStyle copyWith() const;
};
