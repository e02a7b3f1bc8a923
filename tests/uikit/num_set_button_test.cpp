// The number stepper: steps clamped into the limits, a field wide enough for its limits, the commit
// of a typed value when the field is left (not when another window comes up, and never for text that
// reads as no number), and the digits-only default filter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "support/painted_texts.h"
#include "widgets/button/plain_glyph_button.h"
#include "widgets/num_set_button/num_set_button.h"

namespace {

// Builds a stepper in a small window and collects each value it reports, so that the tests can
// check both the values and how often they come. A test calls make() first, then acts through
// clicks, keys or focus changes and reads `reported` and the controller's text. The controller is
// shared with the stepper's field: the test sets the starting text through it and sees there what
// typing or a commit left behind. `elsewhere` is a bare widget that gives presses a place outside
// the stepper.
class NumSetButtonTest : public ::testing::Test {
protected:
    // The controller gets its text before the stepper is built, so the stepper starts from it.
    // Both new widgets belong to the window. A test that calls this again has to delete the old
    // stepper itself, or two would lie at the same place.
    NumSetButton* make(double min, double max, const QString& text, TextInputFormatters formatters = {}) {
        controller.setText(text);
        stepper = new NumSetButton(1, min, max, [this](double v) { reported.push_back(v); }, &controller,
                                   std::move(formatters), &window);
        stepper->move(20, 20);
        elsewhere = new QWidget(&window);
        elsewhere->setGeometry(200, 100, 80, 40);
        window.resize(320, 200);
        window.show();
        window.activateWindow();
        return stepper;
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    QWidget window;
    TextEditingController controller;
    NumSetButton* stepper = nullptr;
    QWidget* elsewhere = nullptr;
    std::vector<double> reported;
};

// One click on a stepper that starts with `text`: `plus` picks the button, and `expected` is the
// value reported after clamping.
struct StepRow {
    const char* name;
    double min, max;
    const char* text;
    bool plus;
    double expected;
};

class NumSetStepTest : public NumSetButtonTest, public ::testing::WithParamInterface<StepRow> {};

}  // namespace

TEST_P(NumSetStepTest, StepsByOneWithinTheLimitsAndAlwaysReports) {
    const StepRow& row = GetParam();
    make(row.min, row.max, QString::fromLatin1(row.text));
    click(row.plus ? stepper->plusButton() : stepper->minusButton());
    // A report is due even when the value cannot change: plus at 5 with a maximum of 5 reports 5
    // again.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], row.expected);
}

// Empty or unreadable text counts as 0, so plus gives 1 and minus gives -1. A start beyond the
// limits comes back inside: 12 with plus and a maximum of 10 reports 10. The row names become part
// of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, NumSetStepTest,
    ::testing::Values(StepRow{"plusAtMax", -5, 5, "5", true, 5}, StepRow{"minusAtMin", -5, 5, "-5", false, -5},
                      StepRow{"plusInside", -5, 5, "2", true, 3}, StepRow{"minusInside", -5, 5, "2", false, 1},
                      StepRow{"plusFromEmpty", -5, 5, "", true, 1}, StepRow{"minusFromEmpty", -5, 5, "", false, -1},
                      StepRow{"plusAboveMax", -10, 10, "12", true, 10},
                      StepRow{"minusFromUnreadable", -5, 5, "abc", false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NumSetButtonTest, TheFieldShowsEitherLimitWithItsDecimalWhole) {
    // The calibration offsets: -10 to 10, shown with one decimal once typed and left.
    for (const char* text : {"-10.0", "10.0", "0.0"}) {
        make(-10, 10, QString::fromLatin1(text));
        EXPECT_EQ(stepper->field()->text(), QString::fromLatin1(text));
        // The stepper is really painted here, since the field's text can be complete while its
        // painted form is cut. An empty list means no line was cut.
        EXPECT_EQ(paintedtexts::cutLines(paintedtexts::paint({stepper})), QStringList()) << text;
        delete stepper;
    }
}

TEST_F(NumSetButtonTest, LeavingTheFieldByAnyMeansCommitsTheClampedValueOnce) {
    enum class Leave { pressOutside, tab, enter };
    struct Row {
        const char* typed;
        Leave leave;
        double expected;
    };
    // Tab needs another widget that takes the focus, which `next` provides. `elsewhere` is a plain
    // QWidget without a focus policy, so a click on it moves no focus by itself: the stepper has
    // to notice the press and give up the focus on its own.
    make(-10, 10, QString());
    auto* next = new QLineEdit(&window);  // where Tab goes
    next->setGeometry(200, 20, 80, 24);
    next->show();
    // 12 is clamped to 10, and an empty field counts as 0. Both are tried with Enter as well as
    // with a press outside.
    for (const Row& row : {Row{"12", Leave::pressOutside, 10}, Row{"", Leave::pressOutside, 0},
                           Row{"7", Leave::pressOutside, 7}, Row{"12", Leave::tab, 10}, Row{"3", Leave::tab, 3},
                           Row{"12", Leave::enter, 10}, Row{"", Leave::enter, 0}}) {
        SCOPED_TRACE(std::string(row.typed) + " left by " + std::to_string(int(row.leave)));
        reported.clear();
        // The row before left its text in the controller, so it is emptied to let the keys type
        // into a blank field.
        controller.clear();
        stepper->field()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return stepper->field()->hasFocus(); }));
        QTest::keyClicks(stepper->field(), QString::fromLatin1(row.typed));
        EXPECT_TRUE(reported.empty());  // typing reports nothing
        click(stepper->field());        // a press inside keeps editing
        EXPECT_TRUE(reported.empty());
        switch (row.leave) {
        case Leave::pressOutside: click(elsewhere); break;
        case Leave::tab: QTest::keyClick(stepper->field(), Qt::Key_Tab); break;
        case Leave::enter: QTest::keyClick(stepper->field(), Qt::Key_Return); break;
        }
        EXPECT_FALSE(stepper->field()->hasFocus());
        // Leaving can raise more than one signal, such as Enter followed by the loss of focus, but
        // only one report may come out of it.
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], row.expected);
        click(elsewhere);  // not focused any more: nothing
        EXPECT_EQ(reported.size(), 1u);
    }
}

TEST_F(NumSetButtonTest, AnotherWindowLeavesTheEditAloneAndAHalfTypedNumberIsNoValue) {
    // This filter lets the minus sign and the point through. The default one keeps digits only, so
    // "-" could never be typed.
    make(-10, 10, QStringLiteral("4"),
         {std::make_shared<const FilteringTextInputFormatter>(QStringLiteral("[-0-9.]"))});
    auto* next = new QLineEdit(&window);  // where Tab goes
    next->setGeometry(200, 20, 80, 24);
    next->show();
    QWidget other;
    other.setGeometry(400, 300, 200, 100);
    // A failed ASSERT leaves only the lambda, so the callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // end the test as well.
    const auto bringUp = [&](QWidget* w) {
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }));
    };
    const auto typeAfresh = [&](const char* typed) {
        stepper->field()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return stepper->field()->hasFocus(); }));
        // With the old text selected the first key replaces it. The check on the controller below
        // makes sure that the filter dropped nothing.
        stepper->field()->selectAll();
        QTest::keyClicks(stepper->field(), QString::fromLatin1(typed));
        ASSERT_EQ(controller.text(), QString::fromLatin1(typed));
    };

    // A lone minus sign, and a dialog comes up: nothing is reported, the sign stays being typed.
    ASSERT_NO_FATAL_FAILURE(typeAfresh("-"));
    ASSERT_NO_FATAL_FAILURE(bringUp(&other));
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(controller.text(), QStringLiteral("-"));
    ASSERT_NO_FATAL_FAILURE(bringUp(&window));
    // The field gets the focus back with its window, without a click, so editing goes on where it
    // stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stepper->field()->hasFocus(); }));
    // Left with Tab it is still no number: no value, the field shows the one before.
    QTest::keyClick(stepper->field(), Qt::Key_Tab);
    EXPECT_FALSE(stepper->field()->hasFocus());
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(controller.text(), QStringLiteral("4"));

    // A whole number waits through the other window and is reported once the field is left.
    ASSERT_NO_FATAL_FAILURE(typeAfresh("-3"));
    ASSERT_NO_FATAL_FAILURE(bringUp(&other));
    EXPECT_TRUE(reported.empty());
    ASSERT_NO_FATAL_FAILURE(bringUp(&window));
    click(elsewhere);
    EXPECT_EQ(reported, std::vector<double>{-3});
}

TEST_F(NumSetButtonTest, DeletingTheStepperWhileItsFieldHasTheFocusReportsNothing) {
    make(-10, 10, QStringLiteral("4"));
    stepper->field()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stepper->field()->hasFocus(); }));
    // Deleting a focused widget takes the focus from it, which must not pass for leaving the field
    // and commit the 4.
    delete stepper;
    EXPECT_TRUE(reported.empty());
}

TEST_F(NumSetButtonTest, DefaultFilterKeepsDigitsOnly) {
    make(-5, 5, QString());
    stepper->field()->setFocus();
    // The minus sign, the letter and the point are dropped one by one as they are typed, and 1, 2
    // and 3 remain.
    QTest::keyClicks(stepper->field(), QStringLiteral("-1a2.3"));
    EXPECT_EQ(controller.text(), QStringLiteral("123"));
}
