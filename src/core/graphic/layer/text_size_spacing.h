#pragma once
// What the font size, letter spacing and line spacing inputs change on a text layer: its size
// fields and spacings. The transform record keeps them to put a text back as it was.
#include <optional>

struct TextSizeSpacing {
    std::optional<double> fontSize;
    std::optional<double> currentFontSize;
    std::optional<double> showFontSize;
    std::optional<double> wordSpace;
    std::optional<double> lineSpace;

    bool operator==(const TextSizeSpacing&) const = default;
};
