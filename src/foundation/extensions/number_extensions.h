#pragma once
// Rounding numbers through their fixed-decimal text, and sizes written as "W*H".
#include <QSizeF>
#include <QString>

namespace DoubleExt {
// The number written with `digits` decimals (exact value, exact ties away from zero) and read back.
double toFixed(double v, int digits);
}  // namespace DoubleExt

namespace StringExt {
// The text read as a number, then toFixed(digits); throws FormatError when it is not a number.
double toDoubleAsFixed(const QString& text, int digits);
// "W*H" -> W x H (each to two decimals); not exactly two parts -> 12 x 12. Throws FormatError
// when a part is not a number.
QSizeF cutSize(const QString& text);
}  // namespace StringExt
