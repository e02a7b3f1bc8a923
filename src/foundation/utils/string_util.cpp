/*
 * Checks e-mail text and tidies what is typed into number fields, either by rewriting a finished
 * text or by supplying a chain of input filters.
 */
#include "foundation/utils/string_util.h"

#include <QRegularExpression>

#include "foundation/utils/number_text.h"

namespace StringUtil {

bool isEmail(const QString& text) {
    // Trimming serves this blank test only; the pattern sees the original text, so a leading space
    // makes it fail.
    if (text.trimmed().isEmpty()) return false;
    // "+-?" inside the class is a range: + , - . / digits : ; < = > ?
    static const QRegularExpression re(QStringLiteral("^[a-zA-Z0-9._%+-?]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}"));
    return re.match(text).hasMatch();
}

QString filterFirstLeftNO0(const QString& text) {
    if (text.isEmpty()) return QString();
    // The decimal case must come first, or "00.5" would go to the integer parser. Trailing zeros
    // go too: "0.50" becomes "0.5".
    if (text.contains(u'.') && text.startsWith(u'0')) return NumberText::shortest(NumberText::parseDouble(text));
    if (text.startsWith(u'0') && text.size() > 1) return NumberText::integer(NumberText::parseInt(text));
    return text;
}

TextInputFormatters inputIntegerAndSettingDigit() {
    return {std::make_shared<FilteringTextInputFormatter>(QStringLiteral("[0-9]")),
            std::make_shared<MyNumberTextInputFormatter>(2)};
}

TextInputFormatters inputNumAndSettingDigit(const QString& pattern) {
    return {std::make_shared<FilteringTextInputFormatter>(pattern), std::make_shared<MyNumberTextInputFormatter>(2)};
}

}  // namespace StringUtil
