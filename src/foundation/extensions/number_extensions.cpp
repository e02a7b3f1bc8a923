/*
 * Rounds numbers by writing them with fixed decimals and reading the text back, and builds sizes
 * from two such numbers: "3.14159*2" gives 3.14 x 2.
 */
#include "foundation/extensions/number_extensions.h"

#include <QStringList>

#include "foundation/utils/number_text.h"

double DoubleExt::toFixed(double v, int digits) { return NumberText::parseDouble(NumberText::fixed(v, digits)); }

double StringExt::toDoubleAsFixed(const QString& text, int digits) {
    return DoubleExt::toFixed(NumberText::parseDouble(text), digits);
}

QSizeF StringExt::cutSize(const QString& text) {
    const QStringList parts = text.split(u'*');
    // An empty side still counts as a part, so "5*" goes on to the parser instead of getting this
    // default.
    if (parts.size() != 2) return QSizeF(12, 12);
    return QSizeF(toDoubleAsFixed(parts[0], 2), toDoubleAsFixed(parts[1], 2));
}
