// The text bar comes above the canvas while a text is picked and goes when none is; the canvas
// moves down or up by the bar's height, and the design stays where it is on the screen. So the
// second click of a double click lands on the text the first click picked, and the editor opens,
// in any language of the bar and at any zoom and scroll of the view; and a drag that the bar's
// coming or going interrupts stays under the pointer, and its undo puts the layer back.
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#ifdef PENWICK_QT_GUI_PRIVATE
#include <qpa/qwindowsysteminterface.h>
#endif
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "core/event/dirty_event.h"
#include "core/graphic/common/size_unit.h"
#include "core/graphic/layer/feature/nv_multiple_over_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"
#include "localization/i18n_event.h"
#include "localization/locale_manager.h"
#include "main_window_fixture.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/canvas_design/main_canvas/canvas_navigation_bar_widget.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/canvas_design/text_field/custom_text_field_widget.h"
#include "pages/device/output_config/output_config_view.h"
#include "pages/main_window/main_window_widget.h"
#include "support/test_util.h"
#include "widgets/tool_input_button/tool_input_button.h"
#include "widgets/zoom_action_button.h"

namespace designinplace {

struct InPlaceCase {
    const char* name;
    const char* language;
    int zoomNotches;    // of the wheel with Ctrl, each a little larger
    int scrollNotches;  // of the wheel, each further down
};
void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

class DesignInPlaceFixture : public MainWindowTest {
protected:
    DesignShellWidget* shell() const { return view->designPage()->findChild<DesignShellWidget*>(); }
    DesignBoardWidget* board() const { return shell()->board(); }
    CustomTextFieldWidget* editor() const { return board()->canvas()->textField(); }
    int canvasTop() const { return canvas()->mapToGlobal(QPoint(0, 0)).y(); }
    // A press and release at a point of the screen, given to the window as the window system gives
    // them. Right after a click at the same spot, the window system tells a double click.
    void clickAt(QPoint onScreen, bool rightAfterTheLast = false) {
        QWindow* handle = window->windowHandle();
        const QPoint p = handle->mapFromGlobal(onScreen);
        // The simulated clock is set forward past the double click time after each release.
        if (rightAfterTheLast) QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        else QTest::mouseMove(handle, p);
        QTest::mousePress(handle, Qt::LeftButton, {}, p);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, p);
        testutil::drainEvents();
    }
    // Notches of the wheel over the canvas: with Ctrl a zoom, else a scroll; each a little larger, or
    // further down, and the other way for a negative count.
    // `onScreen`: the wheel is turned there instead, as the window system sends it, over whatever
    // widget is there (Qt hands a wheel on to the parents only when it comes that way).
    void wheel(bool zoom, int notches, std::optional<QPoint> onScreen = {}) {
        if (notches == 0) return;
        QWindow* handle = window->windowHandle();
        if (zoom) QTest::keyPress(handle, Qt::Key_Control, Qt::ControlModifier);
        const Qt::KeyboardModifiers modifiers = zoom ? Qt::ControlModifier : Qt::NoModifier;
        const QPointF at(300, 300);
        const int turn = (zoom ? 120 : -120) * (notches < 0 ? -1 : 1);
        for (int i = 0; i < std::abs(notches); ++i) {
            if (onScreen) {
#ifdef PENWICK_QT_GUI_PRIVATE
                QWindowSystemInterface::handleWheelEvent(handle, handle->mapFromGlobal(QPointF(*onScreen)),
                                                         QPointF(*onScreen), QPoint(), QPoint(0, turn), modifiers);
                QWindowSystemInterface::flushWindowSystemEvents();
#endif
                continue;
            }
            QWheelEvent e(at, canvas()->mapToGlobal(at), QPoint(), QPoint(0, turn), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(canvas(), &e);
        }
        if (zoom) QTest::keyRelease(handle, Qt::Key_Control);
        testutil::drainEvents();
    }
    QRectF onScreen(const QRectF& inView) const { return inView.translated(QPointF(canvas()->mapToGlobal(QPoint(0, 0)))); }
    // Where the text and the board lie on the screen.
    std::pair<QRectF, QRectF> spots(const LayerPtr& text) const {
        return {onScreen(*text->boundingBox()), onScreen(*Application::currentBoard()->boardLayerBounds())};
    }
    static void expectSameSpots(const std::pair<QRectF, QRectF>& now, const std::pair<QRectF, QRectF>& before,
                                const char* when) {
        for (const auto& [n, b, what] : {std::tuple{now.first, before.first, "the text"},
                                         std::tuple{now.second, before.second, "the board"}}) {
            // Within a pixel: the design does not move under the pointer.
            EXPECT_NEAR(n.left(), b.left(), 1) << what << ' ' << when;
            EXPECT_NEAR(n.top(), b.top(), 1) << what << ' ' << when;
            EXPECT_NEAR(n.width(), b.width(), 1) << what << ' ' << when;
            EXPECT_NEAR(n.height(), b.height(), 1) << what << ' ' << when;
        }
    }
    // The view built and painted; T puts a text on the board, picked, and the bar shows.
    std::shared_ptr<TextLayer> pickedText() {
        buildView();
        for (int i = 0; i < 2; ++i) {
            canvas()->repaint();
            testutil::drainEvents();
        }
        QTest::keyClick(controller->focusNode, Qt::Key_T);
        std::shared_ptr<TextLayer> text;
        testutil::waitUntil([&] {
            text = Application::currentBoard()->selectProvider->selectedTextLayer();
            return text && board()->subToolBar();
        });
        testutil::drainEvents();
        return text;
    }
};

class DesignInPlaceTest : public DesignInPlaceFixture, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(DesignInPlaceTest, TheBarComingOrGoingLeavesTheDesignInPlaceAndADoubleClickOpensTheEditor) {
    const InPlaceCase& c = GetParam();
    testutil::EnglishAfterwards restore;
    const Locale locale = LanguageUtils::getLanguage(QString::fromLatin1(c.language));
    LocaleManager::instance().updateLocale(locale, {}, false);
    eventBus().fireNew<LocaleChangeEvent>(locale);
    const std::shared_ptr<TextLayer> text = pickedText();
    ASSERT_TRUE(text);
    const int withBar = canvasTop();
    wheel(true, c.zoomNotches);
    wheel(false, c.scrollNotches);
    SelectProvider& selector = *Application::currentBoard()->selectProvider;

    // A click on empty canvas lets the text go: the bar goes, the design stays.
    const auto picked = spots(text);
    const QPoint nothing(60, canvas()->height() - 60);
    ASSERT_FALSE(text->boundingBox()->contains(nothing));
    clickAt(canvas()->mapToGlobal(nothing));
    ASSERT_FALSE(selector.isSelected());
    ASSERT_EQ(board()->subToolBar(), nullptr);
    ASSERT_LT(canvasTop(), withBar) << "the canvas moves up by the bar's height";
    expectSameSpots(spots(text), picked, "after the text was let go");

    const auto free = spots(text);
    if (!canvas()->rect().contains(text->boundingBox()->toAlignedRect())) {
        // Out of sight the text is picked with the rest: the bar comes, the design stays.
        press(Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(board()->subToolBar());
        expectSameSpots(spots(text), free, "after all was picked");
        return;
    }
    // A double click on a letter: the first click picks the text and the bar comes, the second
    // lands on the text again.
    const QPoint letter = canvas()->mapToGlobal(text->boundingBox()->center().toPoint());
    clickAt(letter);
    ASSERT_EQ(selector.selectedTextLayer(), text);
    ASSERT_TRUE(board()->subToolBar());
    ASSERT_EQ(canvasTop(), withBar);
    expectSameSpots(spots(text), free, "after the text was picked");
    clickAt(letter, true);
    EXPECT_TRUE(testutil::waitUntil([&] { return editor()->isBoxShown() && editor()->editingLayer() == text; }))
        << "the double click opens the editor";
}

INSTANTIATE_TEST_SUITE_P(Views, DesignInPlaceTest,
                         ::testing::Values(InPlaceCase{"English", "en", 0, 0}, InPlaceCase{"German", "de", 0, 0},
                                           InPlaceCase{"Chinese", "zh", 0, 0},
                                           InPlaceCase{"EnglishZoomedAndScrolled", "en", 20, 5},
                                           InPlaceCase{"GermanScrolledToTheBottom", "de", 0, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The output page takes the current board while it is up, and the design page may lose its bar
// meanwhile: back from it, the design is where it was.
TEST_F(DesignInPlaceFixture, BackFromTheOutputPageTheDesignIsWhereItWas) {
    const std::shared_ptr<TextLayer> text = pickedText();
    ASSERT_TRUE(text);
    LayerToolBarWidget* top = shell()->topToolBar();
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit + 1));
        const auto before = spots(text);
        ASSERT_TRUE(testutil::waitUntil([&] { return top->makeButton()->isEnabled(); }));
        QTest::mouseClick(top->makeButton(), Qt::LeftButton);
        OutputConfigView* output = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (output = shell()->outputOverlay()) && output->isVisible(); }));
        testutil::drainEvents();
        QTest::mouseClick(output->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(testutil::waitUntil([&] { return !shell()->outputOverlay() || !shell()->outputOverlay()->isVisible(); }));
        testutil::drainEvents();
        ASSERT_EQ(Application::currentBoard()->selectProvider->selectedTextLayer(), text);
        ASSERT_TRUE(board()->subToolBar());
        expectSameSpots(spots(text), before, "back on the design page");
    }
}

// Each board keeps its view: a board shown again, with or without the bar, is where it was, and
// so is a new board's design when the bar comes on it.
TEST_F(DesignInPlaceFixture, EachBoardShownAgainIsWhereItWas) {
    const std::shared_ptr<TextLayer> first = pickedText();
    ASSERT_TRUE(first);
    CanvasNavigationBarWidget* tabs = board()->canvas()->navigationBar();
    const auto firstBefore = spots(first);
    QTest::mouseClick(tabs->addButton(), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return tabs->tabs().size() == 2 && !board()->subToolBar(); }));
    for (int i = 0; i < 2; ++i) {
        canvas()->repaint();
        testutil::drainEvents();
    }
    // The new board: a text added there, the bar comes.
    const QRectF secondBoard = onScreen(*Application::currentBoard()->boardLayerBounds());
    QTest::keyClick(controller->focusNode, Qt::Key_T);
    std::shared_ptr<TextLayer> second;
    ASSERT_TRUE(testutil::waitUntil([&] {
        second = Application::currentBoard()->selectProvider->selectedTextLayer();
        return second && second != first && board()->subToolBar();
    }));
    testutil::drainEvents();
    const auto secondPicked = spots(second);
    expectSameSpots(secondPicked, {secondPicked.first, secondBoard}, "once the bar came on the new board");
    QTest::mouseClick(tabs->tabs().at(0).labelButton, Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return Application::currentBoard()->selectProvider->selectedTextLayer() == first; }));
    testutil::drainEvents();
    expectSameSpots(spots(first), firstBefore, "back on the first board");
    QTest::mouseClick(tabs->tabs().at(1).labelButton, Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return Application::currentBoard()->selectProvider->selectedTextLayer() == second; }));
    testutil::drainEvents();
    expectSameSpots(spots(second), secondPicked, "back on the second board");
}

// A wheel turned sideways over the canvas or the ruler above it moves nothing: the canvas scrolls
// up and down only, so no pan is told and no layer moves; turned up or down it scrolls.
TEST_F(DesignInPlaceFixture, AWheelTurnedSidewaysOverTheCanvasOrItsRulerMovesNothing) {
    buildView();
    for (int i = 0; i < 2; ++i) {
        canvas()->repaint();
        testutil::drainEvents();
    }
    int pans = 0;
    const EventSubscription counting = eventBus().on<CanvasPanZoomDirtyEvent>([&](const auto&) { ++pans; });
    QWidget* ruler = board()->canvas()->axisX();
    struct Case {
        const char* name;
        QWidget* over;
        QPoint turn;
        bool scrolls;
    };
    for (const Case& c : {Case{"sideways over the canvas", canvas(), {120, 0}, false},
                          Case{"sideways over the ruler", ruler, {120, 0}, false},
                          Case{"down over the ruler", ruler, {0, -120}, true}}) {
        SCOPED_TRACE(c.name);
        const QRectF before = *Application::currentBoard()->boardLayerBounds();
        pans = 0;
        // Given to the board's frame, which takes what the bars and rulers leave, or to the canvas.
        QWidget* to = c.over == canvas() ? canvas() : static_cast<QWidget*>(board());
        const QPointF at = to->mapFromGlobal(c.over->mapToGlobal(QPointF(c.over->rect().center())));
        QWheelEvent e(at, to->mapToGlobal(at), QPoint(), c.turn, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(to, &e);
        testutil::drainEvents();
        EXPECT_EQ(pans > 0, c.scrolls);
        EXPECT_EQ(*Application::currentBoard()->boardLayerBounds() != before, c.scrolls);
    }
}

// A text near the board's top, picked with the view at the board's top: the bar comes over it,
// and the wheel over the canvas scrolls up until the whole text shows below the bar.
TEST_F(DesignInPlaceFixture, TheWheelBringsATextAtTheBoardsTopOutFromUnderTheBar) {
    const std::shared_ptr<TextLayer> text = pickedText();
    ASSERT_TRUE(text);
    app->boardCenter().updateSizeUnit(SizeUnit::mm);
    testutil::drainEvents();
    QLineEdit* y = shell()->topToolBar()->input(NVLayerProperty::x)->fields().at(1);
    QTest::mouseClick(y, Qt::LeftButton, {}, y->rect().center());
    QTest::keyClick(y, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(y, "2");
    QTest::keyClick(y, Qt::Key_Return);
    testutil::drainEvents();
    ASSERT_EQ(y->text(), "2.00");
    // The view at the board's top, the text let go: the bar goes.
    wheel(false, -100);
    clickAt(canvas()->mapToGlobal(QPoint(60, canvas()->height() - 60)));
    ASSERT_EQ(board()->subToolBar(), nullptr);
    const auto [free, boardFree] = spots(text);
    ASSERT_NEAR(boardFree.top(), canvasTop(), 1) << "the view at the board's top";
    ASSERT_GE(free.top(), canvasTop());

    clickAt(free.center().toPoint());
    ASSERT_EQ(Application::currentBoard()->selectProvider->selectedTextLayer(), text);
    ASSERT_TRUE(board()->subToolBar());
    ASSERT_LT(spots(text).first.top(), canvasTop()) << "the bar came over the text";
    // Turned over the canvas, and where the pointer rests after the click: over the bar.
    // Turned over the canvas, and where the pointer rests after the click: over the bar or the
    // rulers that moved down with the canvas.
    const QPoint rests = free.center().toPoint();
    ASSERT_LT(rests.y(), canvasTop());
    for (const std::optional<QPoint>& where : {std::optional<QPoint>(), std::optional<QPoint>(rests)}) {
        SCOPED_TRACE(where ? "where the pointer rests" : "over the canvas");
#ifndef PENWICK_QT_GUI_PRIVATE
        if (where) GTEST_SKIP() << "built without Qt's private GUI module: no wheel as the window system sends it";
#endif
        wheel(false, -10, where);
        const auto [shown, boardShown] = spots(text);
        EXPECT_GE(shown.top(), canvasTop() - 0.5) << "the whole text below the bar";
        EXPECT_NEAR(boardShown.top(), canvasTop(), 1) << "the board's top right below the bar";
        wheel(false, 1);
        ASSERT_LT(spots(text).first.top(), canvasTop()) << "under the bar again";
    }
}

}  // namespace designinplace

namespace designinplace {

// Drags through the window as the window system gives them, with the bar coming at the press or
// going at it: each measured on the screen, and after undo and redo from the board's corner.
class GestureInPlace : public DesignInPlaceFixture {
protected:
    QWindow* handle() const { return window->windowHandle(); }
    QPoint inWindow(QPointF onScreen) const { return handle()->mapFromGlobal(onScreen.toPoint()); }
    // The press; the window's layout runs (the bar comes or goes); `during` sees the pointer half
    // way; the rest of the way in `steps` steps, the release. Without `moveThere` the pointer rests
    // at `from` already and goes down there.
    void dragOnScreen(QPointF from, QPointF to, const std::function<void()>& during = {}, int steps = 8,
                      bool moveThere = true) {
        if (moveThere) QTest::mouseMove(handle(), inWindow(from));
        QTest::mousePress(handle(), Qt::LeftButton, {}, inWindow(from));
        testutil::drainEvents();
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(handle(), inWindow(from + (to - from) * i / steps));
            testutil::drainEvents();
            if (i == steps / 2 && during) during();
        }
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, inWindow(to));
        testutil::drainEvents();
    }
    QRectF screenBounds(const LayerPtr& l) const { return onScreen(*l->boundingBox()); }
    QPointF boardCorner() const { return onScreen(*Application::currentBoard()->boardLayerBounds()).topLeft(); }
    // The layer's bounds from the board's corner.
    QRectF fromCorner(const LayerPtr& l) const { return screenBounds(l).translated(-boardCorner()); }
    // The frame as it is drawn around the selection, on the screen.
    QRectF drawnFrame() const {
        auto frame = std::dynamic_pointer_cast<NVToolsOverlayer>(Application::currentBoard()->selectProvider->overlay);
        if (!frame || frame->children.empty()) return {};
        auto rect = std::dynamic_pointer_cast<ShapeLayer>(frame->children.front());
        return rect ? onScreen(rect->path.tightBounds()) : QRectF();
    }
    static void expectNear(const QRectF& got, const QRectF& want, const char* what) {
        // A pixel: what the pointer can tell.
        EXPECT_NEAR(got.left(), want.left(), 1) << what;
        EXPECT_NEAR(got.top(), want.top(), 1) << what;
        EXPECT_NEAR(got.right(), want.right(), 1) << what;
        EXPECT_NEAR(got.bottom(), want.bottom(), 1) << what;
    }
    void undo() { press(Qt::Key_Z, Qt::ControlModifier); }
    void redo() { press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
    // Undo, redo and undo again, each measured from the board's corner.
    void expectUndoRedo(const LayerPtr& l, const QRectF& before, const QRectF& after) {
        undo();
        expectNear(fromCorner(l), before, "undone");
        redo();
        expectNear(fromCorner(l), after, "redone");
        undo();
        expectNear(fromCorner(l), before, "undone again");
    }
    // A text (its bar shown) and a rectangle apart from it, the rectangle picked: no bar.
    std::pair<std::shared_ptr<TextLayer>, LayerPtr> textAndRectangle() {
        const std::shared_ptr<TextLayer> text = pickedText();
        if (!text) return {};
        drawRectangle();
        testutil::drainEvents();
        const LayerList picked = Application::currentBoard()->selectProvider->selected;
        if (picked.size() != 1 || picked.front() == text || board()->subToolBar()) return {};
        return {text, picked.front()};
    }
    // A drag of the layer by (80, 50) on the screen, the bar coming or going at the press: the layer
    // follows the pointer, and undo and redo put it back and again.
    void expectDraggedWithThePointer(const LayerPtr& l, bool barComes) {
        const int top = canvasTop();
        const QRectF start = screenBounds(l), startFromCorner = fromCorner(l);
        dragOnScreen(start.center(), start.center() + QPointF(80, 50));
        ASSERT_EQ(board()->subToolBar() != nullptr, barComes);
        ASSERT_EQ(canvasTop() > top, barComes) << "the canvas moved with the bar";
        expectNear(screenBounds(l), start.translated(80, 50), "after the drag");
        expectUndoRedo(l, startFromCorner, startFromCorner.translated(80, 50));
    }
    // A click on the text: it is picked and the bar comes.
    void pickByClick(const std::shared_ptr<TextLayer>& text) {
        clickAt(screenBounds(text).center().toPoint());
        ASSERT_EQ(Application::currentBoard()->selectProvider->selectedTextLayer(), text);
        ASSERT_TRUE(board()->subToolBar());
    }
};

TEST_F(GestureInPlace, ATextNotPickedDraggedAsTheBarComesStaysUnderThePointer) {
    const auto [text, rectangle] = textAndRectangle();
    ASSERT_TRUE(text && rectangle);
    expectDraggedWithThePointer(text, true);
}

TEST_F(GestureInPlace, ARectangleDraggedAsTheBarGoesStaysUnderThePointer) {
    const auto [text, rectangle] = textAndRectangle();
    ASSERT_TRUE(text && rectangle);
    pickByClick(text);
    expectDraggedWithThePointer(rectangle, false);
}

// Each handle of a text picked by a click that brought the bar: the side or corner across stays,
// and the text is not mirrored.
TEST_F(GestureInPlace, EachHandleAfterTheBarCameScalesFromTheSideAcross) {
    const auto [text, rectangle] = textAndRectangle();
    ASSERT_TRUE(text && rectangle);
    struct Handle {
        const char* name;
        QPointF at;      // where on the frame, from its top-left, in frame sizes
        QPointF travel;  // outwards
    };
    const Handle handles[] = {
        {"top-left", {0, 0}, {-30, -20}},       {"top", {0.5, 0}, {0, -30}},
        {"top-right", {1, 0}, {30, -20}},       {"bottom-left", {0, 1}, {-30, 20}},
        {"bottom", {0.5, 1}, {0, 30}},          {"bottom-right", {1, 1}, {40, 0}},
        {"left", {0, 0.5}, {-30, 0}},           {"right", {1, 0.5}, {30, 0}},
    };
    for (const Handle& h : handles) {
        SCOPED_TRACE(h.name);
        // Let the text go (the bar goes), then a click picks it and brings the bar.
        clickAt(canvas()->mapToGlobal(QPoint(40, canvas()->height() - 40)));
        ASSERT_FALSE(board()->subToolBar());
        pickByClick(text);
        const QRectF frame = drawnFrame();
        ASSERT_FALSE(frame.isEmpty());
        const QRectF start = screenBounds(text), startFromCorner = fromCorner(text);
        const QPointF across(start.left() + (1 - h.at.x()) * start.width(), start.top() + (1 - h.at.y()) * start.height());
        const QPointF grab(frame.left() + h.at.x() * frame.width(), frame.top() + h.at.y() * frame.height());
        dragOnScreen(grab, grab + h.travel);
        const QRectF now = screenBounds(text);
        const QPointF acrossNow(now.left() + (1 - h.at.x()) * now.width(), now.top() + (1 - h.at.y()) * now.height());
        EXPECT_NEAR(acrossNow.x(), across.x(), 1) << "the side across stays";
        EXPECT_NEAR(acrossNow.y(), across.y(), 1) << "the side across stays";
        EXPECT_GT(now.width() * now.height(), start.width() * start.height()) << "it grew";
        EXPECT_EQ(text->angle, 0) << "not turned";
        expectUndoRedo(text, startFromCorner, now.translated(-boardCorner()));
    }
}

// A turn from the corner's rotation zone, the bar having come at the click before: the text turns
// as far as the pointer went round its centre, and its undo turns it back in place.
TEST_F(GestureInPlace, ATurnAfterTheBarCameFollowsThePointer) {
    const auto [text, rectangle] = textAndRectangle();
    ASSERT_TRUE(text && rectangle);
    pickByClick(text);
    const QRectF frame = drawnFrame();
    const QPointF centre = screenBounds(text).center();
    const QPointF from = frame.topRight() + QPointF(12, -12), to = centre + QPointF(120, 40);
    const QRectF startFromCorner = fromCorner(text);
    dragOnScreen(from, to);
    const double swept = std::remainder(std::atan2(to.y() - centre.y(), to.x() - centre.x()) -
                                            std::atan2(from.y() - centre.y(), from.x() - centre.x()),
                                        2 * M_PI) * 180 / M_PI;
    // A degree: the pointer's pixel seen from the centre.
    EXPECT_NEAR(std::remainder(text->angle - swept, 360), 0, 1);
    const QRectF turned = fromCorner(text);
    expectUndoRedo(text, startFromCorner, turned);
}

// Turns from the corner's rotation zone in small steps of the pointer, one with a zoom of the wheel
// half way, each undone, redone and undone: the fields show the rectangle's place, size and angle
// as they were, to their last decimal.
TEST_F(GestureInPlace, TurnsUndoneGiveTheFieldsBackToTheirLastDecimal) {
    const auto [text, rectangle] = textAndRectangle();
    ASSERT_TRUE(text && rectangle);
    // Millimetres, the finest of the units' last decimals.
    app->boardCenter().updateSizeUnit(SizeUnit::mm);
    LayerToolBarController& fields = *shell()->topToolBar()->controller();
    const auto shown = [&] {
        return std::vector<double>{fields.xController.text().toDouble(), fields.yController.text().toDouble(),
                                   fields.widthController.text().toDouble(),
                                   fields.heightController.text().toDouble(), fields.angleController.text().toDouble()};
    };
    const auto expectShown = [&](const std::vector<double>& want, const std::string& when) {
        const std::vector<double> got = shown();
        const char* names[] = {"X", "Y", "W", "H", "Rotate"};
        // The last decimal a field shows.
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.01) << names[i] << ' ' << when;
    };
    const auto pick = [&] { clickAt(screenBounds(rectangle).center().toPoint()); };
    pick();
    const std::vector<double> before = shown();
    ASSERT_GT(before[2], 0);
    for (int round = 1; round <= 3; ++round) {
        const std::string nth = " (round " + std::to_string(round) + ")";
        const QRectF frame = drawnFrame();
        const QPointF from = frame.topRight() + QPointF(12, -12), to = frame.center() + QPointF(120, 40);
        dragOnScreen(from, to, round == 2 ? std::function<void()>([&] { wheel(true, 1); }) : nullptr, 60);
        const std::vector<double> turned = shown();
        ASSERT_GT(std::abs(turned[4] - before[4]), 10) << "turned" << nth;
        undo();
        pick();
        expectShown(before, "undone" + nth);
        redo();
        pick();
        expectShown(turned, "redone" + nth);
        undo();
        pick();
        expectShown(before, "undone again" + nth);
    }
}

// A press on empty canvas lets the picked text go: the bar goes, and the marquee runs from the
// press to the pointer on the screen.
TEST_F(GestureInPlace, AMarqueeFromAPressThatLetsATextGo) {
    const auto [text, rectangle] = textAndRectangle();
    ASSERT_TRUE(text && rectangle);
    pickByClick(text);
    const QRectF r = screenBounds(rectangle);
    const QPointF from = r.topLeft() - QPointF(15, 15), to = r.bottomRight() + QPointF(15, 15);
    QRectF marquee;
    dragOnScreen(from, to, [&] {
        if (const auto band = Application::currentBoard()->selectProvider->marquee)
            marquee = onScreen(band->marqueePath.tightBounds());
    });
    ASSERT_FALSE(board()->subToolBar());
    expectNear(marquee, QRectF(from, (from + to) / 2), "the marquee half way");
    const LayerList picked = Application::currentBoard()->selectProvider->selected;
    EXPECT_EQ(picked, LayerList{rectangle});
}

// The rectangle tool with a zoom of the wheel half way: the rectangle runs from where the press
// was on the design, as the view now shows it, to the pointer.
TEST_F(GestureInPlace, ARectangleDrawnWithAZoomHalfWay) {
    const auto [text, rectangle] = textAndRectangle();
    ASSERT_TRUE(text && rectangle);
    const std::size_t before = designLayerCount();
    QTest::keyClick(controller->focusNode, Qt::Key_R);
    testutil::drainEvents();
    const QPointF from = canvas()->mapToGlobal(QPoint(120, canvas()->height() - 260)), to = from + QPointF(150, 90);
    QPointF pressed;
    dragOnScreen(from, to, [&] {
        const QRectF was = onScreen(*Application::currentBoard()->boardLayerBounds());
        wheel(true, 1);
        const QRectF is = onScreen(*Application::currentBoard()->boardLayerBounds());
        pressed = is.topLeft() + (from - was.topLeft()) * (is.width() / was.width());
    });
    ASSERT_EQ(designLayerCount(), before + 1);
    const LayerPtr drawn = Application::currentBoard()->selectProvider->selected.at(0);
    ASSERT_NE(pressed, from) << "the zoom moved the design";
    expectNear(screenBounds(drawn), QRectF(pressed, to).normalized(), "the rectangle drawn");
}


// What lies under a pointer at rest changes with no move of it: the hover is taken again there, the
// cursor follows, and the press that comes next acts on what is under it now.
class StaleTargetTest : public GestureInPlace {
protected:
    void hoverOnScreen(QPointF at) {
        QTest::mouseMove(handle(), inWindow(at));
        testutil::drainEvents();
    }
    // The cursor the canvas shows now: its own, or the arrow of what lies beneath.
    Qt::CursorShape cursorShown() const { return canvas()->testAttribute(Qt::WA_SetCursor) ? canvas()->cursor().shape() : Qt::ArrowCursor; }
    // Where the canvas shows pixels of the marquee's colour, on the screen.
    QRectF accentPainted() const {
        const QImage image = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRect found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (std::abs(p.red() - 91) + std::abs(p.green() - 208) + std::abs(p.blue() - 216) < 60)
                    found |= QRect(x, y, 1, 1);
            }
        return onScreen(QRectF(found));
    }
    void expectNoHandle(const char* when) {
        EXPECT_EQ(app->hoverMode, MouseHoverMode::none) << when;
        EXPECT_EQ(cursorShown(), Qt::ArrowCursor) << when;
    }
    // The rectangle picked by a click on its middle.
    void pickRectangle(const LayerPtr& rectangle) {
        clickAt(screenBounds(rectangle).center().toPoint());
        ASSERT_EQ(Application::currentBoard()->selectProvider->selected, LayerList{rectangle});
    }
};

// The undo or the redo of a handle drag or a turn of the rectangle lets it go: with the pointer
// still where the drag ended, no handle or turn is left, and a press-drag on the text, not picked,
// moves it as far as the pointer went.
TEST_F(StaleTargetTest, AfterTheUndoOrRedoOfAHandleDragOrATurnAPressDragOnALayerMovesIt) {
    const auto [text, rectangle] = textAndRectangle();
    ASSERT_TRUE(text && rectangle);
    struct Case {
        const char* name;
        bool turn;
        bool redo;
    };
    for (const Case& c : {Case{"a handle drag undone", false, false}, Case{"a handle drag redone", false, true},
                          Case{"a turn undone", true, false}, Case{"a turn redone", true, true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(pickRectangle(rectangle));
        const QRectF frame = drawnFrame();
        const QPointF from = c.turn ? frame.topRight() + QPointF(12, -12) : frame.bottomRight();
        hoverOnScreen(from);
        ASSERT_EQ(app->hoverMode, c.turn ? MouseHoverMode::rotateTopRight : MouseHoverMode::scaleBottomRight);
        dragOnScreen(from, from + (c.turn ? QPointF(40, 60) : QPointF(30, 20)));
        if (!c.turn) {
            ASSERT_EQ(app->hoverMode, MouseHoverMode::scaleBottomRight) << "the pointer rests on the handle";
        }
        undo();
        if (c.redo) redo();
        ASSERT_FALSE(Application::currentBoard()->selectProvider->isSelected());
        expectNoHandle("with the rectangle let go");

        const QRectF start = screenBounds(text);
        dragOnScreen(start.center(), start.center() + QPointF(80, 50));
        expectNear(screenBounds(text), start.translated(80, 50), "the text moved with the pointer");
        EXPECT_EQ(text->angle, 0);
    }
}

// A click picks the text and the bar comes above the canvas, which moves down under the still
// pointer: the hover is taken where the pointer is on the design, which did not move on the screen.
TEST_F(StaleTargetTest, AClickThatBringsTheBarTakesTheHoverWhereThePointerRests) {
    const auto [text, rectangle] = textAndRectangle();
    ASSERT_TRUE(text && rectangle);
    struct Case {
        const char* name;
        double x;  // across the text, in its widths
        MouseHoverMode mode;
    };
    for (const Case& c : {Case{"the middle", 0.5, MouseHoverMode::none},
                          Case{"the right end, on the right handle", 1, MouseHoverMode::scaleCenterRight}}) {
        SCOPED_TRACE(c.name);
        clickAt(canvas()->mapToGlobal(QPoint(40, canvas()->height() - 40)));
        ASSERT_FALSE(board()->subToolBar());
        const int top = canvasTop();
        const QRectF b = screenBounds(text);
        clickAt(QPointF(b.left() + c.x * b.width() - (c.x == 1 ? 4 : 0), b.center().y()).toPoint());
        ASSERT_GT(canvasTop(), top) << "the bar came";
        EXPECT_EQ(app->hoverMode, c.mode);
        EXPECT_EQ(cursorShown() == Qt::ArrowCursor, c.mode == MouseHoverMode::none);
    }
}

// A scroll or a zoom of the wheel, or nudges of the arrow keys, with the pointer still on a handle
// or in a rotation zone take the frame away from under it: the press there, and a drag, neither
// scale nor turn the rectangle.
TEST_F(StaleTargetTest, WhatMovesFromUnderAStillPointerOnAHandleOrARotationZoneLeavesNoHandle) {
    const auto [text, rectangle] = textAndRectangle();
    ASSERT_TRUE(text && rectangle);
    struct Case {
        const char* name;
        bool rotationZone;
        bool zoom;
        int notches;
        int nudges = 0;  // of Shift+Up
    };
    for (const Case& c : {Case{"a handle, a scroll", false, false, 25}, Case{"a handle, a zoom", false, true, 20},
                          Case{"a rotation zone, a scroll", true, false, 25},
                          Case{"a rotation zone, a zoom", true, true, 20},
                          Case{"a handle, nudges", false, false, 0, 8}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(pickRectangle(rectangle));
        const QRectF frame = drawnFrame();
        const QPointF at = c.rotationZone ? frame.topRight() + QPointF(12, -12) : frame.bottomRight();
        hoverOnScreen(at);
        ASSERT_EQ(app->hoverMode, c.rotationZone ? MouseHoverMode::rotateTopRight : MouseHoverMode::scaleBottomRight);
        ASSERT_NE(cursorShown(), Qt::ArrowCursor);
        wheel(c.zoom, c.notches);
        for (int i = 0; i < c.nudges; ++i) press(Qt::Key_Up, Qt::ShiftModifier);
        ASSERT_GT(QLineF(drawnFrame().topLeft(), frame.topLeft()).length(), 40) << "the frame left the pointer";
        expectNoHandle("after the change");

        const QRectF before = screenBounds(rectangle);
        dragOnScreen(at, at + QPointF(49, 49), {}, 8, false);
        const QRectF after = screenBounds(rectangle);
        EXPECT_NEAR(after.width(), before.width(), 1) << "not scaled";
        EXPECT_NEAR(after.height(), before.height(), 1) << "not scaled";
        EXPECT_EQ(rectangle->angle, 0) << "not turned";
        // Back to the view of the start, for the next row.
        wheel(c.zoom, -c.notches);
    }
}

// A scroll or a zoom of the wheel between the marquee's last move and its release: the release
// selects by the band from where the press is on the design now to the pointer.
TEST_F(StaleTargetTest, AMarqueeReleasedAfterAViewChangeSelectsFromThePressToThePointer) {
    const auto [text, rectangle] = textAndRectangle();
    ASSERT_TRUE(text && rectangle);
    struct Case {
        const char* name;
        bool zoom;
        int notches;  // enough to take the rectangle out of the band drawn before
    };
    for (const Case& c : {Case{"a scroll", false, 25}, Case{"a zoom", true, -35}}) {
        SCOPED_TRACE(c.name);
        clickAt(canvas()->mapToGlobal(QPoint(40, canvas()->height() - 40)));
        ASSERT_FALSE(Application::currentBoard()->selectProvider->isSelected());
        const QRectF r = screenBounds(rectangle);
        const QPointF from = r.topLeft() - QPointF(15, 15), to = r.bottomRight() + QPointF(15, 15);
        hoverOnScreen(from);
        QTest::mousePress(handle(), Qt::LeftButton, {}, inWindow(from));
        for (int i = 1; i <= 4; ++i) hoverOnScreen(from + (to - from) * i / 4);
        const QRectF drawn = onScreen(Application::currentBoard()->selectProvider->marquee->marqueePath.tightBounds());
        wheel(c.zoom, c.notches);
        const QRectF moved = screenBounds(rectangle);
        const QPointF pressNow = moved.topLeft() + (from - r.topLeft()) * (moved.width() / r.width());
        ASSERT_FALSE(drawn.intersects(moved)) << "the band drawn before misses the rectangle now";
        ASSERT_FALSE(QRectF(pressNow, to).normalized().intersects(screenBounds(text)));
        // The band shown is the one the release selects by.
        const QRectF band = QRectF(pressNow, to).normalized();
        expectNear(onScreen(Application::currentBoard()->selectProvider->marquee->marqueePath.tightBounds()), band,
                   "the band the marquee holds");
        expectNear(accentPainted(), band, "the band painted");
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, inWindow(to));
        testutil::drainEvents();
        EXPECT_EQ(Application::currentBoard()->selectProvider->selected, LayerList{rectangle});
        wheel(c.zoom, -c.notches);
    }
}

// The middle handles of a text once resized, whose frame the least size keeps larger than its
// letters, in several scripts: the letters' edge on the handle's side goes as far as the pointer,
// the edge across stays.
TEST_F(StaleTargetTest, EachMiddleHandleOfAResizedTextMovesItsEdgeWithThePointer) {
    const auto [text, rectangle] = textAndRectangle();
    ASSERT_TRUE(text && rectangle);
    for (const char* letters : {"Text", "שלום", "مرحبا", "你好"}) {
        SCOPED_TRACE(letters);
        ASSERT_TRUE(LayerTextOperation::editTexts({text}, [&](TextLayer& t) { return t.setText(QString::fromUtf8(letters)); }));
        clickAt(canvas()->mapToGlobal(QPoint(40, canvas()->height() - 40)));
        pickByClick(text);
        const QRectF picked = drawnFrame();
        dragOnScreen(picked.bottomRight(), picked.bottomRight() - QPointF(10, 0));
        ASSERT_GT(drawnFrame().height(), screenBounds(text).height() + 2) << "the frame is larger than the letters";
        struct Handle {
            const char* name;
            QPointF at;      // where on the frame, from its top-left, in frame sizes
            QPointF travel;  // outwards
        };
        for (const Handle& h : {Handle{"top", {0.5, 0}, {0, -30}}, Handle{"bottom", {0.5, 1}, {0, 30}},
                                Handle{"left", {0, 0.5}, {-30, 0}}, Handle{"right", {1, 0.5}, {30, 0}}}) {
            SCOPED_TRACE(h.name);
            const QRectF frame = drawnFrame(), start = screenBounds(text);
            const QPointF grab(frame.left() + h.at.x() * frame.width(), frame.top() + h.at.y() * frame.height());
            dragOnScreen(grab, grab + h.travel);
            const QRectF now = screenBounds(text);
            // Within two pixels: the handle stands a pixel out of the letters, the pointer tells one.
            if (h.travel.y() != 0) {
                const bool top = h.travel.y() < 0;
                EXPECT_NEAR(top ? now.top() : now.bottom(), (top ? start.top() : start.bottom()) + h.travel.y(), 2);
                EXPECT_NEAR(top ? now.bottom() : now.top(), top ? start.bottom() : start.top(), 1) << "the edge across";
            } else {
                const bool left = h.travel.x() < 0;
                EXPECT_NEAR(left ? now.left() : now.right(), (left ? start.left() : start.right()) + h.travel.x(), 2);
                EXPECT_NEAR(left ? now.right() : now.left(), left ? start.right() : start.left(), 1) << "the edge across";
            }
            undo();
            pickByClick(text);
        }
        undo();
    }
}

// The rectangle tool chosen with a text picked: the text is let go, and its frame and size bubble
// go with it.
TEST_F(StaleTargetTest, TheRectangleToolChosenWithATextPickedLeavesNoFrame) {
    const std::shared_ptr<TextLayer> text = pickedText();
    ASSERT_TRUE(text);
    ASSERT_TRUE(drawnFrame().isValid());
    // The frame, its handles and the bubble above it, on the screen.
    const QRect around = drawnFrame().toAlignedRect().adjusted(-30, -60, 30, 30);
    // Pixels of the frame's colour there.
    const auto frameDrawn = [&] {
        const QRect inView = around.translated(-canvas()->mapToGlobal(QPoint())) & canvas()->rect();
        const QImage image = canvas()->grab(inView).toImage().convertToFormat(QImage::Format_RGB32);
        int accent = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                accent += std::abs(p.red() - 91) + std::abs(p.green() - 208) + std::abs(p.blue() - 216) < 30;
            }
        return accent;
    };
    ASSERT_GT(frameDrawn(), 20) << "the frame is drawn while the text is picked";
    QTest::keyClick(controller->focusNode, Qt::Key_R);
    testutil::drainEvents();
    ASSERT_TRUE(app->currentSessionType<DrawShapeSession>());
    EXPECT_FALSE(Application::currentBoard()->selectProvider->isSelected());
    const LayerList& layers = Application::currentBoard()->layerProvider->layers;
    EXPECT_TRUE(std::none_of(layers.begin(), layers.end(), [](const LayerPtr& l) { return isExactly<NVToolsOverlayer>(l); }));
    canvas()->repaint();
    EXPECT_EQ(frameDrawn(), 0) << "no frame drawn";
}

}  // namespace designinplace

namespace designinplace {

// A file of one text, imported at the board's top-left, where the text lands in a folder; the
// view zoomed out; a double click on the text picks nothing, a click then picks the text and the
// bar comes. The fields tell where the text is drawn, as the rulers count, before and after the
// wheel turns and the bar goes; its folder, of the same box, tells the same; and the text shows
// again once its editor closes.
struct FolderTextCase {
    const char* name;
    const char* language;
    SizeUnit unit;
    int minusClicks;   // of the zoom control
    int wheelNotches;  // of the wheel with Ctrl, each a step smaller
    double zoom;       // the zoom they give
    const char* threeInches;
};
void PrintTo(const FolderTextCase& c, std::ostream* os) { *os << c.name; }

class TextInAFolderTest : public GestureInPlace, public ::testing::WithParamInterface<FolderTextCase> {
protected:
    // Where the canvas draws the design's black, on the screen; empty where it draws none.
    QRectF inkDrawn() const {
        const QImage image = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qRed(line[x]) > 90 || qGreen(line[x]) > 90 || qBlue(line[x]) > 90) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        if (right < 0) return {};
        return onScreen(QRectF(QPointF(left, top), QPointF(right + 1, bottom + 1)));
    }
    // The layer's bounds as far as the canvas shows them, on the screen.
    QRectF shownPart(const LayerPtr& l) const {
        return screenBounds(l) & onScreen(QRectF(QPointF(0, 0), QSizeF(canvas()->size())));
    }
    static std::string rectText(const QRectF& r) {
        return QStringLiteral("(%1, %2)-(%3, %4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom()).toStdString();
    }
    // All the design's black lies within the text's bounds and fills most of them. (Most: the
    // frame's handles cover its corners and sides while it is picked.)
    void expectDrawnWhereItIs(const LayerPtr& text, const std::string& when) {
        const QRectF shown = shownPart(text), ink = inkDrawn();
        if (shown.isEmpty()) {
            EXPECT_TRUE(ink.isEmpty()) << "nothing drawn where the text is not, " << when;
            return;
        }
        ASSERT_FALSE(ink.isEmpty()) << "the text is drawn, " << when;
        // Two pixels: the letters' antialiasing.
        EXPECT_TRUE(shown.adjusted(-2, -2, 2, 2).contains(ink))
            << "drawn at " << rectText(ink) << ", its bounds say " << rectText(shown) << ", " << when;
        EXPECT_GT(ink.width(), shown.width() / 2) << when;
        EXPECT_GT(ink.height(), shown.height() / 2) << when;
    }
    QLineEdit* positionField(int i) const { return shell()->topToolBar()->input(NVLayerProperty::x)->fields().at(i); }
    double unitSpan() const {
        return Application::currentBoard()->boardLayerBounds()->width() / SizeUnitExt::value(GetParam().unit);
    }
    // The picked layer's X and Y say where it stands from the board's corner, where the rulers
    // count from.
    void expectFieldsSayWhere(const LayerPtr& l, const std::string& when) {
        const PaintingBoard& b = *Application::currentBoard();
        const QPointF rulers = b.gestureProvider->gestureData->rulerOrigin;
        EXPECT_NEAR(rulers.x(), b.boardLayerBounds()->left(), 1e-6) << when;
        EXPECT_NEAR(rulers.y(), b.boardLayerBounds()->top(), 1e-6) << when;
        const QRectF at = fromCorner(l);
        // Half the fields' last decimal.
        EXPECT_NEAR(positionField(0)->text().toDouble(), at.left() / unitSpan(), 0.0051) << "X " << when;
        EXPECT_NEAR(positionField(1)->text().toDouble(), at.top() / unitSpan(), 0.0051) << "Y " << when;
    }
};

TEST_P(TextInAFolderTest, ItsFieldsSayWhereItIsDrawnAndItShowsAgainAfterTheEditor) {
    const FolderTextCase& c = GetParam();
    testutil::EnglishAfterwards restore;
    const Locale locale = LanguageUtils::getLanguage(QString::fromLatin1(c.language));
    LocaleManager::instance().updateLocale(locale, {}, false);
    eventBus().fireNew<LocaleChangeEvent>(locale);
    buildView();
    for (int i = 0; i < 2; ++i) {
        canvas()->repaint();
        testutil::drainEvents();
    }
    // Added as the page adds a design it finds in the cache, or a file imported.
    QFuture<void> imported = Application::currentBoard()->layerProvider->addLayerFromSvgString(QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="100">)"
        R"(<text x="0" y="40" font-size="40">Hello</text></svg>)"));
    ASSERT_TRUE(testutil::finish(imported));
    testutil::drainEvents();
    canvas()->repaint();
    testutil::drainEvents();
    app->boardCenter().updateSizeUnit(c.unit);
    ZoomActionButton* zoom = shell()->zoomButton();
    for (int i = 0; i < c.minusClicks; ++i) {
        QTest::mouseClick(zoom, Qt::LeftButton, {}, zoom->minusRect().center());
        testutil::drainEvents();
    }
    wheel(true, -c.wheelNotches);
    ASSERT_NEAR(Application::currentBoard()->getScale(), c.zoom, 0.005);

    const LayerList& layers = Application::currentBoard()->layerProvider->layers;
    const auto found = std::find_if(layers.begin(), layers.end(), [](const LayerPtr& l) { return !isFeature(l); });
    const auto folder = std::dynamic_pointer_cast<FolderLayer>(*found);
    ASSERT_TRUE(folder && folder->children.size() == 1);
    const auto text = std::dynamic_pointer_cast<TextLayer>(folder->children.front());
    ASSERT_TRUE(text);
    ASSERT_LT(fromCorner(text).top(), 10) << "at the board's top";
    SelectProvider& selector = *Application::currentBoard()->selectProvider;

    const QPoint letter = screenBounds(text).center().toPoint();
    expectDrawnWhereItIs(text, "as imported");
    clickAt(letter);
    clickAt(letter, true);
    ASSERT_FALSE(selector.isSelected()) << "the double click picks nothing";
    expectDrawnWhereItIs(text, "after the double click");
    clickAt(letter);
    ASSERT_EQ(selector.selectedTextLayer(), text);
    ASSERT_TRUE(board()->subToolBar());
    expectFieldsSayWhere(text, "once the bar came");
    expectDrawnWhereItIs(text, "once the bar came");
    wheel(false, -10);
    expectFieldsSayWhere(text, "after the wheel brought it out from under the bar");
    expectDrawnWhereItIs(text, "after the wheel brought it out from under the bar");
    const QString x = positionField(0)->text(), y = positionField(1)->text();

    // Let go, the bar goes; the folder picked says the same.
    clickAt(canvas()->mapToGlobal(QPoint(60, canvas()->height() - 60)));
    ASSERT_FALSE(selector.isSelected());
    ASSERT_FALSE(board()->subToolBar());
    expectDrawnWhereItIs(text, "once the bar went");
    clickAt(screenBounds(text).center().toPoint());
    ASSERT_EQ(selector.selected, LayerList{folder});
    expectFieldsSayWhere(folder, "the folder picked");
    EXPECT_EQ(positionField(0)->text(), x);
    EXPECT_EQ(positionField(1)->text(), y);
    expectDrawnWhereItIs(text, "the folder picked");

    // The folder moved down; the text picked as before, its editor opened and closed by a click
    // beside it; the folder's move undone.
    QLineEdit* yField = positionField(1);
    QTest::mouseClick(yField, Qt::LeftButton, {}, yField->rect().center());
    QTest::keyClick(yField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(yField, c.threeInches);
    QTest::keyClick(yField, Qt::Key_Return);
    testutil::drainEvents();
    expectFieldsSayWhere(folder, "the folder moved");
    const QPoint on = screenBounds(text).center().toPoint();
    clickAt(on);
    clickAt(on, true);
    clickAt(on);
    ASSERT_EQ(selector.selectedTextLayer(), text);
    expectFieldsSayWhere(text, "the text picked again");
    expectDrawnWhereItIs(text, "the text picked again");
    const QRectF drawn = screenBounds(text);
    clickAt(on);
    clickAt(on, true);
    ASSERT_TRUE(testutil::waitUntil([&] { return editor()->isBoxShown() && editor()->editingLayer() == text; }));
    expectNear(onScreen(editor()->editorRect()), drawn, "the editor stands where the text was drawn");
    clickAt(canvas()->mapToGlobal(QPoint(60, canvas()->height() - 60)));
    ASSERT_TRUE(testutil::waitUntil([&] { return !editor()->isBoxShown(); }));
    canvas()->repaint();
    testutil::drainEvents();
    EXPECT_TRUE(text->isVisible());
    expectDrawnWhereItIs(text, "the editor closed");
    undo();
    canvas()->repaint();
    testutil::drainEvents();
    expectDrawnWhereItIs(text, "the folder's move undone");
}

INSTANTIATE_TEST_SUITE_P(
    Views, TextInAFolderTest,
    ::testing::Values(FolderTextCase{"MillimetresOneStepOut", "en", SizeUnit::mm, 1, 0, 0.5, "76.2"},
                      FolderTextCase{"InchesAt67", "en", SizeUnit::inch, 0, 8, 0.67, "3"},
                      FolderTextCase{"GermanInchesAt67", "de", SizeUnit::inch, 0, 8, 0.67, "3"},
                      FolderTextCase{"ChineseMillimetresAt49", "zh", SizeUnit::mm, 1, 1, 0.49, "76.2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace designinplace
