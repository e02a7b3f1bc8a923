/*
 * Cleans the text of an edit, either by dropping the characters a predicate rejects or by cutting
 * leading whitespace, and moves the selection to fit the shorter text. The ready-made filters are
 * created on first use and then shared, which works because they keep no state between edits.
 */
#include "foundation/extensions/custom_filtering_text_input_formatter.h"

#include <vector>

namespace {

class NoLeadingWhitespaceFormatter : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue&, const TextEditingValue& newValue) const override {
        const QString& t = newValue.text;
        // Only a plain space starts the cut, but the loop then takes other whitespace too: space,
        // tab, "x" becomes "x", while tab, "x" stays as it is.
        if (!t.startsWith(u' ')) return newValue;
        qsizetype i = 0;
        while (i < t.size() && t[i].isSpace()) ++i;
        const QString rest = t.mid(i);
        return TextEditingValue::collapsed(rest, int(rest.size()));
    }
};

}  // namespace

TextEditingValue CustomFilteringTextInputFormatter::formatEditUpdate(const TextEditingValue&,
                                                                     const TextEditingValue& newValue) const {
    const QString& t = newValue.text;
    QString kept;
    kept.reserve(t.size());
    // Where each position of the new text lands in the kept text.
    std::vector<int> map(size_t(t.size()) + 1, 0);
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Recorded before the character is judged, so a dropped one maps to where the next kept
        // one lands. With spaces denied, "ab c" gives 0, 1, 2, 2, 3, and a caret at 3 moves to 2.
        map[size_t(i)] = int(kept.size());
        if (!_deny(t[i])) kept += t[i];
    }
    map[size_t(t.size())] = int(kept.size());
    // Positions outside the text, such as -1 for no selection, pass through and never index the
    // map.
    auto remap = [&](int i) { return (i < 0 || i > t.size()) ? i : map[size_t(i)]; };
    return {kept, remap(newValue.selectionBase), remap(newValue.selectionExtent)};
}

std::shared_ptr<const TextInputFormatter> CustomFilteringTextInputFormatter::denyChineseAndEmoji() {
    static const auto f = std::make_shared<const CustomFilteringTextInputFormatter>([](QChar c) { return c.unicode() > 0x7F; });
    return f;
}

std::shared_ptr<const TextInputFormatter> CustomFilteringTextInputFormatter::denySpace() {
    static const auto f = std::make_shared<const CustomFilteringTextInputFormatter>([](QChar c) { return c.isSpace(); });
    return f;
}

std::shared_ptr<const TextInputFormatter> CustomFilteringTextInputFormatter::noLeadingWhitespace() {
    static const auto f = std::make_shared<const NoLeadingWhitespaceFormatter>();
    return f;
}

TextInputFormatters CustomFilteringTextInputFormatter::passwordFormatters() {
    // The first filter must see the leading space to put the caret at the end; after denySpace
    // there would be none left to find.
    return {noLeadingWhitespace(), denySpace(), denyChineseAndEmoji()};
}
