#pragma once
// Text checks and the clean-up and input filters of number fields.
#include <QString>

#include "foundation/extensions/text_input_formatter.h"

namespace StringUtil {
// Not blank, and an e-mail address at the start of the text (anything may follow it).
bool isEmail(const QString& text);
// Leading-zero clean-up: "05" -> "5", "00.5" -> "0.5", "0." -> "0.0"; "0" and "1.50" stay.
// Throws FormatError for a text that cannot be read.
QString filterFirstLeftNO0(const QString& text);
// Digits only, then at most two decimals.
TextInputFormatters inputIntegerAndSettingDigit();
// Characters matching `pattern` only, then at most two decimals.
TextInputFormatters inputNumAndSettingDigit(const QString& pattern = QStringLiteral("[0-9.]"));
}  // namespace StringUtil
