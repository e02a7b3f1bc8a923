/*
 * Holds the two default text styles, picks one by the stored language, and turns a style into a
 * QFont. The font carries family, size and weight; colour and line height must be applied
 * separately.
 */
#include "theme/text_style.h"

#include "foundation/utils/language_utils.h"

QFont TextStyle::toFont() const {
    QFont f;
    if (fontFamily) f.setFamilies({*fontFamily});
    f.setPixelSize(qMax(1, qRound(fontSize)));
    f.setWeight(QFont::Weight(fontWeight));
    return f;
}

const TextStyle& curStyleCN() {
    static const TextStyle s{std::nullopt, QColor(0xFF5C636A), 400, 14, std::nullopt};
    return s;
}

const TextStyle& curStyleEN() {
    static const TextStyle s{QString::fromLatin1(kOpenSansFamily), QColor(0xFF5C636A), 400, 14, std::nullopt};
    return s;
}

TextStyle getCurrentTextStyle() {
    return LanguageUtils::getLocalLocale().languageCode == QLatin1String("zh") ? curStyleCN() : curStyleEN();
}

// Only the family and, unless given, the line height come from the ambient style. An ambient size
// of 14 with no size passed still gives 12.
TextStyle Styles::textDefaultStyle(const TextStyle& ambient, std::optional<QColor> color,
                                   std::optional<double> fontSize, std::optional<int> fontWeight,
                                   std::optional<double> height) {
    TextStyle s = ambient;
    s.fontSize = fontSize.value_or(12);
    s.color = color.value_or(QColor(0xFF5C636A));
    s.fontWeight = fontWeight.value_or(400);
    if (height) s.height = height;
    return s;
}
