#pragma once
// Text styles: family (none = the system font), colour, weight, size and optional line height.
#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

struct TextStyle {
    std::optional<QString> fontFamily;
    QColor color;
    int fontWeight = 400;  // 100..900
    double fontSize = 14;
    std::optional<double> height;  // line height as a multiple of the size

    QFont toFont() const;
    bool operator==(const TextStyle&) const = default;
};

// The family name the styles use for the bundled Open Sans files.
inline constexpr const char* kOpenSansFamily = "OpenSans";

// The default style for a Chinese interface (system font) and for every other language.
const TextStyle& curStyleCN();
const TextStyle& curStyleEN();
// The default style of the stored language.
TextStyle getCurrentTextStyle();

namespace Styles {
// The ambient style with size (default 12), colour (default 0xFF5C636A), weight (default 400) and,
// when given, line height.
TextStyle textDefaultStyle(const TextStyle& ambient, std::optional<QColor> color = std::nullopt,
                           std::optional<double> fontSize = std::nullopt, std::optional<int> fontWeight = std::nullopt,
                           std::optional<double> height = std::nullopt);
}  // namespace Styles
