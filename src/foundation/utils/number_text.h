#pragma once
// Numbers as text, the same way everywhere in the application.
//
// shortest(): the shortest decimal that reads back to the same double; whole numbers keep one
// decimal ("1.0"); exponent form only below 1e-6 or from 1e21 ("1e-7", "1e+21").
// fixed(): exactly `digits` decimals from the exact value of the double, exact ties away from zero
// ("2.675" is stored just below, so it gives "2.67"; 0.125 gives "0.13").
#include <QString>
#include <optional>
#include <stdexcept>

// A text that should be a number but is not.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace NumberText {

QString shortest(double v);
// 0 <= digits <= 20; |v| >= 1e21 is written as shortest() (like the other forms of this module).
QString fixed(double v, int digits);
// fixed() written into a buffer of at least kFixedMaxChars bytes, without a terminator; returns the
// end of the text. For writers of many numbers.
inline constexpr int kFixedMaxChars = 48;
char* fixedTo(char* out, double v, int digits);
// An integer written without a fraction.
QString integer(qint64 v);

// Halves away from zero (2.5 -> 3, -2.5 -> -3). NaN and infinities stay as they are.
double roundHalfAwayFromZero(double v);

// Reads a decimal number: optional blanks around it, optional sign, digits with an optional point,
// optional exponent, or "NaN", "Infinity", "-Infinity". Nothing when the text is not a number.
std::optional<double> tryParseDouble(const QString& text);
// As above; throws FormatError when the text is not a number.
double parseDouble(const QString& text);
// A whole number in decimal (optional blanks and sign); throws FormatError otherwise.
qint64 parseInt(const QString& text);

}  // namespace NumberText
