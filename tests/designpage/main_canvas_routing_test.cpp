// The canvas hands Qt's pointer input to the current session's tool handler: the right-click menu
// where it belongs, built for the selection the press left, the text sub bar's commits only with a
// text selected, the press position kept for a paste, the keys given back to the main window.
#include "main_canvas_fixture.h"

#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include "core/application/user_interface_session.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "pages/canvas_design/widgets/mouse_click_menu/mouse_click_menu_widget.h"
#include "pages/main_window/main_window_controller.h"
#include "widgets/context_menu/context_menu_overlay.h"

using canvasfx::Log;

namespace {

// Feeds mouse, wheel and hand-built pointer events to the canvas and checks where they end up: the
// tool handler, the context menu, the text sub bar, the selection, the cursor or the focus. Most
// tests first call recordHandlers, which replaces the handler lookup with recorders sharing one
// log, so the order of calls across objects can be compared. Tests that need real effects on the
// board keep the application's own handlers. The two tables run as parameterised tests whose row
// names become test names.
struct RoutingRow {
    const char* name;
    bool penSession;
    // Buttons held before the press of `button` (the press then carries both).
    Qt::MouseButton held;
    Qt::MouseButton button;
    bool menu;
    // The complete log expected from the second press, as recorder name and call. A button added
    // to one already held arrives as a move, not as a second down.
    const char* handlerCall;
};

std::vector<RoutingRow> routingRows() {
    return {
        {"PenSessionSecondaryPressShowsNoMenu", true, Qt::NoButton, Qt::RightButton, false, "pen:down"},
        {"SelectSessionSecondaryPressShowsMenu", false, Qt::NoButton, Qt::RightButton, true, "select:down"},
        {"PrimaryPressShowsNoMenu", false, Qt::NoButton, Qt::LeftButton, false, "select:down"},
        // The second button joins a pointer already down: its buttons become 3, no menu.
        {"BothButtonsShowNoMenu", false, Qt::LeftButton, Qt::RightButton, false, "select:move"},
    };
}

class RoutingTable : public MainCanvasTest, public ::testing::WithParamInterface<RoutingRow> {};

}  // namespace

TEST_P(RoutingTable, MenuAndHandler) {
    const RoutingRow row = GetParam();
    recordHandlers();
    // The session is chosen before any press because the recorder lookup depends on it.
    if (row.penSession) use<PenToolSession>();
    const QPoint at(420, 260);
    if (row.held != Qt::NoButton) QTest::mousePress(surface(), row.held, {}, at - QPoint(5, 5));
    // Drops what the held button's press recorded, so the log holds the tested press alone.
    log.clear();
    QTest::mousePress(surface(), row.button, {}, at);

    ContextMenuOverlayState* overlay = canvas->contextMenu();
    EXPECT_EQ(overlay->currentMenu() != nullptr, row.menu);
    if (row.menu) { EXPECT_EQ(overlay->pointerPosition(), QPointF(at)); }
    ASSERT_EQ(log, Log{row.handlerCall});
    canvasfx::RecordingHandler& h = row.penSession ? penTool : selectTool;
    EXPECT_EQ(h.events.back().localPosition, QPointF(at));
    // buttons is a mask of everything held, not just the button that changed: left held plus right
    // pressed must give both bits.
    const int expectedButtons = (row.held == Qt::LeftButton ? PointerEvent::kPrimaryButton : 0) |
                                (row.button == Qt::RightButton ? PointerEvent::kSecondaryButton
                                                               : PointerEvent::kPrimaryButton);
    EXPECT_EQ(h.events.back().buttons, expectedButtons);
    QTest::mouseRelease(surface(), row.button, {}, at);
    if (row.held != Qt::NoButton) QTest::mouseRelease(surface(), row.held, {}, at);
}

// The row name is used unchanged as the test's suffix, so names must be unique and free of spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(Canvas, RoutingTable, ::testing::ValuesIn(routingRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainCanvasTest, APressIsKeptAsThePastePositionBeforeTheHandlerRuns) {
    // Stays empty if the handler never runs, which a default point could not tell apart from a
    // press at the origin.
    std::optional<QPointF> seen;
    struct Probe : canvasfx::RecordingHandler {
        using RecordingHandler::RecordingHandler;
        std::optional<QPointF>* seen = nullptr;
        // Reads the board's stored position before anything else, so it sees what the canvas had
        // written by the time it called the handler.
        void onPointerDown(const PointerEvent& e) override {
            *seen = Application::currentBoard()->gestureProvider->mousePos;
            RecordingHandler::onPointerDown(e);
        }
    } probe("probe", &log);
    probe.seen = &seen;
    controller()->layerHandler = [&probe]() -> LayerHandler* { return &probe; };
    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(333, 222));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(*seen, QPointF(333, 222));
    EXPECT_EQ(log, (Log{"probe:down", "probe:up"}));
}

TEST_F(MainCanvasTest, TextSubBarCommitsOnlyWithATextSelected) {
    recordHandlers();
    canvasfx::RecordingSubToolBar sub(&log);
    // The registry is given the address of a local object, so it is taken out again at the end of
    // the test, before sub goes out of scope.
    ControllerRegistry::instance().put<LayerSubToolBarController>(&sub);

    QTest::mousePress(surface(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(log, Log{"select:down"}) << "no text selected: the text bar is not touched";
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, QPoint(100, 100));

    auto text = canvasfx::textLayer(300, 300);
    put({text});
    select({text});
    log.clear();
    QTest::mousePress(surface(), Qt::LeftButton, {}, QPoint(100, 100));
    // The three commits come before the handler's down, so pending text values are dealt with
    // before the press can alter the selection.
    EXPECT_EQ(log, (Log{"text:size", "text:space", "text:lineSpace", "select:down"}));
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, QPoint(100, 100));

    log.clear();
    auto shape = fx::square(500, 300, 40);
    put({shape});
    select({shape});
    QTest::mousePress(surface(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(log, Log{"select:down"}) << "a shape selected: the text bar is not touched";
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, QPoint(100, 100));
    ControllerRegistry::instance().remove<LayerSubToolBarController>();
}

TEST_F(MainCanvasTest, MovesHoversAndReleasesReachTheHandlerOfTheSessionAtThatMoment) {
    recordHandlers();
    QTest::mouseMove(surface(), QPoint(50, 60));
    QTest::mousePress(surface(), Qt::LeftButton, {}, QPoint(50, 60));
    // The session changes while the button is down. The handler is looked up for each event, so
    // the pen gets the move and the release of a press that went to the select tool.
    use<PenToolSession>();
    QTest::mouseMove(surface(), QPoint(70, 90));
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, QPoint(70, 90));
    use<SelectToolSession>();
    QTest::mouseMove(surface(), QPoint(75, 95));
    // Guards the iterator arithmetic below, which needs at least four entries.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log.front(), "select:hover");
    // Only the last four entries are compared in order, which leaves room for more than one hover
    // before the press.
    const Log tail(log.end() - 4, log.end());
    EXPECT_EQ(tail, (Log{"select:down", "pen:move", "pen:up", "select:hover"}));
    // From (50, 60) to (70, 90) is (20, 30). The pen never saw the press, so the previous position
    // must be kept outside the handler.
    EXPECT_EQ(penTool.events.front().delta, QPointF(20, 30));
}

TEST_F(MainCanvasTest, DoubleClickAsksForPathSelectionWithSomethingSelected) {
    recordHandlers();
    auto shape = fx::square(400, 300, 60);
    put({shape});
    select({shape});
    // The point is the centre of the selected square, which covers 400 to 460 by 300 to 360.
    testutil::doubleClick(surface(), QPoint(430, 330));
    EXPECT_EQ(board->selectProvider->target, SelectorTarget::path);
}

TEST_F(MainCanvasTest, HoverCursorFollowsTheApplicationAndIsUnsetWithoutOne) {
    recordHandlers();
    use<CanvasDragSession>();
    QTest::mouseMove(surface(), QPoint(200, 200));
    EXPECT_TRUE(surface()->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(surface()->cursor().shape(), Qt::OpenHandCursor);
    use<SelectToolSession>();
    app->hoverMode = MouseHoverMode::none;
    QTest::mouseMove(surface(), QPoint(210, 200));
    // With no hover mode the canvas must drop its cursor altogether, so the attribute is tested
    // rather than a particular shape.
    EXPECT_FALSE(surface()->testAttribute(Qt::WA_SetCursor));
}

// The pointer rests where it was last seen on the canvas until it leaves it: from then on a handle
// a scroll brings under that spot gives the canvas no handle's mode nor cursor.
TEST_F(MainCanvasTest, APointerThatLeftTheCanvasRestsNowhereOnIt) {
    const QPoint rest(200, 200);
    // The pass without a leave event is the control: it proves that the scroll really brings the
    // handle under the pointer, without which the other pass would succeed for nothing.
    for (bool left : {false, true}) {
        SCOPED_TRACE(left ? "left the canvas" : "still on it");
        auto shape = fx::square(400, 300, 60);
        put({shape});
        select({shape});
        QTest::mouseMove(surface(), rest);
        // The square is still far from the resting point, so any mode found later comes from the
        // scroll.
        ASSERT_EQ(app->hoverMode, MouseHoverMode::none);
        if (left) {
            // The leave event is sent straight to the surface, with no further mouse move that
            // would set a new position.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(surface(), &leave);
        }
        // The square's top-left handle comes under the spot.
        LayerTransformOperation().translateCanvas(QPointF(rest) - QPointF(400, 300));
        // The board has moved by (-200, -100), which puts the corner from (400, 300) at (200,
        // 200). No mouse event follows, so the mode can change only through the refresh.
        EventDispatcher::dispatch(CanvasDirtyEvent());
        testutil::drainEvents();
        EXPECT_EQ(app->hoverMode, left ? MouseHoverMode::none : MouseHoverMode::scaleTopLeft);
        EXPECT_EQ(surface()->testAttribute(Qt::WA_SetCursor), !left);
        // The opposite shift, the removal of the shape and the cleared selection and mode give the
        // second pass the same start as the first.
        LayerTransformOperation().translateCanvas(QPointF(400, 300) - QPointF(rest));
        provider().removeWhere([&](const LayerPtr& l) { return l == shape; });
        select({});
        app->hoverMode = MouseHoverMode::none;
    }
}

TEST_F(MainCanvasTest, APressGivesTheKeysBackToTheMainWindow) {
    recordHandlers();
    MainWindowController main;
    auto* focusTarget = new QWidget(window.get());
    focusTarget->setFocusPolicy(Qt::ClickFocus);
    focusTarget->show();
    auto* field = new QWidget(window.get());
    field->setFocusPolicy(Qt::StrongFocus);
    field->show();
    main.focusNode = focusTarget;
    ControllerRegistry::instance().put<MainWindowController>(&main);
    // A widget gets keyboard focus only in an active window, so the window is activated before
    // field asks for it.
    window->activateWindow();
    field->setFocus();
    // Focus has to rest somewhere else first, otherwise the check after the click would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));

    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_TRUE(focusTarget->hasFocus());
    // The surface itself takes no focus on a click, so the keys go to the main window's node and
    // not to the canvas.
    EXPECT_EQ(surface()->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainCanvasTest, WheelPansTheBoardOnceAndMovesTheThumb) {
    const QRectF before = boardRect();
    QWheelEvent wheel(QPointF(300, 300), surface()->mapToGlobal(QPointF(300, 300)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface(), &wheel);
    testutil::drainEvents();
    const QRectF after = boardRect();
    // Towards the user: the view scrolls down, the board moves up by a notch over ten.
    EXPECT_DOUBLE_EQ(after.top() - before.top(), -6.0);
    EXPECT_DOUBLE_EQ(after.left(), before.left());
    // The scroll bar runs against the board: the further its top lies above the view, the larger
    // the value, rounded to a whole number.
    EXPECT_EQ(canvas->verticalScrollBar()->value(), qRound(-after.top()));
    // A second drain gives a position change echoed by the scroll bar the chance to arrive before
    // the board is compared again.
    testutil::drainEvents();
    EXPECT_EQ(boardRect(), after) << "the thumb's move must not feed back into the board";
}

TEST_F(MainCanvasTest, TheApplicationsHandlerForTheSessionGetsEachEvent) {
    // No recorder: the hand tool pans by each move's delta and hands back to the select tool.
    use<CanvasDragSession>();
    const QRectF before = boardRect();
    QTest::mousePress(surface(), Qt::LeftButton, {}, QPoint(340, 320));
    QTest::mouseMove(surface(), QPoint(320, 310));
    QTest::mouseMove(surface(), QPoint(300, 300));
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, QPoint(300, 300));
    testutil::drainEvents();
    // Two moves of (-20, -10) add up to (-40, -20). Losing one or counting one twice would show
    // here.
    EXPECT_NEAR(boardRect().left() - before.left(), -40, 1e-6);
    EXPECT_NEAR(boardRect().top() - before.top(), -20, 1e-6);
    // The release ends the hand tool, which the second drag depends on.
    EXPECT_TRUE(app->isSelectSession());
    // The select tool now: dragging over the empty board does not pan it.
    const QRectF after = boardRect();
    QTest::mousePress(surface(), Qt::LeftButton, {}, QPoint(300, 300));
    // This drag would shift the board by (40, 20) if panning were still active, so the exact
    // comparison below catches it.
    QTest::mouseMove(surface(), QPoint(340, 320));
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, QPoint(340, 320));
    testutil::drainEvents();
    EXPECT_EQ(boardRect(), after);
}

TEST_F(MainCanvasTest, APressWithBothButtonsAtOnceShowsNoMenu) {
    // Qt reports buttons one at a time; a pointer that arrives with both (as a touch pen may)
    // still reaches the handler, without a menu.
    recordHandlers();
    PointerEvent both;
    both.phase = PointerPhase::down;
    both.buttons = PointerEvent::kPrimaryButton | PointerEvent::kSecondaryButton;
    both.localPosition = QPointF(250, 250);
    // Called on the controller directly, as simulated mouse input would deliver the two buttons
    // one after the other.
    controller()->onCanvasPointerDown(both);
    EXPECT_EQ(canvas->contextMenu()->currentMenu(), nullptr);
    EXPECT_EQ(log, Log{"select:down"});
}

namespace {

// Input for the test of a right press made while another shape is selected: it names the press
// target and tells whether the menu's copy and delete entries should be usable afterwards.
struct MenuAfterPressRow {
    const char* name;
    // Where the right button goes down: on the unselected shape, or on empty canvas.
    bool onUnselectedShape;
    bool copyAndDeleteEnabled;
};

class MenuAfterPress : public MainCanvasTest, public ::testing::WithParamInterface<MenuAfterPressRow> {};

}  // namespace

TEST_P(MenuAfterPress, TheMenuOffersTheCommandsOfTheSelectionThePressLeft) {
    const MenuAfterPressRow row = GetParam();
    auto chosen = fx::square(200, 200, 60);
    auto other = fx::square(500, 300, 60);
    put({chosen, other});
    select({chosen});
    // (530, 330) is the centre of other, while (700, 550) lies outside both squares.
    const QPoint at = row.onUnselectedShape ? QPoint(530, 330) : QPoint(700, 550);

    QTest::mousePress(surface(), Qt::RightButton, {}, at);
    QTest::mouseRelease(surface(), Qt::RightButton, {}, at);

    const LayerList expected = row.onUnselectedShape ? LayerList{other} : LayerList{};
    // In both rows chosen loses its selection: a press on other replaces it, and a press on empty
    // canvas clears it.
    EXPECT_EQ(board->selectProvider->selected, expected);
    // The cast yields null both for a missing menu and for one of another type, so the assertion
    // covers the two cases.
    auto* menu = qobject_cast<MouseClickMenuWidget*>(canvas->contextMenu()->currentMenu());
    ASSERT_NE(menu, nullptr);
    for (const char* key : {"COPY", "DELETE"}) {
        // Entries are found by object name, so the test depends on these keys and not on the text
        // shown.
        auto* entry = menu->findChild<QPushButton*>(QString::fromLatin1(key));
        ASSERT_NE(entry, nullptr) << key;
        // On empty canvas a shape was selected until the press, so enabled entries would mean the
        // menu was built from the old selection.
        EXPECT_EQ(entry->isEnabled(), row.copyAndDeleteEnabled) << key;
    }
    canvas->contextMenu()->hide();
}

INSTANTIATE_TEST_SUITE_P(Canvas, MenuAfterPress,
                         ::testing::Values(MenuAfterPressRow{"OnAnUnselectedShape", true, true},
                                           MenuAfterPressRow{"OnEmptyCanvasWithAShapeSelected", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });
