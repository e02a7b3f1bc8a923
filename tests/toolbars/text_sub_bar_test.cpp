// The text sub bar: loading the selected text, the commits with their clamps, stepping, alignment,
// the text-edit session and the row's arrows.
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "core/application/user_interface_session.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "graphic_plugin_ffi/graphic.h"
#include "core/provider/font_provider.h"
#include "pages/canvas_design/layer_sub_tool_bar/font_tools_widget.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_controller.h"
#include "widgets/pel_dialog/pel_dialog_widget.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_widget.h"
#include "pages/canvas_design/layer_tool_bar/tool_menu_widgets.h"
#include "pages/save/design_cover.h"
#include "toolbar_fixture.h"

namespace {

// The outline is a plain rectangle and the font bytes are empty by default, which is enough for
// tests that only look at the fields and the commands sent. Tests that need real glyphs must pass
// font bytes or use newTextAlone(). The spacing of 12.7 has a fraction so that rounding and
// flooring in the fields can be seen.
std::shared_ptr<TextLayer> subBarText(double w = 100, double h = 50, const QByteArray& fontBytes = {}) {
    TextLayer::Options o;
    Path outline;
    outline.addRect(QRectF(0, 0, w, h));
    auto t = std::make_shared<TextLayer>(outline, PathStyle{FillStyle::fromColor(Qt::black), {}}, fontBytes,
                                         QStringLiteral("Aclonica"), 64, QStringLiteral("Hi"), o);
    t->originBounds = QRectF(0, 0, w, h);
    t->wordSpace = 12.7;
    return t;
}

// The text is selected in SetUp but the bar is left to show(), so a test can change the session,
// the selection or the width first. By default the bar's commands are recorded in sent and not
// carried out; a test that needs the layer to change sets dispatchCommand to null after show().
class TextSubBarTest : public tbx::ToolBarTest {
protected:
    void SetUp() override {
        tbx::ToolBarTest::SetUp();
        text = subBarText();
        put({text});
        pick({text});
    }
    // The bar goes before the application it works with. Clearing the keys releases a Shift that a
    // table case pressed, which would otherwise turn the next test's steps of 1 into steps of 10.
    void TearDown() override {
        delete sub;
        sub = nullptr;
        keys.clear();
        tbx::ToolBarTest::TearDown();
    }
    LayerSubToolBarWidget* show(int width = 1500) {
        sub = new LayerSubToolBarWidget;
        sub->resize(width, LayerSubToolBarWidget::kHeight);
        sub->show();
        testutil::drainEvents();
        // Installed only after the events have run, so sent starts with what the test itself
        // causes. A property event without a value is recorded as -1, and events of other types
        // are ignored.
        sc().dispatchCommand = [this](const UserInterfaceEvent& e) {
            if (auto pe = dynamic_cast<const PropertyEvent*>(&e)) sent.push_back({pe->property, pe->value.value_or(-1)});
        };
        return sub;
    }
    LayerSubToolBarController& sc() { return *sub->controller(); }
    void type(TextEditingController& field, const QString& t) { field.setText(t); }
    // A new text ("Text") in place of the fixture's, selected, with the bar shown and its commands run.
    void newTextAlone() {
        // The fixture's rectangle is removed first, so the new text is the only layer on the
        // board. A failed ASSERT leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        provider().remove(text);
        LayerTextOperation op;
        text = op.drawText(op.textDefaultData(nullptr, QPointF(200, 200)));
        ASSERT_TRUE(text);
        ASSERT_EQ(text->text, "Text");
        pick({text});
        show();
        sc().dispatchCommand = nullptr;
    }
    // Typed into the letter-spacing field and committed with Return.
    void typeLetterSpacing(const char* value) {
        // Real key presses go through the line edit, so this covers the path from the widget to
        // the controller that the table cases skip by setting the controller's text directly.
        QLineEdit* spacing = sub->wordSpaceInput()->fields().at(0);
        spacing->setFocus();
        spacing->selectAll();
        QTest::keyClicks(spacing, value);
        QTest::keyClick(spacing, Qt::Key_Return);
        testutil::drainEvents();
    }

    std::shared_ptr<TextLayer> text;
    LayerSubToolBarWidget* sub = nullptr;
    std::vector<std::pair<NVLayerProperty, double>> sent;
};

// The fixture sets no line spacing, so 1.0 is what the field shows for a text without one of its
// own.
TEST_F(TextSubBarTest, LoadsTheSelectedTextWithOneDecimal) {
    show();
    EXPECT_EQ(sc().fontSizeController.text(), "64.0");
    EXPECT_EQ(sc().wordSpaceController.text(), "12.7");
    EXPECT_EQ(sc().lineSpaceController.text(), "1.0");
    EXPECT_EQ(sc().subToolProperty().wordSpace, "12.7");
}

// One action on the controller, then two separate expectations: the string left in the named field
// and the commands sent. They can differ in form, as when the field keeps "32" while the command
// carries 32, and an empty list means that nothing may be sent.
struct SubBarCase {
    const char* name;
    std::function<void(LayerSubToolBarController&, HardwareKeyboard&)> act;
    const char* field;  // "size", "space" or "line"
    QString shown;
    std::vector<std::pair<NVLayerProperty, double>> sent;
};

class SubBarTable : public TextSubBarTest, public ::testing::WithParamInterface<SubBarCase> {};

TEST_P(SubBarTable, ShowsAndCommits) {
    const SubBarCase& c = GetParam();
    show();
    c.act(sc(), keys);
    const std::string f = c.field;
    TextEditingController& field = f == "size"    ? sc().fontSizeController
                                   : f == "space" ? sc().wordSpaceController
                                                  : sc().lineSpaceController;
    EXPECT_EQ(field.text(), c.shown);
    EXPECT_EQ(sent, c.sent);
}

using P = NVLayerProperty;
// The limits show in the values: size is at least 1 and capped by the board, letter spacing stays
// from -50 up, line spacing ends at 50. A plain step up drops the fraction first, so 12.7 becomes
// 12 and then 13.
INSTANTIATE_TEST_SUITE_P(
    TextSubBar, SubBarTable,
    ::testing::Values(
        SubBarCase{"HalfBecomesOne",
                   [](LayerSubToolBarController& c, HardwareKeyboard&) {
                       c.fontSizeController.setText(QStringLiteral("0.5"));
                       c.changeFontSizeAttributes();
                   },
                   "size", "1.0", {{P::fontSize, 1}}},
        SubBarCase{"TooLargeForTheBoardIsCut",
                   [](LayerSubToolBarController& c, HardwareKeyboard&) {
                       // The cap is shown as "6918", without the decimal that the lower limit
                       // gets.
                       c.fontSizeController.setText(QStringLiteral("7000"));
                       c.changeFontSizeAttributes();
                   },
                   "size", "6918", {{P::fontSize, 6918}}},
        SubBarCase{"SpacingUpIsFlooredThenOne",
                   [](LayerSubToolBarController& c, HardwareKeyboard&) { c.stepWordSpace(ModifyType::up); }, "space",
                   "13.0", {{P::fontSpace, 13}}},
        SubBarCase{"SpacingUpWithShiftIsTen",
                   [](LayerSubToolBarController& c, HardwareKeyboard& k) {
                       // With Shift the step is 10 and the fraction is kept: 12.7 becomes 22.7.
                       k.press(Qt::Key_Shift);
                       c.stepWordSpace(ModifyType::up);
                   },
                   "space", "22.7", {{P::fontSpace, 22.7}}},
        SubBarCase{"SizeOneDownShowsOne",
                   [](LayerSubToolBarController& c, HardwareKeyboard&) {
                       // Already at the minimum, a step down still sends a command with 1; the
                       // spacing case that follows sends none at its own limit.
                       c.fontSizeController.setText(QStringLiteral("1.0"));
                       c.stepFontSize(ModifyType::down);
                   },
                   "size", "1.0", {{P::fontSize, 1}}},
        SubBarCase{"SpacingAtMinus50DownDoesNothing",
                   [](LayerSubToolBarController& c, HardwareKeyboard&) {
                       c.wordSpaceController.setText(QStringLiteral("-50.0"));
                       c.stepWordSpace(ModifyType::down);
                   },
                   "space", "-50.0", {}},
        SubBarCase{"Minus80IsClamped",
                   [](LayerSubToolBarController& c, HardwareKeyboard&) {
                       c.wordSpaceController.setText(QStringLiteral("-80"));
                       c.changeFontWordSpaceAttributes();
                   },
                   "space", "-50.0", {{P::fontSpace, -50}}},
        SubBarCase{"LineSpacingPast50IsClamped",
                   [](LayerSubToolBarController& c, HardwareKeyboard& k) {
                       // 45 plus a Shift step of 10 would be 55, so the result is cut to 50 in the
                       // field and in the command alike.
                       c.lineSpaceController.setText(QStringLiteral("45"));
                       k.press(Qt::Key_Shift);
                       c.stepLineSpace(ModifyType::up);
                   },
                   "line", "50.0", {{P::fontLineSpace, 50}}},
        SubBarCase{"LeavingCommitsOnlyAChange",
                   [](LayerSubToolBarController& c, HardwareKeyboard&) {
                       // The first call commits 32. The second finds the value already committed
                       // and sends nothing, and neither does the spacing field, whose 12.7 was not
                       // touched.
                       c.fontSizeController.setText(QStringLiteral("32"));
                       c.onTextFontSizeTap();
                       c.onTextFontSizeTap();
                       c.onTextFontSpaceTap();
                   },
                   "size", "32", {{P::fontSize, 32}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The text is given the default font's bytes here, because the fixture's has none to lay out
// glyphs from. Committing 48 first replaces the rectangle by a real outline; after 32 is
// committed, a single undo must then bring back the box of size 48 and not an earlier one.
TEST_F(TextSubBarTest, ACommittedSizeIsUndoneInOneStep) {
    text = subBarText(100, 50, app->fontProvider()->defaultFontBytes);
    put({text});
    pick({text});
    show();
    sc().dispatchCommand = nullptr;
    // Laid out in the real font first, so both sizes have outlines.
    sc().fontSizeController.setText(QStringLiteral("48"));
    sc().changeFontSizeAttributes();
    testutil::drainEvents();
    const std::optional<QRectF> before = text->boundingBox();
    ASSERT_TRUE(before && before->width() > 0);
    sc().fontSizeController.setText(QStringLiteral("32"));
    sc().changeFontSizeAttributes();
    testutil::drainEvents();
    EXPECT_NEAR(text->fontSize(board->getScale()), 32, 1e-9);
    EXPECT_NE(text->boundingBox(), before);
    provider().undo();
    testutil::drainEvents();
    ASSERT_TRUE(text->boundingBox());
    EXPECT_NEAR(text->boundingBox()->width(), before->width(), 1e-6);
    EXPECT_NEAR(text->boundingBox()->height(), before->height(), 1e-6);
}

// Letter spacing typed into its field spreads the letters of a single word, each gap by the value
// at the layout's size.
TEST_F(TextSubBarTest, LetterSpacingWidensAOneWordText) {
    // "Text" has four letters and so three gaps, which adds 3 x 20 = 60 at the layout size of 64.
    // The layer may be drawn at another scale, found as its width over the laid-out width: if that
    // ratio were 0.5, the text would grow by 30.
    ASSERT_NO_FATAL_FAILURE(newTextAlone());
    const double narrow = text->boundingBox()->width();
    // Measured with letter spacing 0 and line spacing 1, like the layer before anything is typed.
    const double laidOut =
        Graphic::parseFontPath(text->fontBytes, text->text, 64, 0, 0, 1, TextLayoutAlign::Left).tightBounds().width();
    ASSERT_GT(laidOut, 0);

    typeLetterSpacing("20");
    EXPECT_DOUBLE_EQ(text->wordSpace.value_or(0), 20);
    // Three gaps between four letters, scaled as the layer is.
    EXPECT_NEAR(text->boundingBox()->width(), narrow + 3 * 20 * narrow / laidOut, 1e-3 * narrow);
    EXPECT_EQ(sc().wordSpaceController.text(), "20.0");
}

// Saved as the design document and opened again, a text with letter spacing is the outline it showed.
TEST_F(TextSubBarTest, ADesignSavedWithLetterSpacingReopensWithTheSameOutline) {
    // The shown outline is brought into the saved design's coordinates and the two are compared
    // contour by contour. Bounding boxes are compared and not points, because quadratic curves
    // saved as cubics have a different number of points for the same shape.
    ASSERT_NO_FATAL_FAILURE(newTextAlone());
    typeLetterSpacing("20");
    ASSERT_DOUBLE_EQ(text->wordSpace.value_or(0), 20);
    const std::optional<DesignCover::Design> saved = DesignCover::fromBoard(*board);
    ASSERT_TRUE(saved);
    const SvgParseResponse reopened = SvgParse().parseToTree(saved->document).result();
    ASSERT_TRUE(reopened.root);
    // Exactly one child is required before it is taken as the text's outline; the text is the only
    // layer on the board.
    ASSERT_EQ(reopened.root->children.size(), 1u);
    const Path& outline = static_cast<ShapeLayer&>(*reopened.root->children[0]).path;

    // The saved design starts at the origin, one unit a board unit at zoom 1.
    Path shown = text->path;
    // The path on the board carries the view's zoom, so it is divided out before the corner is
    // measured. Taking the corner first would give an offset in the wrong scale.
    const double z = board->getScale();
    shown.transform(Matrix4::scaling(1 / z, 1 / z));
    const QPointF corner = shown.tightBounds().topLeft();
    shown.transform(Matrix4::translation(-corner.x(), -corner.y()));
    // Glyph by glyph (quadratic outlines come back as cubics): each contour where it was.
    const QList<QPolygonF> was = shown.toPainterPath().toSubpathPolygons();
    const QList<QPolygonF> is = outline.toPainterPath().toSubpathPolygons();
    // Has to stop the test when the counts differ, since the loop indexes both lists by the same
    // i.
    ASSERT_EQ(is.size(), was.size());
    for (qsizetype i = 0; i < was.size(); ++i) {
        const QRectF a = was[i].boundingRect(), b = is[i].boundingRect();
        EXPECT_NEAR(b.left(), a.left(), 1e-3) << i;
        EXPECT_NEAR(b.top(), a.top(), 1e-3) << i;
        EXPECT_NEAR(b.right(), a.right(), 1e-3) << i;
        EXPECT_NEAR(b.bottom(), a.bottom(), 1e-3) << i;
    }
}

// The commands are only recorded here, yet the layer's alignment changes: the controller sets it
// on the text itself and not through dispatchCommand. An alignment that is unset reads as left,
// which is why the first call changes nothing.
TEST_F(TextSubBarTest, TheAlignmentAlreadySetChangesNothingAndAnotherAlignsWithoutARecord) {
    show();
    const int records = int(provider().undoStack.size());
    const Path before = text->path;
    sc().changeTextAlign(TextLayerToolBarAction::alignLeft);
    EXPECT_EQ(text->align.value_or(LayerTextAlign::Left), LayerTextAlign::Left);
    sc().changeTextAlign(TextLayerToolBarAction::alignRight);
    EXPECT_EQ(text->align.value_or(LayerTextAlign::Left), LayerTextAlign::Right);
    EXPECT_EQ(int(provider().undoStack.size()), records);
}

// The session is switched before the bar is made, so the bar has to come up locked and not merely
// react to a change. A field may be locked by being read-only or by being disabled; either passes.
// The step is called on the controller directly, so the guard must also be there and not just in
// the widgets.
TEST_F(TextSubBarTest, InTheTextEditSessionTheFieldsAreReadOnlyAndTheArrowsDoNothing) {
    use<TextEditSession>();
    show();
    for (ToolInputButton* in : {sub->fontSizeInput(), sub->wordSpaceInput(), sub->lineSpaceInput()}) {
        ASSERT_FALSE(in->fields().isEmpty());
        EXPECT_TRUE(in->fields().front()->isReadOnly() || !in->fields().front()->isEnabled());
    }
    sc().stepFontSize(ModifyType::up);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(sub->alignMenu()->isMenuEnabled());
}

// 64.0 and 0.0 are the fields' starting values; the 12.7 of the fixture's text must not appear.
// Input is still clamped, 80 to 50.0, because the clamp works on the field, but with no TextLayer
// selected no command follows.
TEST_F(TextSubBarTest, ATextContainerShowsTheBarButLoadsAndCommitsNothing) {
    auto label = std::make_shared<NVTextLayer>(QByteArray(), PathStyle{}, QStringLiteral("Text"));
    put({label});
    pick({label});
    show();
    EXPECT_EQ(sc().fontSizeController.text(), "64.0");
    EXPECT_EQ(sc().wordSpaceController.text(), "0.0");
    sc().wordSpaceController.setText(QStringLiteral("80"));
    sc().changeFontWordSpaceAttributes();
    sc().fontSizeController.setText(QStringLiteral("20"));
    sc().changeFontSizeAttributes();
    EXPECT_EQ(sc().wordSpaceController.text(), "50.0");
    EXPECT_TRUE(sent.empty());
}

// At 500 wide the row does not fit, and the check on the maximum proves there is something to
// scroll. Each arrow is visible only while there is hidden content on its side.
TEST_F(TextSubBarTest, ANarrowBarScrolledToTheEndShowsOnlyTheLeftArrow) {
    show(500);
    QScrollBar* bar = sub->rowArea()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_FALSE(sub->leftArrow()->isVisible());
    EXPECT_TRUE(sub->rightArrow()->isVisible());
    bar->setValue(bar->maximum());
    testutil::drainEvents();
    EXPECT_TRUE(sub->leftArrow()->isVisible());
    EXPECT_FALSE(sub->rightArrow()->isVisible());
}

// Time comes from a ticker the test drives, so the menu's opening and closing run only when it is
// advanced. Without the first advance the rows might not be ready for the click, and without the
// second the closing route would still count as open.
TEST_F(TextSubBarTest, AChosenAlignmentRowAlignsTheTextAndClosesTheMenu) {
    show();
    sc().dispatchCommand = nullptr;
    sub->alignMenu()->open();
    clock.ticker->advance(400);
    testutil::drainEvents();
    QList<ToolActionRow*> rows;
    for (ModalRoute* r : ModalRoute::openRoutes()) rows << r->findChildren<ToolActionRow*>();
    // With the three alignment rows in order, index 1 is the centred one.
    ASSERT_EQ(rows.size(), 3);
    QTest::mouseClick(rows[1], Qt::LeftButton);
    clock.ticker->advance(400);
    testutil::drainEvents();
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
    EXPECT_EQ(text->align.value_or(LayerTextAlign::Left), LayerTextAlign::Center);
}

}  // namespace

namespace {

TEST_F(TextSubBarTest, TheFontEntryOpensThePanelAtItsBottomLeftWithinTheInsetsAndAnOutsideClickReturnsToSelect) {
    window.resize(1920, 1080);
    auto* col = static_cast<QVBoxLayout*>(window.layout());
    show();
    // Reparenting hides a widget in Qt, so the bar is shown again after it joins the layout.
    // TearDown still deletes it before the window goes, which also detaches it from the window.
    sub->setParent(&window);
    col->insertWidget(1, sub);
    sub->show();
    testutil::drainEvents();
    FontToolsWidget* entry = sub->fontTools();
    // Measured after the events have run, once the layout has given the bar its place; the panel
    // is expected to open with its top-left corner at this box's bottom-left.
    const std::optional<QRectF> box = entry->_getWidgetBoundingBox();
    ASSERT_TRUE(box);
    // Starts from another session, so that ending in the select session proves the panel's closing
    // made the switch.
    use<TextToolSession>();
    ModalRoute* route = entry->open();
    ASSERT_TRUE(route);
    clock.ticker->advance(400);
    testutil::drainEvents();
    auto* frame = route->findChild<PelDialogWidget*>();
    ASSERT_TRUE(frame);
    EXPECT_DOUBLE_EQ(frame->left(), box->left());
    EXPECT_DOUBLE_EQ(frame->top(), box->bottom());
    // Dragged far up and left, it stops at the insets.
    for (int i = 0; i < 50; ++i) frame->dragUpdate(QPointF(-100, -100));
    // Fifty drags of -100 add up to -5000 each way, far past the edge of a 1920 x 1080 window. The
    // panel may end up to one drag step beyond the inset, hence the range of 100 instead of an
    // exact position.
    EXPECT_GE(frame->left(), FontToolsWidget::kInsetLeft - 100);
    EXPECT_GE(frame->top(), FontToolsWidget::kInsetTop - 100);
    EXPECT_LE(frame->left(), FontToolsWidget::kInsetLeft);
    EXPECT_LE(frame->top(), FontToolsWidget::kInsetTop);

    // Five pixels in from the far corner of the route, well away from a panel that was just
    // dragged to the top left.
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(route->width() - 5, route->height() - 5));
    clock.ticker->advance(400);
    testutil::drainEvents();
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
    // The panel leaves the select session behind when it goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The line before carries out pending deleteLater calls, which ordinary event processing can
    // leave waiting. This second pass then runs whatever the panel's destruction has posted.
    testutil::drainEvents();
    EXPECT_TRUE(app->currentSessionType<SelectToolSession>());
}

}  // namespace
