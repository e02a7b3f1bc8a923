#pragma once
// What the font size, letter spacing and line spacing inputs change on a text layer: its size
// fields and spacings. The transform record keeps them to put a text back as it was.
#include <optional>

struct TextSizeSpacing {
    std::optional<double> fontSize;
    // The size the font-size input scales the text from (64 for a text that has none set).
    double currentFontSize = 64;
    std::optional<double> showFontSize;
    std::optional<double> wordSpace;
    std::optional<double> lineSpace;

    bool operator==(const TextSizeSpacing&) const = default;
};
