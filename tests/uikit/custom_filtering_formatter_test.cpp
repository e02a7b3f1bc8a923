// The sign-in forms' input filters, edit by edit, with the caret.
#include <gtest/gtest.h>

#include "foundation/extensions/custom_filtering_text_input_formatter.h"

namespace {
TextEditingValue valueAt(const QString& text, int caret) { return TextEditingValue::collapsed(text, caret); }
}  // namespace

TEST(CustomFilteringFormatterTest, PasswordFiltersInOrder) {
    struct Row {
        QString oldText, newText;
        int newCaret;
        QString kept;
        int keptCaret;
    };
    const QString smile = QStringLiteral("\U0001F600");
    const std::vector<Row> rows = {
        {"", " ", 1, "", 0},
        {"", "  ab", 4, "ab", 2},
        {"ab", "a b", 2, "ab", 1},                 // a space typed in the middle
        {"ab", "a\tb", 2, "ab", 1},
        {"ab", "a\u00e9b", 2, "ab", 1},            // é
        {"ab", "a\u4e2db", 2, "ab", 1},            // 中
        {"ab", "a" + smile + "b", 3, "ab", 1},     // an emoji is two UTF-16 units: both go
        {"", "x" + smile + "y", 4, "xy", 2},
        {"", QString(QChar(0xD83D)), 1, "", 0},    // a lone half of one
        {"ab", "abc", 3, "abc", 3},
        {"", "\u00a0ab", 3, "ab", 2},              // a no-break space is whitespace and not ASCII
    };
    const TextInputFormatters password = CustomFilteringTextInputFormatter::passwordFormatters();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.newText.toStdString());
        const TextEditingValue out = applyFormatters(password, valueAt(row.oldText, int(row.oldText.size())),
                                                     valueAt(row.newText, row.newCaret));
        EXPECT_EQ(out.text, row.kept);
        EXPECT_EQ(out.selectionExtent, row.keptCaret);
    }
}

TEST(CustomFilteringFormatterTest, NoLeadingWhitespaceOnlyActsOnATextStartingWithASpace) {
    const auto f = CustomFilteringTextInputFormatter::noLeadingWhitespace();
    EXPECT_EQ(f->formatEditUpdate({}, valueAt(QStringLiteral(" \t a b"), 1)), valueAt(QStringLiteral("a b"), 3));
    EXPECT_EQ(f->formatEditUpdate({}, valueAt(QStringLiteral("\ta"), 1)), valueAt(QStringLiteral("\ta"), 1));
    EXPECT_EQ(f->formatEditUpdate({}, valueAt(QStringLiteral("a "), 2)), valueAt(QStringLiteral("a "), 2));
}
