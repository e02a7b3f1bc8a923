// The numeric property input: its layouts, typing through the real field, and what it reports.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/painting_board/design_board.h"
#include "foundation/utils/string_util.h"
#include "widgets/tool_input_button/check_view_model_widget.h"
#include "support/app_fixture.h"
#include "support/test_util.h"
#include "theme/icon_font.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

// One arrow press as the control reported it. The controller is null for the angle layout, so
// check the type and the pointer separately.
struct Step {
    ModifyType type;
    TextEditingController* ctl;
};

// Wires a control to recorders, so that a test can act on the real widgets and then read what was
// reported. The callbacks capture the fixture, and the controls belong to its window.
class ToolInputButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.setGeometry(60, 60, 400, 200);
        column = new QVBoxLayout(&window);
        // This button is the target for presses that must land outside the fields.
        other = new QPushButton(QStringLiteral("elsewhere"));
        column->addWidget(other);
    }
    // A control of that layout wired to the recorders, shown in the active window.
    ToolInputButton* make(NVLayerProperty property, bool enabled = true, bool withSecond = true) {
        ToolInputButton::Params p;
        p.property = property;
        p.title = QStringLiteral("Size");
        p.firstLabel = QStringLiteral("W");
        p.secondLabel = QStringLiteral("H");
        p.enabled = enabled;
        p.first = &first;
        // A null second controller is a case of its own: a pair layout then drops its fields.
        p.second = withSecond ? &second : nullptr;
        p.formatters = StringUtil::inputNumAndSettingDigit();
        p.onSubmitted = [this](TextEditingController* c) { submitted.push_back(c); };
        p.onTapOutside = [this](const PointerPress&) { ++outside; };
        p.onStep = [this](ModifyType t, TextEditingController* c) { steps.push_back({t, c}); };
        p.onLock = [this] { ++locks; };
        auto* b = new ToolInputButton(std::move(p));
        column->addWidget(b);
        window.show();
        window.activateWindow();
        // Focus and key handling depend on an active window, so wait for it here. EXPECT is used
        // because ASSERT cannot return from a function that has a return value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // On a second call the window is already visible, and a newly added child would otherwise
        // be shown and placed only once events run. Showing it and activating the layout gives it
        // its final geometry at once, which clicks and grabs rely on.
        b->show();
        column->activate();
        return b;
    }
    template <class T>
    static QList<T*> named(QWidget* w, const char* name) {
        // The search goes through all descendants by object name, so the names used in these tests
        // must match those the control sets.
        return w->findChildren<T*>(QString::fromLatin1(name));
    }

    // Controllers and recorders are declared before the window, so they are destroyed after it.
    // The controls die with the window while everything they point to still exists.
    TextEditingController first{QStringLiteral("12")};
    TextEditingController second{QStringLiteral("34")};
    std::vector<TextEditingController*> submitted;
    std::vector<Step> steps;
    int outside = 0;
    int locks = 0;
    QWidget window;
    QVBoxLayout* column = nullptr;
    QPushButton* other = nullptr;
};

// The number of parts of each kind that one property's layout must contain.
struct Layout {
    const char* name;
    NVLayerProperty property;
    int fields, subLabels, images, arrows, locks;
    bool title;
};

// The base fixture takes no parameter, so the parameter interface is added here and the plain
// TEST_F tests can go on using the same base.
class ToolInputButtonLayouts : public ToolInputButtonTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(ToolInputButtonLayouts, ShowTheirParts) {
    const Layout& l = GetParam();
    ToolInputButton* b = make(l.property);
    EXPECT_EQ(b->fields().size(), l.fields);
    EXPECT_EQ(named<QLabel>(b, "subLabel").size(), l.subLabels);
    EXPECT_EQ(named<QLabel>(b, "image").size(), l.images);
    EXPECT_EQ(named<QWidget>(b, "arrows").size(), l.arrows);
    EXPECT_EQ(named<QAbstractButton>(b, "lock").size(), l.locks);
    EXPECT_EQ(named<QLabel>(b, "title").size(), l.title ? 1 : 0);
    EXPECT_EQ(b->findChildren<CheckViewModelWidget*>().size(), l.property == NVLayerProperty::viewMode ? 1 : 0);
    for (QLineEdit* f : b->fields()) EXPECT_EQ(f->size(), QSize(46, 20));
    // The table holds either no sub labels or two, so both indexes are valid whenever this branch
    // runs.
    if (l.subLabels) {
        EXPECT_EQ(named<QLabel>(b, "subLabel")[0]->text(), QStringLiteral("W"));
        EXPECT_EQ(named<QLabel>(b, "subLabel")[1]->text(), QStringLiteral("H"));
    }
    // The fields come in controller order: first, then second.
    if (l.fields == 2) {
        EXPECT_EQ(b->fields()[0]->text(), QStringLiteral("12"));
        EXPECT_EQ(b->fields()[1]->text(), QStringLiteral("34"));
    }
}

// Width and height are pairs with a lock, x and y are pairs without one, and the rest have one
// field or none. Offset is the only row without a title, and viewMode has its title and the check
// widget but no fields.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToolInputButtonLayouts,
    ::testing::Values(Layout{"width", NVLayerProperty::width, 2, 2, 0, 2, 1, true},
                      Layout{"height", NVLayerProperty::height, 2, 2, 0, 2, 1, true},
                      Layout{"x", NVLayerProperty::x, 2, 2, 0, 2, 0, true},
                      Layout{"y", NVLayerProperty::y, 2, 2, 0, 2, 0, true},
                      Layout{"angle", NVLayerProperty::angle, 1, 0, 0, 1, 0, true},
                      Layout{"fontSize", NVLayerProperty::fontSize, 1, 0, 0, 1, 0, true},
                      Layout{"fontSpace", NVLayerProperty::fontSpace, 1, 0, 1, 1, 0, true},
                      Layout{"fontLineSpace", NVLayerProperty::fontLineSpace, 1, 0, 1, 1, 0, true},
                      Layout{"offset", NVLayerProperty::offset, 1, 0, 0, 1, 0, false},
                      Layout{"viewMode", NVLayerProperty::viewMode, 0, 0, 0, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolInputButtonTest, TypingGoesThroughTheOwnersFilters) {
    ToolInputButton* b = make(NVLayerProperty::fontSize);
    QLineEdit* f = b->fields()[0];
    f->setFocus();
    f->selectAll();
    // The field must be empty before the point is typed, because the filter then puts a zero in
    // front of it.
    QTest::keyClick(f, Qt::Key_Backspace);
    QTest::keyClicks(f, QStringLiteral("."));
    EXPECT_EQ(first.text(), QStringLiteral("0."));
    // Starting from "0.", the 1 and the 2 are accepted and the 3 is refused.
    QTest::keyClicks(f, QStringLiteral("123"));
    EXPECT_EQ(first.text(), QStringLiteral("0.12")) << "a third decimal is refused";
    f->selectAll();
    // The paste replaces the selected "0.12" and passes through the same filter, which drops the
    // letter.
    QApplication::clipboard()->setText(QStringLiteral("1a2"));
    f->paste();
    EXPECT_EQ(first.text(), QStringLiteral("12"));
    EXPECT_TRUE(submitted.empty()) << "typing reports nothing";
}

TEST_F(ToolInputButtonTest, EnterSubmitsOnceWithTheFieldsController) {
    // Starting with the second field shows that the controller follows the field with the key
    // press, not simply the first one. Return and keypad Enter are different keys in Qt, so each
    // is tried once.
    ToolInputButton* b = make(NVLayerProperty::width);
    b->fields()[1]->setFocus();
    QTest::keyClick(b->fields()[1], Qt::Key_Return);
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0], &second);
    b->fields()[0]->setFocus();
    QTest::keyClick(b->fields()[0], Qt::Key_Enter);
    ASSERT_EQ(submitted.size(), 2u);
    EXPECT_EQ(submitted[1], &first);
}

TEST_F(ToolInputButtonTest, APressOutsideTheFocusedFieldIsReportedOnce) {
    ToolInputButton* b = make(NVLayerProperty::x);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(outside, 0) << "no field has the focus";
    b->fields()[0]->setFocus();
    QTest::mouseClick(b->fields()[0], Qt::LeftButton);
    EXPECT_EQ(outside, 0) << "a press inside the field";
    // The last press only means something if the field still has the focus, because without a
    // focused field nothing is reported.
    ASSERT_TRUE(b->fields()[0]->hasFocus());
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(outside, 1);
}

TEST_F(ToolInputButtonTest, ArrowsStepWithTheirBoxsController) {
    ToolInputButton* b = make(NVLayerProperty::width);
    // Each box of the pair has its own arrows, in box order: index 0 goes with first, index 1 with
    // second. Mixing up on one box with down on the other checks direction and controller
    // together.
    const auto up = named<QAbstractButton>(b, "arrowUp");
    const auto down = named<QAbstractButton>(b, "arrowDown");
    ASSERT_EQ(up.size(), 2);
    QTest::mouseClick(up[0], Qt::LeftButton);
    QTest::mouseClick(down[1], Qt::LeftButton);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].type, ModifyType::up);
    EXPECT_EQ(steps[0].ctl, &first);
    EXPECT_EQ(steps[1].type, ModifyType::down);
    EXPECT_EQ(steps[1].ctl, &second);
}

TEST_F(ToolInputButtonTest, TheAngleArrowsStepWithoutAController) {
    ToolInputButton* b = make(NVLayerProperty::angle);
    QTest::mouseClick(named<QAbstractButton>(b, "arrowDown")[0], Qt::LeftButton);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].type, ModifyType::down);
    // An owner's step handler has to accept a null controller, although this control was given one
    // as first.
    EXPECT_EQ(steps[0].ctl, nullptr);
}

// This fixture creates no application, so there is no current board to read the ratio flag from.
// The control must still build, show the open glyph and report the press.
TEST_F(ToolInputButtonTest, WithoutABoardTheLockShowsOpen) {
    ToolInputButton* b = make(NVLayerProperty::width);
    QAbstractButton* lock = named<QAbstractButton>(b, "lock")[0];
    EXPECT_EQ(lock->text(), IconFont::glyph(59001));
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_EQ(locks, 1);
}

TEST_F(ToolInputButtonTest, ADisabledPairIgnoresArrowsLockAndTypingAndDrawsGrey) {
    // The enabled control is there for comparing colours only. Both share the same controllers and
    // recorders, so any recorded step or changed text would have to come from the disabled one,
    // the only one operated.
    ToolInputButton* enabled = make(NVLayerProperty::width);
    ToolInputButton* b = make(NVLayerProperty::width, false);
    for (QAbstractButton* a : named<QAbstractButton>(b, "arrowUp")) QTest::mouseClick(a, Qt::LeftButton);
    QTest::mouseClick(named<QAbstractButton>(b, "lock")[0], Qt::LeftButton);
    b->fields()[0]->setFocus();
    QTest::keyClicks(b->fields()[0], QStringLiteral("5"));
    QTest::keyClick(b->fields()[0], Qt::Key_Return);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(locks, 0);
    EXPECT_EQ(first.text(), QStringLiteral("12"));
    EXPECT_TRUE(submitted.empty());

    // The field text: dark when enabled, only the grey when disabled.
    auto darkest = [this](QLineEdit* f) {
        // The window is grabbed rather than the field, so the field is seen over its real
        // background; mapTo turns its corner into window coordinates.
        const QImage img = window.grab(QRect(f->mapTo(&window, QPoint(0, 0)), f->size())).toImage();
        int low = 255;
        // The lowest grey level found is the darkest pixel, which belongs to the text when the
        // text is darker than its surroundings.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) low = std::min(low, qGray(img.pixel(x, y)));
        return low;
    };
    EXPECT_LT(darkest(enabled->fields()[0]), 0x60);
    // No pixel of the disabled field may be darker than the disabled grey, with 2 levels allowed
    // for rounding.
    EXPECT_GE(darkest(b->fields()[0]), qGray(ToolInputButton::kDisabledColor) - 2);
    const QImage img = window.grab(QRect(b->mapTo(&window, QPoint(0, 0)), b->size())).toImage();
    // Being light is not enough: at least one pixel of the whole control must be exactly the
    // disabled colour. The alpha bits are forced on because the comparison covers all 32 bits.
    bool grey = false;
    for (int y = 0; y < img.height() && !grey; ++y)
        for (int x = 0; x < img.width() && !grey; ++x) grey = (img.pixel(x, y) | 0xFF000000u) == ToolInputButton::kDisabledColor;
    EXPECT_TRUE(grey);
}

TEST_F(ToolInputButtonTest, APairWithOneControllerShowsOnlyItsTitle) {
    // The control is enabled here, so the missing second controller is the only reason for the
    // absent fields and lock.
    ToolInputButton* b = make(NVLayerProperty::height, true, false);
    EXPECT_TRUE(b->fields().isEmpty());
    EXPECT_TRUE(named<QAbstractButton>(b, "lock").isEmpty());
    ASSERT_EQ(named<QLabel>(b, "title").size(), 1);
    EXPECT_EQ(named<QLabel>(b, "title")[0]->text(), QStringLiteral("Size"));
    EXPECT_TRUE(named<QLabel>(b, "title")[0]->isVisible());
}

class ToolInputButtonBoardTest : public AppFixture {};

TEST_F(ToolInputButtonBoardTest, TheLockGlyphFollowsTheCurrentBoardAndNeverChangesIt) {
    PaintingBoard* board = app->paintingBoard();
    ASSERT_NE(board, nullptr);
    int locks = 0;
    auto build = [&] {
        ToolInputButton::Params p;
        p.property = NVLayerProperty::width;
        // The controllers get context as their parent, while each control is held by a unique_ptr
        // in the test body and is gone before the fixture is torn down.
        p.first = new TextEditingController(QString(), &context);
        p.second = new TextEditingController(QString(), &context);
        p.onLock = [&locks] { ++locks; };
        return std::make_unique<ToolInputButton>(std::move(p));
    };
    // The flag is set before the control is built, and a new control is built for each state. The
    // test therefore fixes what a control shows when created, not whether an existing one follows
    // a later change.
    board->ratioLocked = true;
    auto on = build();
    EXPECT_EQ(on->findChild<QAbstractButton*>(QStringLiteral("lock"))->text(), IconFont::glyph(59000));
    QTest::mouseClick(on->findChild<QAbstractButton*>(QStringLiteral("lock")), Qt::LeftButton);
    EXPECT_EQ(locks, 1);
    EXPECT_TRUE(board->ratioLocked) << "the owner changes the flag, not the control";
    board->ratioLocked = false;
    auto off = build();
    EXPECT_EQ(off->findChild<QAbstractButton*>(QStringLiteral("lock"))->text(), IconFont::glyph(59001));
}

}  // namespace

// A value wider than the 46 px field is drawn smaller rather than scrolled out of sight; a
// usual value keeps the normal text.
struct FitRow {
    const char* name;
    const char* text;
    // Whether the font must shrink for this text.
    bool smaller;
};

// Makes a failure show the text itself instead of the raw bytes of the struct.
void PrintTo(const FitRow& row, std::ostream* os) { *os << row.text; }

// Reuses the fixture's window and controllers; ink() adds a check on what is really painted, next
// to the one on font metrics.
class FieldTextFits : public ToolInputButtonTest, public ::testing::WithParamInterface<FitRow> {
protected:
    // The columns the field paints its text in (dark pixels), first to last.
    static std::pair<int, int> ink(QLineEdit* field) { return testutil::inkColumns(field->grab().toImage()); }
};

TEST_P(FieldTextFits, TheWholeValueShows) {
    ToolInputButton* b = make(NVLayerProperty::width);
    QLineEdit* field = b->fields().at(0);
    // The normal size is read before the long value is set, since the shrinking changes the
    // field's own font.
    const int normal = field->font().pixelSize();
    first.setText(QString::fromLatin1(GetParam().text));
    // A line edit scrolls to keep its cursor in view, so with the cursor at the end a text that is
    // too wide would lose its first digits.
    field->setCursorPosition(field->text().size());  // where typing leaves it
    ASSERT_EQ(field->text(), QString::fromLatin1(GetParam().text));
    // The field is 46 px wide, so once the 4 px are taken off, the text and one spare pixel have
    // at most 42 px.
    EXPECT_LE(QFontMetrics(field->font()).horizontalAdvance(field->text()) + 1, field->contentsRect().width() - 4);
    // A scrolled text runs into the field's edge: its first or last digit is cut there.
    const auto [left, right] = ink(field);
    EXPECT_GT(left, 0) << field->font().pixelSize() << " px";
    EXPECT_LT(right, field->width() - 1) << field->font().pixelSize() << " px";
    // Checks both directions: a long value must shrink, and a usual one must not.
    EXPECT_EQ(field->font().pixelSize() < normal, GetParam().smaller) << field->font().pixelSize() << " px";

    // Back to a usual value, the normal text again.
    first.setText(QStringLiteral("94.00"));
    // The shrinking must not stick: a shorter value gets the original size back.
    EXPECT_EQ(field->font().pixelSize(), normal);
}

// The change falls between six characters ("150.00"), which keep the normal size, and seven
// ("9999.99"), which do not.
INSTANTIATE_TEST_SUITE_P(Rows, FieldTextFits,
                         ::testing::Values(FitRow{"ATwoDigitWidth", "94.00", false},
                                           FitRow{"AThreeDigitWidth", "150.00", false},
                                           FitRow{"AFourDigitWidth", "9999.99", true},
                                           FitRow{"AFiveDigitWidth", "99999.00", true},
                                           FitRow{"ASixDigitWidth", "123456.78", true}),
                         [](const auto& info) { return std::string(info.param.name); });
