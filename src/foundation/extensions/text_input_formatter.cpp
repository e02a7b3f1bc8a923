/*
 * Runs an edit through a chain of filters and implements two of them: one keeps the parts of the
 * text that match a pattern, the other accepts or refuses the whole edit as a number. Each filter
 * gets the previous filter's result as its new value, while the old value stays the same along the
 * chain.
 */
#include "foundation/extensions/text_input_formatter.h"

#include "foundation/utils/number_text.h"

TextEditingValue applyFormatters(const TextInputFormatters& formatters, const TextEditingValue& oldValue,
                                 const TextEditingValue& newValue) {
    TextEditingValue v = newValue;
    for (const auto& f : formatters) v = f->formatEditUpdate(oldValue, v);
    return v;
}

TextEditingValue FilteringTextInputFormatter::formatEditUpdate(const TextEditingValue&,
                                                               const TextEditingValue& newValue) const {
    const QString& t = newValue.text;
    QString kept;
    // Where each old position lands in the kept text.
    std::vector<int> map(size_t(t.size()) + 1, 0);
    qsizetype pos = 0;
    auto it = _allow.globalMatch(t);
    auto skipTo = [&](qsizetype end) {
        // Dropped positions all take the current kept length. Allowing "[0-9]" in "1a2" gives 0,
        // 1, 1, 2, so a caret at 2 moves to 1.
        for (; pos < end; ++pos) map[size_t(pos)] = int(kept.size());
    };
    while (it.hasNext()) {
        const auto m = it.next();
        // A pattern such as "[0-9]*" also matches nothing at all; such a match has no characters
        // to keep.
        if (m.capturedLength() == 0) continue;
        skipTo(m.capturedStart());
        for (; pos < m.capturedEnd(); ++pos) {
            map[size_t(pos)] = int(kept.size());
            kept += t[pos];
        }
    }
    skipTo(t.size());
    map[size_t(t.size())] = int(kept.size());
    auto remap = [&](int i) { return (i < 0 || i > t.size()) ? i : map[size_t(i)]; };
    return {kept, remap(newValue.selectionBase), remap(newValue.selectionExtent)};
}

int MyNumberTextInputFormatter::getValueDigit(const QString& text) {
    const qsizetype first = text.indexOf(u'.');
    if (first < 0) return -1;
    const qsizetype second = text.indexOf(u'.', first + 1);
    // For "1.25" this is 4 - 1 - 1 = 2, and for "5." it is 0.
    return int((second < 0 ? text.size() : second) - first - 1);
}

double MyNumberTextInputFormatter::strToFloat(const QString& text) {
    return NumberText::tryParseDouble(text).value_or(0.001);
}

TextEditingValue MyNumberTextInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                              const TextEditingValue& newValue) const {
    const QString& t = newValue.text;
    // The caret moves one further for the added zero: after typing "." it goes from 1 to 2.
    if (t == QLatin1String(".")) return TextEditingValue::collapsed(QStringLiteral("0."), newValue.selectionEnd() + 1);
    if (t == QLatin1String("-")) return newValue;
    // strToFloat answers 0.001 for a text that is not a number, so the text "0.001" itself has to
    // be let through by name.
    const bool acceptable = t.isEmpty() || t == QLatin1String("0.001") || strToFloat(t) != 0.001;
    // With two digits allowed, "1.255" has three decimals and is refused: the old text comes back
    // with the caret at the end of its old selection.
    if (!acceptable || getValueDigit(t) > _digits)
        return TextEditingValue::collapsed(oldValue.text, oldValue.selectionEnd());
    return TextEditingValue::collapsed(t, newValue.selectionEnd());
}
