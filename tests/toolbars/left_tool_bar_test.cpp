// The left tool bar: its highlight rule, the presses of its rows, both shape popups and the close
// rule of the bitmap conversion dialog, on the real bar over the first design board.
#include <QFile>
#include <QLabel>
#include <QPromise>
#include <QTest>
#include <set>

#include "core/application/application.h"
#include "core/graphic/common/nv_shape.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_controller.h"
#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_widget.h"
#include "support/layer_board_fixture.h"
#include "theme/icon_font.h"
#include "widgets/modal_route/modal_route.h"

namespace {

using A = LeftToolBarAction;
// lit() and the icon checks walk this list, so a tool left out of it would go unchecked. The bar
// is built from the same list.
const std::vector<A> kAllLeftTools{A::drawShapes, A::insertShapes, A::text, A::pen, A::upload, A::ai};

// Shows the real bar with the six tools in a window. Tests press rows through bar->item() and read
// the result from lit(), the session and the design layers, while the file picker and the dialogs
// are replaced by hooks.
class LeftBarTest : public lfx::LayerBoardTest {
protected:
    void SetUp() override {
        lfx::LayerBoardTest::SetUp();
        window.setGeometry(0, 0, 1200, 800);
        bar = new BasicToolBarWidget(kAllLeftTools, &window);
        bar->setGeometry(0, 0, 70, 700);
        ModalRoute::setMainWindow(&window);
        window.show();
        testutil::drainEvents();
    }
    void TearDown() override {
        // Popups go first and their deferred deletes are delivered while the bar that opened them
        // still exists.
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        testutil::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete bar;
        bar = nullptr;
        ModalRoute::setMainWindow(nullptr);
        // The openers and the picker are static hooks into which tests put lambdas that refer to
        // their own locals or to this fixture. They must be cleared before another test can reach
        // them.
        BasicToolBarController::rasterDialogOpener() = nullptr;
        BasicToolBarController::aiDialogOpener() = nullptr;
        LayerCommonOperation::setFilePicker(nullptr);
        lfx::LayerBoardTest::TearDown();
    }
    BasicToolBarController& c() { return *bar->controller(); }
    // Returned as a set so that a comparison catches rows lit by mistake as well as rows left
    // dark.
    std::set<A> lit() {
        std::set<A> out;
        for (A a : kAllLeftTools)
            if (bar->item(a)->isLit()) out.insert(a);
        return out;
    }
    // The shape button of the open popup.
    QWidget* shapeButton(NVShape shape) {
        // Each button carries the shape's string as its object name. The answer is null when no
        // popup is open or the popup does not offer the shape.
        ModalRoute* route = bar->shapePopup();
        return route ? route->page()->findChild<QWidget*>(ShapeExt::toString(shape)) : nullptr;
    }
    LayerList designLayers() { return provider().getLayers(); }
    // The picker answers `path` (none: cancelled) when the upload's import asks.
    void pickerAnswers(std::optional<QString> path) {
        LayerCommonOperation::setFilePicker([this, path](const QStringList&) {
            // The count lets upload() tell that its own import has asked, and not an earlier one.
            ++pickerAsked;
            // The future is finished from the start, so no file dialog appears and the import goes
            // on with the answer.
            return QtFuture::makeReadyFuture(path);
        });
    }
    // Presses upload and waits for the delayed import to have run.
    void upload() {
        const int before = pickerAsked;
        bar->item(A::upload)->press();
        // The import asks only some time after the press, so isPicking() alone would be false too
        // early. The counter must have grown first, and then the picking must be over.
        ASSERT_TRUE(testutil::waitUntil([&] { return pickerAsked > before && !LayerCommonOperation::isPicking(); }));
        testutil::drainEvents();
    }
    int pickerAsked = 0;

    QWidget window;
    BasicToolBarWidget* bar = nullptr;
};

// One state of the bar and the rows it must light. The session is given as a factory, so it is
// made only when its row runs.
struct HighlightCase {
    const char* name;
    std::function<std::shared_ptr<UserInterfaceSession>()> session;
    std::optional<A> pressed;  // the current action, set by a press whose commands go nowhere
    std::optional<A> hovered;
    std::set<A> lit;
};

}  // namespace

TEST_F(LeftBarTest, RowsAreLitBySessionCurrentActionAndHover) {
    // Rows light up from three sources. A drawing session lights the draw row without any press,
    // and hover adds to the session's row, as in pen with upload hovered. Two cases light nothing
    // despite a press: text, which lights only under the pointer, and the AI action on the output
    // page.
    const HighlightCase cases[] = {
        {"select, nothing", [] { return std::make_shared<SelectToolSession>(); }, {}, {}, {}},
        {"draw pressed", [] { return std::make_shared<SelectToolSession>(); }, A::drawShapes, {}, {A::drawShapes}},
        {"insert pressed", [] { return std::make_shared<SelectToolSession>(); }, A::insertShapes, {}, {A::insertShapes}},
        {"drawing a shape", [] { return std::make_shared<DrawShapeSession>(NVShape::circle); }, {}, {}, {A::drawShapes}},
        {"pen", [] { return std::make_shared<PenToolSession>(); }, A::pen, {}, {A::pen}},
        {"upload", [] { return std::make_shared<UploadSession>(); }, A::upload, {}, {A::upload}},
        {"ai dialog", [] { return std::make_shared<AiDrawingSession>(); }, A::ai, {}, {A::ai}},
        {"text pressed", [] { return std::make_shared<TextToolSession>(); }, A::text, {}, {}},
        {"text hovered", [] { return std::make_shared<SelectToolSession>(); }, {}, A::text, {A::text}},
        {"pen and upload hovered", [] { return std::make_shared<PenToolSession>(); }, {}, A::upload, {A::pen, A::upload}},
        {"output page", [] { return std::make_shared<CanvasOutputSession>(); }, A::ai, {}, {}},
    };
    // With the commands swallowed, a press only records the current action, and the session is the
    // one each row sets itself.
    c().dispatchCommand = [](const UserInterfaceEvent&, QWidget*) {};
    for (const HighlightCase& k : cases) {
        SCOPED_TRACE(k.name);
        c().clearActionState();
        if (k.pressed) c().onPressedWithAction(bar, *k.pressed);
        if (k.hovered) c().setHoverAction(*k.hovered, true);
        app->setSessionCategory(k.session());
        EXPECT_EQ(lit(), k.lit);
        for (A a : kAllLeftTools) {
            const QString icon = c().getLeftToolActionIcon(a);
            // The unselected icon must belong to exactly the rows that are not lit, so icon and
            // highlight cannot drift apart.
            EXPECT_EQ(icon.endsWith(QStringLiteral("_unselect.svg")), !k.lit.count(a)) << icon.toStdString();
            // Catches an icon path that is well formed but names no existing file.
            EXPECT_TRUE(QFile::exists(icon)) << icon.toStdString();
        }
        // Takes the hover back, so that it does not light a row of the next case.
        if (k.hovered) c().setHoverAction(*k.hovered, false);
    }
}

TEST_F(LeftBarTest, InsertPopupClosedWithoutAChoiceLeavesTheSelectToolAndNothingLit) {
    // Starting in the pen makes the change to the select tool visible; starting in select would
    // prove nothing.
    use<PenToolSession>();
    bar->item(A::insertShapes)->press();
    ASSERT_NE(bar->shapePopup(), nullptr);
    EXPECT_EQ(lit(), std::set<A>{A::insertShapes});
    EXPECT_TRUE(app->isSelectSession());
    // Closes the popup without a choice, as a cancelling user would.
    bar->shapePopup()->pop();
    testutil::drainEvents();
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_EQ(static_cast<SelectToolSession&>(app->sessionCategory()).target, SelectorTarget::folder);
    // The press had made insert the current action; closing must forget it, or the row would stay
    // lit in the select tool.
    EXPECT_EQ(c().currentAction(), std::nullopt);
    EXPECT_EQ(lit(), std::set<A>{});
}

TEST_F(LeftBarTest, DrawPopupCircleStartsDrawingAndKeepsTheDrawRowLit) {
    bar->item(A::drawShapes)->press();
    ASSERT_NE(bar->shapePopup(), nullptr);
    const QWidget* panel = bar->shapePopup()->page()->findChild<QWidget*>(QStringLiteral("shapePopup"));
    ASSERT_NE(panel, nullptr);
    // The popup starts 2 to the right of the bar, which is 70 wide.
    EXPECT_EQ(panel->pos(), QPoint(72, 50));
    EXPECT_LE(panel->width(), 250);
    EXPECT_LE(panel->height(), 100);
    QWidget* circle = shapeButton(NVShape::circle);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->size(), QSize(40, 40));
    // A real mouse click on the button, so the popup's own wiring is exercised and not just the
    // controller.
    QTest::mouseClick(circle, Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_EQ(bar->shapePopup(), nullptr);
    auto* drawing = dynamic_cast<DrawShapeSession*>(&app->sessionCategory());
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->shape, NVShape::circle);
    // The current action is already gone, so the lit draw row below comes from the drawing session
    // alone.
    EXPECT_EQ(c().currentAction(), std::nullopt);
    EXPECT_EQ(lit(), std::set<A>{A::drawShapes});
}

TEST_F(LeftBarTest, InsertChoiceAddsTheShapeAtOnceInTheSelectTool) {
    bar->item(A::insertShapes)->press();
    ASSERT_NE(bar->shapePopup(), nullptr);
    const QWidget* panel = bar->shapePopup()->page()->findChild<QWidget*>(QStringLiteral("shapePopup"));
    // Lower than the draw popup by 136 - 50 = 86, the same pitch as between the two rows, so each
    // popup stands beside its own row.
    EXPECT_EQ(panel->pos(), QPoint(72, 136));
    EXPECT_LE(panel->width(), 240);
    EXPECT_LE(panel->height(), 183);
    QTest::mouseClick(shapeButton(NVShape::star), Qt::LeftButton);
    // The shape is awaited because it need not be on the board yet when the click returns.
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == 1u; }));
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_EQ(bar->shapePopup(), nullptr);
    EXPECT_EQ(lit(), std::set<A>{});
}

TEST_F(LeftBarTest, PopupsOfferTheirShapesInOrderAndRectanglesShareTheirGlyph) {
    EXPECT_EQ(BasicToolBarWidget::shapeGlyph(NVShape::rect), char16_t(59030));
    // rect and rectangle are separate values that must answer with the same glyph.
    EXPECT_EQ(BasicToolBarWidget::shapeGlyph(NVShape::rectangle), char16_t(59030));
    // The glyph codes of the remaining shapes. semicircle answers 0, unlike the others.
    const std::pair<NVShape, int> glyphs[] = {
        {NVShape::hexagon, 59029}, {NVShape::circle, 59035}, {NVShape::star, 59033},  {NVShape::heart, 59027},
        {NVShape::arch, 59037},    {NVShape::banner1, 59034}, {NVShape::banner2, 59026}, {NVShape::diamond, 59032},
        {NVShape::oval, 59036},    {NVShape::triangle, 59031}, {NVShape::line, 59028},   {NVShape::semicircle, 0},
    };
    for (const auto& [shape, glyph] : glyphs) EXPECT_EQ(int(BasicToolBarWidget::shapeGlyph(shape)), glyph);
    EXPECT_EQ(BasicToolBarWidget::drawShapes(),
              (std::vector<NVShape>{NVShape::rectangle, NVShape::circle, NVShape::hexagon, NVShape::line}));
    EXPECT_EQ(BasicToolBarWidget::insertShapes().size(), 12u);
    // First and last pin the ends of the list, while the row check further down depends on diamond
    // being fifth.
    EXPECT_EQ(BasicToolBarWidget::insertShapes().front(), NVShape::star);
    EXPECT_EQ(BasicToolBarWidget::insertShapes().back(), NVShape::semicircle);

    bar->item(A::insertShapes)->press();
    // Goes through the offered list itself, so a shape added to it without a button fails here.
    for (NVShape s : BasicToolBarWidget::insertShapes()) EXPECT_NE(shapeButton(s), nullptr);
    // Four columns: the fifth shape starts the second row under the first.
    EXPECT_EQ(shapeButton(NVShape::diamond)->x(), shapeButton(NVShape::star)->x());
    EXPECT_GT(shapeButton(NVShape::diamond)->y(), shapeButton(NVShape::star)->y());
}

TEST_F(LeftBarTest, EveryTextPressAddsAnotherTextAndTheRowStaysUnlit) {
    bar->item(A::text)->press();
    bar->item(A::text)->press();
    testutil::drainEvents();
    const LayerList layers = designLayers();
    // Pressing again while the text tool is already active must not be swallowed: two presses, two
    // layers.
    ASSERT_EQ(layers.size(), 2u);
    for (const LayerPtr& l : layers) {
        auto text = std::dynamic_pointer_cast<TextLayer>(l);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, QStringLiteral("Text"));
    }
    // Both texts start at the same point, so the second lies over the first.
    EXPECT_EQ(layers[0]->boundingBox()->topLeft(), layers[1]->boundingBox()->topLeft());
    EXPECT_TRUE(app->currentSessionType<TextToolSession>());
    EXPECT_EQ(lit(), std::set<A>{});
    // The session is still the text tool's, so it is the hover alone that lights the row now.
    c().setHoverAction(A::text, true);
    EXPECT_EQ(lit(), std::set<A>{A::text});
}

TEST_F(LeftBarTest, PenPressStartsAFreshPenSession) {
    bar->item(A::pen)->press();
    // Null if the press led to another session, and the state below is read only after that check.
    auto* pen = dynamic_cast<PenToolSession*>(&app->sessionCategory());
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->penState.toolType, DrawToolType::pen);
    EXPECT_EQ(pen->penState.toolStatus, DrawToolStatus::none);
    EXPECT_TRUE(pen->penState.segments.empty());
    EXPECT_EQ(lit(), std::set<A>{A::pen});
}

TEST_F(LeftBarTest, UploadStaysLitAfterAnSvgImportOrACancelledPicker) {
    QFile f(dir.filePath(QStringLiteral("a.svg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A picture with a single rectangle, so the import must add exactly one design layer.
    f.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect x="10" y="10" width="30" height="20"/></svg>)");
    f.close();
    pickerAnswers(f.fileName());
    upload();
    // The layer may arrive after the picker has finished, so upload() returning is not enough.
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == 1u; }));
    EXPECT_TRUE(app->currentSessionType<UploadSession>());
    EXPECT_EQ(lit(), std::set<A>{A::upload});

    // No path stands for a cancelled picker. The upload session and its lit row must survive that
    // as well.
    pickerAnswers(std::nullopt);
    upload();
    EXPECT_TRUE(app->currentSessionType<UploadSession>());
    EXPECT_EQ(lit(), std::set<A>{A::upload});
}

TEST_F(LeftBarTest, ClosingTheRasterDialogEndsTheUploadInTheSelectTool) {
    // Saved as PNG so that the upload takes the bitmap path, which goes to the conversion dialog,
    // where the SVG was imported directly.
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::black);
    const QString png = dir.filePath(QStringLiteral("b.png"));
    ASSERT_TRUE(img.save(png));
    QByteArray shown;
    // Turns null by itself once the route is destroyed, so it cannot be left pointing at a closed
    // dialog.
    QPointer<ModalRoute> dialog;
    BasicToolBarController::rasterDialogOpener() = [&](QWidget* context, const QByteArray& bytes) {
        shown = bytes;
        ModalRouteOptions o;
        // A click beside the dialog must not close it, so the pop() below is what ends the upload.
        o.barrierDismissible = false;
        dialog = ModalRoute::push(context, new QLabel(QStringLiteral("conversion")), o);
        return dialog.data();
    };
    // Counts the events that report the tool bar as changed; closing the dialog has to send
    // exactly one.
    int dirty = 0;
    // Kept in a local so that the subscription stays in force for both uploads.
    EventSubscription sub =
        eventBus().on<ToolBarItemDirtyEvent>([&](const std::shared_ptr<const ToolBarItemDirtyEvent>&) { ++dirty; });
    pickerAnswers(png);
    upload();
    ASSERT_TRUE(dialog);
    // The opener must be handed the picture's bytes, not an empty array.
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(lit(), std::set<A>{A::upload}) << "lit while the dialog is open";
    dialog->pop();
    testutil::drainEvents();
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_EQ(dirty, 1);
    EXPECT_EQ(lit(), std::set<A>{});

    // Without a registered dialog the bitmap is let go as if the dialog had closed at once.
    BasicToolBarController::rasterDialogOpener() = nullptr;
    upload();
    EXPECT_TRUE(app->isSelectSession());
    // The second upload, with the same PNG answered again, sends its own event, so the count goes
    // from 1 to 2.
    EXPECT_EQ(dirty, 2);
}

TEST_F(LeftBarTest, AiPressSwitchesToSelectAndOpensTheRegisteredDialog) {
    use<PenToolSession>();
    // With no opener set the press must still work and leave the pen for the select tool.
    BasicToolBarController::aiDialogOpener() = nullptr;
    bar->item(A::ai)->press();
    EXPECT_TRUE(app->isSelectSession()) << "without a dialog only the session switch happens";
    int opened = 0;
    BasicToolBarController::aiDialogOpener() = [&](QWidget* context) -> ModalRoute* {
        // The bar itself is passed as the context on which a dialog would be opened.
        EXPECT_EQ(context, bar);
        ++opened;
        // No route is opened; the test needs only to know that the opener was called.
        return nullptr;
    };
    bar->item(A::ai)->press();
    // Two presses were made, but only the second had an opener to call.
    EXPECT_EQ(opened, 1);
}

TEST_F(LeftBarTest, HoverLightsARowAndRowsStandAtTheirPitch) {
    c().setHoverAction(A::pen, true);
    EXPECT_EQ(lit(), std::set<A>{A::pen});
    c().setHoverAction(A::pen, false);
    // Taking the hover back must leave no trace, since no press and no session holds the row lit.
    EXPECT_EQ(lit(), std::set<A>{});
    EXPECT_EQ(bar->item(A::pen)->height(), _LeftToolItem::kHeight);
    // Neighbouring rows start 86 apart, measured from top to top.
    EXPECT_EQ(bar->item(A::insertShapes)->y() - bar->item(A::drawShapes)->y(), 66 + 20);
}
