#pragma once
// The sign-in forms' input filters: drop non-ASCII characters and whitespace, and strip leading
// whitespace, for typed and pasted text alike.
#include <functional>

#include "foundation/extensions/text_input_formatter.h"

class CustomFilteringTextInputFormatter : public TextInputFormatter {
public:
    // Removes every UTF-16 unit `deny` holds; the caret moves with the kept text.
    explicit CustomFilteringTextInputFormatter(std::function<bool(QChar)> deny) : _deny(std::move(deny)) {}
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;

    // Every character outside ASCII. Judged per UTF-16 unit, so both halves of a character above
    // U+FFFF (an emoji) go, and so does a lone half.
    static std::shared_ptr<const TextInputFormatter> denyChineseAndEmoji();
    // Every whitespace character.
    static std::shared_ptr<const TextInputFormatter> denySpace();
    // A text that starts with a space loses all its leading whitespace; the caret goes to the end.
    static std::shared_ptr<const TextInputFormatter> noLeadingWhitespace();

    // The password fields' list, in order: no leading whitespace, no whitespace, no non-ASCII.
    static TextInputFormatters passwordFormatters();

private:
    std::function<bool(QChar)> _deny;
};
