// A line edit bound to a caller-owned controller runs the input filters on every edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "foundation/extensions/text_editing_controller.h"
#include "widgets/text_field/line_edit_binding.h"

namespace {
// The first filter keeps digits and points, and the second shapes what is left into a number with
// at most 2 decimals.
TextInputFormatters numberFilters() {
    return {std::make_shared<FilteringTextInputFormatter>(QStringLiteral("[0-9.]")),
            std::make_shared<MyNumberTextInputFormatter>(2)};
}

// The start text seeds the controller, typed is sent key by key, and text and caret are what both
// the field and the controller must hold afterwards.
struct Typing {
    const char* name;
    QString start;
    QString typed;
    QString text;
    int caret;
};
}  // namespace

class LineEditBindingTyping : public ::testing::TestWithParam<Typing> {};

TEST_P(LineEditBindingTyping, KeepsWhatTheFiltersAnswer) {
    const Typing& c = GetParam();
    TextEditingController controller(c.start);
    QLineEdit edit;
    new LineEditBinding(&edit, &controller, numberFilters());
    // Creating the binding is enough to copy the controller's text into the empty field.
    EXPECT_EQ(edit.text(), c.start);
    edit.setFocus();
    // One key event goes out per character, so the filters see each intermediate text: "1.234"
    // passes as 1, 1., 1.2 and 1.23, and only the last key is refused.
    QTest::keyClicks(&edit, c.typed);
    EXPECT_EQ(edit.text(), c.text);
    EXPECT_EQ(controller.text(), c.text);
    EXPECT_EQ(edit.cursorPosition(), c.caret);
    EXPECT_EQ(controller.value().selectionExtent, c.caret);
}

// The caret follows the filtered text, not the number of keys: one "." becomes "0." with the caret
// at 2, and the four keys of "1a2b" leave it at 2. In the last row "5" lands after "7" because the
// caret starts at the end.
INSTANTIATE_TEST_SUITE_P(
    Rows, LineEditBindingTyping,
    ::testing::Values(Typing{"digits", "", "12", "12", 2}, Typing{"letters_dropped", "", "1a2b", "12", 2},
                      Typing{"lone_point_becomes_zero_point", "", ".", "0.", 2},
                      Typing{"third_decimal_refused", "", "1.234", "1.23", 4},
                      Typing{"appends_to_start_text", "7", "5", "75", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineEditBinding, PasteIsFilteredAndARefusedEditKeepsTheOldCaret) {
    TextEditingController controller(QStringLiteral("12"));
    QLineEdit edit;
    new LineEditBinding(&edit, &controller, numberFilters());
    edit.setCursorPosition(1);
    EXPECT_EQ(controller.value().selectionExtent, 1);

    // Pasted at position 1, the raw text would be "1x3y2"; the filters leave "132", and the caret
    // ends up behind the inserted 3.
    QApplication::clipboard()->setText(QStringLiteral("x3y"));
    edit.paste();
    EXPECT_EQ(controller.text(), QStringLiteral("132"));
    EXPECT_EQ(edit.cursorPosition(), 2);

    // Too many decimals: the text and caret before the paste stay.
    edit.setText(QStringLiteral("1.5"));
    controller.setText(QStringLiteral("1.5"));
    edit.setCursorPosition(3);
    // At the end of "1.5" this would make "1.555", one decimal too many. The edit is refused as a
    // whole and not cut to "1.55".
    QApplication::clipboard()->setText(QStringLiteral("55"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("1.5"));
    EXPECT_EQ(controller.text(), QStringLiteral("1.5"));
    EXPECT_EQ(edit.cursorPosition(), 3);
}

TEST(LineEditBinding, TheOwnerSettingTheControllerUpdatesTheField) {
    TextEditingController controller;
    QLineEdit edit;
    new LineEditBinding(&edit, &controller);
    int changes = 0;
    // Connected after the binding exists, so the counter starts with the owner's own calls. The
    // text and the selection count once each, which makes 2.
    QObject::connect(&controller, &TextEditingController::changed, [&] { ++changes; });
    controller.setText(QStringLiteral("64.0"));
    EXPECT_EQ(edit.text(), QStringLiteral("64.0"));
    EXPECT_EQ(edit.cursorPosition(), 4);
    controller.setSelection(0, 2);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("64"));
    EXPECT_EQ(changes, 2);
    // The field's own echo of the owner's change is no new change.
    controller.setText(QStringLiteral("64.0"));
    EXPECT_EQ(changes, 3);
}
