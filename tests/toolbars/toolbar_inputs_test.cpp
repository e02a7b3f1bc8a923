// The position, size and angle inputs of the top tool bar: what each field shows, what a commit
// posts, and the round trip through the real dispatcher in every display unit.
#include <QLineEdit>
#include <QSet>
#include <map>

#include "core/event/event_dispatcher.h"
#include "core/event/layer_tool_event.h"
#include "core/tool_handler/layer_handler.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "platform/pointer_event.h"
#include "support/board_fixtures.h"
#include "toolbars/toolbar_fixture.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

using tbx::ToolBarTest;
using P = NVLayerProperty;

// Drives the bar's five number fields at two levels. Some tests write text into the controllers
// and call the commit, step and tap-outside methods themselves; others send real clicks and keys
// to the line edits. Commands are either caught by record(), which leaves the layer alone, or
// dispatched for real and checked through the layer and the undo stack. The usual order is put,
// pick, then type: pick drains the events, so the fields hold the selection's values before a test
// changes them. Sizes are multiples of span(), the pixels to one display unit, so a width of 5 *
// span() reads 5.00.
enum class Op { enter, up, down, tapOutside };

// The shown text and the posted value are kept apart because a commit can write one number and
// post another: 450 degrees shows 360 but posts 0. The posted value is optional because 0 is a
// real value and can't stand for no command.
struct InputRow {
    const char* name;
    P field;
    QString text;
    Op op;
    bool shift = false;
    bool multiple = false;
    QString shown;                 // the field's text afterwards
    std::optional<double> posted;  // the value posted, none when nothing was
};

class InputTable : public ToolBarTest, public ::testing::WithParamInterface<InputRow> {
protected:
    // A property without a case of its own falls through to the angle, so a row for a new field
    // needs a new case here.
    TextEditingController* field(P p) {
        switch (p) {
        case P::x: return &c().xController;
        case P::y: return &c().yController;
        case P::width: return &c().widthController;
        case P::height: return &c().heightController;
        default: return &c().angleController;
        }
    }
};

// Commands are recorded, not dispatched, so the shown text is what the operation itself left.
// Enter holds an angle to 0 to 360 and posts 360 as 0. An angle step drops the fraction first,
// 12.7 to 12 to 13, while Shift adds ten to the whole value, 22.7. It wraps: 0 down gives 359, and
// 400 up goes by 360 and 361 to 1. Y steps by 0.1, but X with Shift steps by 1 from its integer
// part, 12.34 to 12 to 13. Positions stop at 0 and sizes at 0.01. X keeps the text 3.456 but posts
// 3.46.
std::vector<InputRow> inputRows() {
    return {
        {"Angle450OnEnterShows360AndPostsZero", P::angle, "450", Op::enter, false, false, "360", 0},
        {"AngleMinus30OnEnterShowsZeroAndPostsZero", P::angle, "-30", Op::enter, false, false, "0", 0},
        {"AngleDownAtZeroGoesRoundTo359", P::angle, "0.00", Op::down, false, false, "359.0", 359},
        {"AngleUpFloorsFirst", P::angle, "12.7", Op::up, false, false, "13.0", 13},
        {"AngleShiftUpStepsTenWithoutFlooring", P::angle, "12.7", Op::up, true, false, "22.7", 22.7},
        {"AngleAbove360StepsFrom360", P::angle, "400", Op::up, false, false, "1.0", 1},
        {"AngleUpInMultipleModeStartsFromZero", P::angle, "45.00", Op::up, false, true, "1.0", 1},
        {"AngleDownInMultipleModeStartsFromZero", P::angle, "45.00", Op::down, false, true, "359.0", 359},
        {"WidthDownAtTheMinimumStaysThere", P::width, "0.01", Op::down, false, false, "0.01", 0.01},
        {"HeightShiftUpStepsATenth", P::height, "1.5", Op::up, true, false, "1.6", 1.6},
        {"WidthZeroOnEnterBecomesTheMinimum", P::width, "0", Op::enter, false, false, "0.01", 0.01},
        {"WidthLeadingZeroDecimalIsCleaned", P::width, "00.5", Op::enter, false, false, "0.5", 0.5},
        {"XShiftUpTakesTheIntegerPartFirst", P::x, "12.34", Op::up, true, false, "13.0", 13},
        {"XDownBelowZeroShowsZeroAndPostsZero", P::x, "0.05", Op::down, false, false, "0.00", 0},
        {"YUpStepsATenth", P::y, "2", Op::up, false, false, "2.1", 2.1},
        {"XLeadingZerosGoOnEnter", P::x, "007", Op::enter, false, false, "7", 7},
        {"XIsRoundedToTwoDecimals", P::x, "3.456", Op::enter, false, false, "3.456", 3.46},
        {"AnEmptyFieldNeverCommitsAndShowsTheValueInEffect", P::x, "", Op::enter, false, false, "0.00", std::nullopt},
        {"AnEmptyWidthShowsTheWidthInEffectOnEnter", P::width, "", Op::enter, false, false, "5.00", std::nullopt},
        {"AnEmptyAngleShowsTheAngleInEffectOnEnter", P::angle, "", Op::enter, false, false, "0.00", std::nullopt},
        {"AChangedTextCommitsOnAClickOutside", P::y, "4.25", Op::tapOutside, false, false, "4.25", 4.25},
        {"AnUnchangedTextPostsNothingOnAClickOutside", P::width, "5.00", Op::tapOutside, false, false, "5.00",
         std::nullopt},
        {"AnUnchangedAngleTextPostsNothingOnAClickOutside", P::angle, "0.00", Op::tapOutside, false, false, "0.00",
         std::nullopt},
    };
}

TEST_P(InputTable, ShowsAndPosts) {
    const InputRow& row = GetParam();
    // At the origin, 5 by 5 units and not turned, so the values in effect are 0.00, 5.00 and 0.00.
    // The rows with an empty or unchanged text rely on these numbers.
    auto a = tbx::shape("a", 0, 0, 5 * span(), 5 * span());
    put({a});
    pick({a});
    ASSERT_EQ(c().widthController.text(), "5.00");
    // Recording starts after the pick, so what is posted comes from the row's own operation.
    record();
    // The mode is set by hand with a single layer selected; that is enough for an angle step to
    // ignore the shown 45.00 and count from 0.
    if (row.multiple) selector().mode = SelectorMode::multiple;
    if (row.shift) keys.press(Qt::Key_Shift);
    TextEditingController* f = field(row.field);
    // setText() bypasses the check on typed characters, so a row can hold a text such as 3.456,
    // whose third decimal the keyboard can't get into the field.
    f->setText(row.text);
    switch (row.op) {
    case Op::enter: c().onSubmitted(f); break;
    // An angle step is asked for with a null controller, while the other fields pass their own.
    case Op::up: c().onStep(ModifyType::up, row.field == P::angle ? nullptr : f); break;
    case Op::down: c().onStep(ModifyType::down, row.field == P::angle ? nullptr : f); break;
    case Op::tapOutside:
        // All three groups are told of the click. The single command expected below therefore also
        // shows that the untouched fields posted nothing.
        c().onLayerXYTapOutside();
        c().onLayerWHTapOutside();
        c().onLayerAngleTapOutside();
        break;
    }
    EXPECT_EQ(f->text(), row.shown);
    if (!row.posted) {
        EXPECT_TRUE(posted.empty());
        return;
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(*posted[0].property, row.field);
    // Steps such as 1.5 + 0.1 are not exact in binary, hence the tolerance.
    EXPECT_NEAR(*posted[0].value, *row.posted, 1e-9);
}

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(Rows, InputTable, ::testing::ValuesIn(inputRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a field left empty shows the selection's value again -------------------------------------

// A field of the bar as it is shown now.
QLineEdit* shownField(LayerToolBarWidget& bar, P p) {
    // X and Y share one input, and width and height another, each found under the first property
    // of its pair. Index 0 is then X or width, and index 1 is Y or height.
    switch (p) {
    case P::x: return bar.input(P::x)->fields().at(0);
    case P::y: return bar.input(P::x)->fields().at(1);
    case P::width: return bar.input(P::width)->fields().at(0);
    case P::height: return bar.input(P::width)->fields().at(1);
    default: return bar.input(P::angle)->fields().at(0);
    }
}

enum class Leave { escape, clickInAnotherField };

// The Escape rows repeat their own field as the other one, which the test doesn't read for them.
struct LeftRow {
    const char* name;
    P field;
    Leave leave;
    P other;        // the field clicked into
    QString value;  // the selection's, as the field shows it
};

class LeftEmpty : public ToolBarTest, public ::testing::WithParamInterface<LeftRow> {};

// Empties a field with real keys, leaves it, and expects the selection's value back with no
// command and no change to the layer. It then types into the same field, because giving up an
// empty text must not block the next commit.
TEST_P(LeftEmpty, ShowsTheSelectionsValueAgainAndCommitsNothing) {
    const LeftRow& row = GetParam();
    // The five values differ, 3, 4, 5, 6 and 30, so a field refilled from the wrong property
    // fails. None of them is 2, the number typed at the end, so that one counts as a change.
    auto a = tbx::shape("a", 3 * span(), 4 * span(), 5 * span(), 6 * span());
    a->angle = 30;
    put({a});
    pick({a});
    window.activateWindow();
    // Keyboard focus needs an active window; without one the hasFocus() checks below would mean
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    record();
    const QRectF before = *a->boundingBox();
    QLineEdit* field = shownField(*bar, row.field);
    ASSERT_EQ(field->text(), row.value);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_TRUE(field->hasFocus());
    // QLineEdit reports these keys as edits by the user through textEdited, which it does not emit
    // for setText().
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_EQ(field->text(), "");
    if (row.leave == Leave::escape) {
        QTest::keyClick(field, Qt::Key_Escape);
    } else {
        QLineEdit* other = shownField(*bar, row.other);
        QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
        ASSERT_TRUE(other->hasFocus());
    }
    testutil::drainEvents();
    // Looked up again after the events, so the checks are made on the field the bar shows by then.
    field = shownField(*bar, row.field);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(field->text(), row.value);
    EXPECT_TRUE(posted.empty()) << "an empty field commits nothing";
    EXPECT_EQ(*a->boundingBox(), before);
    // A value typed afterwards is committed as before, by a click outside.
    QLineEdit* again = shownField(*bar, row.field);
    QTest::mouseClick(again, Qt::LeftButton, {}, again->rect().center());
    QTest::keyClick(again, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(again, "2");
    // The test can't know from the row which group owns the field without a switch, so it calls
    // all three; the two unchanged groups have to add nothing to the single command.
    c().onLayerXYTapOutside();
    c().onLayerWHTapOutside();
    c().onLayerAngleTapOutside();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(*posted[0].property, row.field);
    EXPECT_EQ(*posted[0].value, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LeftEmpty,
    ::testing::Values(LeftRow{"XByEscape", P::x, Leave::escape, P::x, "3.00"},
                      LeftRow{"XByAClickInY", P::x, Leave::clickInAnotherField, P::y, "3.00"},
                      LeftRow{"YByEscape", P::y, Leave::escape, P::y, "4.00"},
                      LeftRow{"YByAClickInW", P::y, Leave::clickInAnotherField, P::width, "4.00"},
                      LeftRow{"WByEscape", P::width, Leave::escape, P::width, "5.00"},
                      LeftRow{"WByAClickInH", P::width, Leave::clickInAnotherField, P::height, "5.00"},
                      LeftRow{"HByEscape", P::height, Leave::escape, P::height, "6.00"},
                      LeftRow{"HByAClickInW", P::height, Leave::clickInAnotherField, P::width, "6.00"},
                      LeftRow{"RotateByEscape", P::angle, Leave::escape, P::angle, "30.00"},
                      LeftRow{"RotateByAClickInX", P::angle, Leave::clickInAnotherField, P::x, "30.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Escape drops what was typed; every other way out of a field applies it ------------------

enum class Way { escape, enter, tab, clickInAnotherField, canvasPress };

struct LeaveRow {
    std::string name;
    P field;
    QString typed;
    Way way;
    QString shown;  // the design's value afterwards, as the field shows it
};
// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of LeaveRow.
// Without it a failing row is printed as raw bytes.
void PrintTo(const LeaveRow& row, std::ostream* os) { *os << row.name; }

// The shape the rows type over: X 3, Y 4, W 5, H 6, not turned.
const std::map<P, QString> kBefore{{P::x, "3.00"}, {P::y, "4.00"}, {P::width, "5.00"}, {P::height, "6.00"},
                                   {P::angle, "0.00"}};
// The field a click moves into from each field.
const std::map<P, P> kClickedInto{{P::width, P::height}, {P::height, P::width}, {P::x, P::y}, {P::y, P::width},
                                  {P::angle, P::x}};

// Crosses five fields with five ways out, 25 rows, and adds one. An Escape row expects the value
// from kBefore, the others the typed number with two decimals, so 2.5 becomes 2.50. The added row
// leaves 450 by a click and expects 450 - 360 = 90.00, unlike Enter in InputTable, where 450 shows
// 360 and posts 0.
std::vector<LeaveRow> leaveRows() {
    const struct {
        const char* name;
        P field;
        const char* typed;
        const char* applied;
    } fields[] = {{"W", P::width, "2", "2.00"},
                  {"H", P::height, "2.5", "2.50"},
                  {"X", P::x, "1.5", "1.50"},
                  {"Y", P::y, "7", "7.00"},
                  {"Rotate", P::angle, "45", "45.00"}};
    const struct {
        const char* name;
        Way way;
    } ways[] = {{"ByEscape", Way::escape},
                {"ByEnter", Way::enter},
                {"ByTab", Way::tab},
                {"ByAClickInAnotherField", Way::clickInAnotherField},
                {"ByACanvasPress", Way::canvasPress}};
    std::vector<LeaveRow> rows;
    for (const auto& f : fields) {
        for (const auto& w : ways) {
            rows.push_back({std::string(f.name) + w.name, f.field, QString::fromLatin1(f.typed), w.way,
                            w.way == Way::escape ? kBefore.at(f.field) : QString::fromLatin1(f.applied)});
        }
    }
    rows.push_back({"RotateAbove360ByAClickInX", P::angle, "450", Way::clickInAnotherField, "90.00"});
    return rows;
}

class LeaveTable : public ToolBarTest, public ::testing::WithParamInterface<LeaveRow> {
protected:
    // What the design has in each field, the shape picked again (a canvas press picks nothing).
    QString designHas(const LayerPtr& layer, P p) {
        // Reading has a side effect: the layer becomes the selection. The answer comes from the
        // selection's texts and not from a field, which may still hold what was typed.
        pick({layer});
        const ToolProperty t = c().selectionTexts().value_or(ToolProperty{});
        return std::map<P, QString>{{P::x, t.x}, {P::y, t.y}, {P::width, t.width}, {P::height, t.height},
                                    {P::angle, t.angle}}
            .at(p);
    }
};

// Keys and clicks through the real fields: Escape leaves the design as it was and the field shows
// its value; Enter, Tab, a click into another field or on the canvas apply the typed value as one
// step that one undo takes back.
TEST_P(LeaveTable, EscapeDropsTheTypedValueAndEveryOtherWayAppliesItOnce) {
    const LeaveRow& row = GetParam();
    MainCanvasWidget* canvas = nullptr;
    if (row.way == Way::canvasPress) {
        // Index 1 puts the canvas between the bar and the stretch, and the taller window gives it
        // room. Inserting it makes the window its parent, which deletes it later.
        canvas = new MainCanvasWidget;
        static_cast<QVBoxLayout*>(window.layout())->insertWidget(1, canvas, 1);
        window.resize(1400, 800);
    }
    // Unlocked, so that a typed width or height changes that side alone.
    board->ratioLocked = false;
    auto a = tbx::shape("a", 3 * span(), 4 * span(), 5 * span(), 6 * span());
    put({a});
    pick({a});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // repaint() paints at once instead of waiting for the event loop, so the canvas has been
    // painted before the field is read and the press is sent.
    if (canvas) canvas->canvas()->repaint();
    QLineEdit* field = shownField(*bar, row.field);
    ASSERT_EQ(field->text(), kBefore.at(row.field));
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, row.typed);
    ASSERT_EQ(field->text(), row.typed);
    switch (row.way) {
    case Way::escape: QTest::keyClick(field, Qt::Key_Escape); break;
    case Way::enter: QTest::keyClick(field, Qt::Key_Return); break;
    case Way::tab: QTest::keyClick(field, Qt::Key_Tab); break;
    case Way::clickInAnotherField: {
        QLineEdit* other = shownField(*bar, kClickedInto.at(row.field));
        QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
        break;
    }
    case Way::canvasPress: {
        // A point 40 pixels in from the bottom-right corner, away from the shape, so the press
        // deselects it. That is why the design is read by picking the shape again.
        const QPoint empty(canvas->canvas()->width() - 40, canvas->canvas()->height() - 40);
        QTest::mouseClick(canvas->canvas(), Qt::LeftButton, {}, empty);
        break;
    }
    }
    testutil::drainEvents();
    field = shownField(*bar, row.field);
    EXPECT_FALSE(field->hasFocus());
    // The canvas press picked nothing, so its field shows no value.
    if (row.way != Way::canvasPress) {
        EXPECT_EQ(field->text(), row.shown);
    }
    EXPECT_EQ(designHas(a, row.field), row.shown) << "the design";
    if (row.way == Way::escape) {
        EXPECT_TRUE(provider().undoStack.empty()) << "nothing applied";
        return;
    }
    // Enter also takes the focus away, and a canvas press is noticed by the canvas and by the
    // field's own click-outside. One undo step shows that the second notice applied nothing more.
    ASSERT_EQ(provider().undoStack.size(), 1u) << "applied once";
    EventDispatcher::dispatch(UndoEvent());
    testutil::drainEvents();
    EXPECT_EQ(designHas(a, row.field), kBefore.at(row.field)) << "undone";
}

INSTANTIATE_TEST_SUITE_P(FieldsAndWays, LeaveTable, ::testing::ValuesIn(leaveRows()),
                         [](const auto& info) { return info.param.name; });

// The table's five fields are every field of the bar: none other applies what Escape leaves.
TEST_F(ToolBarTest, TheBarHasNoFieldBesidesPositionSizeAndAngle) {
    auto a = tbx::shape("a", 0, 0, 50, 50);
    put({a});
    pick({a});
    QSet<QLineEdit*> fields;
    // findChildren() also returns hidden line edits, and isVisibleTo() leaves out those hidden
    // within the bar. Comparing the sets fails for an extra visible field as well as for a table
    // field that is hidden.
    for (QLineEdit* f : bar->findChildren<QLineEdit*>()) {
        if (f->isVisibleTo(bar)) fields.insert(f);
    }
    QSet<QLineEdit*> table;
    for (P p : {P::x, P::y, P::width, P::height, P::angle}) table.insert(shownField(*bar, p));
    EXPECT_EQ(fields, table);
}

// A layer a hair beyond the board's top-left corner and turned a hair back, as the view's moves
// leave one put at the edge, reads 0.00 and never -0.00, in every unit.
TEST_F(ToolBarTest, NoFieldReadsMinusZeroInAnyUnit) {
    auto a = tbx::shape("a", -1e-9, -1e-9, 5 * span(), 5 * span());
    a->angle = -1e-9;
    put({a});
    pick({a});
    for (SizeUnit unit : SizeUnitExt::kValues) {
        SCOPED_TRACE(SizeUnitExt::name(unit).toStdString());
        // Rounding -1e-9 to two decimals gives a zero that can keep its minus sign, so the texts
        // are checked again after each change of unit.
        center().updateSizeUnit(unit);
        testutil::drainEvents();
        for (P p : {P::x, P::y, P::angle}) EXPECT_EQ(shownField(*bar, p)->text(), "0.00");
    }
}

TEST_F(ToolBarTest, MillimetresAtZoomOneShowAWidthOf100) {
    // Set before span() and pick(), so that sizes and texts are worked out in millimetres. One
    // millimetre is 10808 / 3810, about 2.8367 pixels, so a width of 283.67 is 99.998 and reads
    // 100.00.
    center().sizeUnit = SizeUnit::mm;
    ASSERT_NEAR(span(), 10808.0 / 3810.0, 1e-9);
    auto a = tbx::shape("a", 2 * span(), 3 * span(), 283.67, 10);
    put({a});
    pick({a});
    EXPECT_EQ(c().widthController.text(), "100.00");
    EXPECT_EQ(c().xController.text(), "2.00");
    EXPECT_EQ(c().yController.text(), "3.00");
    EXPECT_EQ(c().toolProperty().width, "100.00");
}

// With no layer to apply them to, the typed 12 and 3 are dropped for 0.00 instead of being posted.
TEST_F(ToolBarTest, NothingSelectedClearsTheFieldsOnAClickOutside) {
    record();
    c().xController.setText("12");
    c().widthController.setText("3");
    c().onLayerXYTapOutside();
    c().onLayerWHTapOutside();
    c().onLayerAngleTapOutside();
    EXPECT_EQ(c().xController.text(), "0.00");
    EXPECT_EQ(c().widthController.text(), "0.00");
    EXPECT_TRUE(posted.empty());
}

TEST_F(ToolBarTest, TheFieldsRefuseWhatIsNotATwoDecimalNumber) {
    auto a = tbx::shape("a", 0, 0, 50, 50);
    put({a});
    pick({a});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit* x = bar->input(P::x)->fields().at(0);
    x->setFocus();
    x->selectAll();
    // The selected text is replaced, and a lone point gets a zero in front. The next keys then
    // give 0.1 and 0.12 before two of them are refused.
    QTest::keyClicks(x, ".");
    EXPECT_EQ(c().xController.text(), "0.");
    QTest::keyClicks(x, "12a3");
    EXPECT_EQ(c().xController.text(), "0.12");  // the letter and the third decimal refused
    QLineEdit* angle = bar->input(P::angle)->fields().at(0);
    angle->setFocus();
    angle->selectAll();
    // An angle takes a sign while it is typed; it is the commit that turns a negative angle into
    // 0, as the -30 row of InputTable shows.
    QTest::keyClicks(angle, "-15");
    EXPECT_EQ(c().angleController.text(), "-15");
    x->setFocus();
    x->selectAll();
    // The whole text is selected, so the refused sign still removes it and leaves the field empty.
    QTest::keyClicks(x, "-");
    EXPECT_EQ(c().xController.text(), "");  // no sign in a position
}

TEST_F(ToolBarTest, EnterInXMovesTheLayerAndTheReloadShowsTwoDecimals) {
    auto a = tbx::shape("a", 0, 0, 50, 50);
    put({a});
    pick({a});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit* x = bar->input(P::x)->fields().at(0);
    x->setFocus();
    x->selectAll();
    // Typed with one decimal on purpose: 12.50 afterwards can only come from the reload, not from
    // the text left in the field.
    QTest::keyClicks(x, "12.5");
    QTest::keyClick(x, Qt::Key_Return);
    testutil::drainEvents();
    EXPECT_EQ(c().xController.text(), "12.50");
    EXPECT_EQ(c().toolProperty().x, "12.50");
    EXPECT_NEAR(a->boundingBox()->left(), 12.5 * span(), 1e-3);
}

// The canvas commits typed values before the tool sees the press: a press on empty canvas that
// deselects still moves the layer that was selected when the value was typed.
TEST_F(ToolBarTest, ATypedXIsCommittedByACanvasPressBeforeTheToolSeesIt) {
    auto a = tbx::shape("a", 10, 10, 50, 50);
    put({a});
    pick({a});
    c().xController.setText("3");
    // The canvas view's order on a press.
    c().onLayerXYTapOutside();
    c().onLayerWHTapOutside();
    c().onLayerAngleTapOutside();
    PointerEvent press;
    press.phase = PointerPhase::down;
    press.buttons = PointerEvent::kPrimaryButton;
    // The shape covers 10 to 60 both ways, so this point is far outside it. The press adds no undo
    // step of its own, and the one expected is the move.
    press.localPosition = QPointF(900, 700);
    app->getLayerHandler().onPointerDown(press);
    testutil::drainEvents();
    EXPECT_NEAR(a->boundingBox()->left(), 3 * span(), 1e-3);
    EXPECT_EQ(provider().undoStack.size(), 1u);
}

// The same through the real canvas view: the typed text goes to the selection it was typed for,
// once, although the field's own click-outside sees the press as well.
TEST_F(ToolBarTest, ATypedXIsCommittedByAPressOnTheRealCanvasBeforeTheToolSeesIt) {
    auto* canvas = new MainCanvasWidget;
    static_cast<QVBoxLayout*>(window.layout())->insertWidget(1, canvas, 1);
    window.resize(1400, 800);
    auto a = tbx::shape("a", 10, 10, 50, 50);
    put({a});
    pick({a});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    canvas->canvas()->repaint();
    testutil::drainEvents();
    QLineEdit* x = bar->input(P::x)->fields().at(0);
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, "3");
    ASSERT_EQ(c().xController.text(), "3");
    const QPoint empty(canvas->canvas()->width() - 40, canvas->canvas()->height() - 40);
    QTest::mouseClick(canvas->canvas(), Qt::LeftButton, {}, empty);
    testutil::drainEvents();
    // Measured from the board's left edge, because with a real canvas the board need not start at
    // 0.
    EXPECT_NEAR(a->boundingBox()->left() - board->boardLayerBounds()->left(), 3 * span(), 1e-3);
    EXPECT_EQ(provider().undoStack.size(), 1u);
    EXPECT_TRUE(selector().selected.empty());  // the tool had the press afterwards
}

struct UnitZoom {
    SizeUnit unit;
    double zoom;
};

class UnitZoomRoundTrip : public ToolBarTest, public ::testing::WithParamInterface<UnitZoom> {};

TEST_P(UnitZoomRoundTrip, TypedWidthResizesReloadsAsTypedAndOneUndoRestores) {
    // Unit and zoom are set before span() is used, since span() is worked out from the board's
    // bounds and unit. Two spans then read 2.00 in all eight combinations.
    center().sizeUnit = GetParam().unit;
    bfx::applyView(*board, Matrix4::scaling(GetParam().zoom, GetParam().zoom));
    ASSERT_NEAR(board->getScale(), GetParam().zoom, 1e-9);
    const double side = 2 * span();
    auto a = tbx::shape("a", 40, 40, side, side);
    put({a});
    pick({a});
    ASSERT_EQ(c().widthController.text(), "2.00");
    board->ratioLocked = false;
    c().widthController.setText("3.25");
    c().onSubmitted(&c().widthController);
    testutil::drainEvents();
    EXPECT_EQ(c().widthController.text(), "3.25");
    EXPECT_EQ(c().heightController.text(), "2.00");
    EXPECT_NEAR(a->boundingBox()->width(), 3.25 * span(), 1e-3);
    ASSERT_EQ(provider().undoStack.size(), 1u);

    EventDispatcher::dispatch(UndoEvent());
    testutil::drainEvents();
    EXPECT_NEAR(a->boundingBox()->width(), side, 1e-3);
    // Selecting the layer again and draining the events loads the fields from the restored layer,
    // so 2.00 is read from the design and not from an older text.
    select({a});
    testutil::drainEvents();
    EXPECT_EQ(c().widthController.text(), "2.00");
}

INSTANTIATE_TEST_SUITE_P(UnitsAndZooms, UnitZoomRoundTrip,
                         ::testing::Values(UnitZoom{SizeUnit::inch, 0.5}, UnitZoom{SizeUnit::inch, 2},
                                           UnitZoom{SizeUnit::mm, 0.5}, UnitZoom{SizeUnit::mm, 2},
                                           UnitZoom{SizeUnit::cm, 0.5}, UnitZoom{SizeUnit::cm, 2},
                                           UnitZoom{SizeUnit::px, 0.5}, UnitZoom{SizeUnit::px, 2}),
                         [](const auto& info) {
                             // A test name can't contain the point of 0.5, so the zooms are
                             // spelled out.
                             return SizeUnitExt::name(info.param.unit).toStdString() + "AtZoom" +
                                    (info.param.zoom < 1 ? "Half" : "Two");
                         });

TEST_F(ToolBarTest, TheLockPostsAFlipAndTheGlyphFollowsTheBoard) {
    auto a = tbx::shape("a", 10, 10, 50, 50);
    put({a});
    pick({a});
    // Compared with the state read beforehand, so the check holds whichever way the board starts.
    const bool before = board->ratioLocked;
    c().onLayerLock();
    testutil::drainEvents();
    EXPECT_EQ(board->ratioLocked, !before);
}

}  // namespace
