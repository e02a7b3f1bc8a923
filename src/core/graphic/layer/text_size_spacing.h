#pragma once
// What the font size, letter spacing and line spacing inputs change on a text layer: the size it is
// drawn at and its spacings. The transform record keeps them to put a text back as it was.
#include <optional>

struct TextSizeSpacing {
    // The size the text is drawn at, in view units at the zoom of the moment it was taken.
    double viewFontSize = 64;
    std::optional<double> wordSpace;
    std::optional<double> lineSpace;

    bool operator==(const TextSizeSpacing&) const = default;
};
