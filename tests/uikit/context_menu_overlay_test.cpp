// The canvas's right-click menu overlay: where the menu opens, what closes it, and that the
// canvas sees no press while it is open.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "core/event/layer_operation_event.h"
#include "pages/canvas_design/widgets/mouse_click_menu/mouse_click_menu_widget.h"
#include "support/board_test.h"
#include "support/layer_fixtures.h"
#include "widgets/context_menu/context_menu_overlay.h"

namespace {

struct Placement {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    QPointF p;
    QSizeF m;
    QPointF expected;
};

class MenuPlacement : public ::testing::TestWithParam<Placement> {};

// In the 800 × 600 overlay the middles are 400 and 300. From (700, 500) a 200 × 300 menu opens
// left and up, at (500, 200); a pointer exactly on the middle still counts as the first half. Only
// the vertical result is then kept inside: 250 + 400 passes 600, so y becomes 200, and 350 − 400
// becomes 0. Horizontally 500 − 600 stays −100.
TEST_P(MenuPlacement, FlipsPastTheMiddleAndStaysInsideVertically) {
    const Placement& c = GetParam();
    EXPECT_EQ(ContextMenuOverlay::menuPosition(c.p, c.m, QSizeF(800, 600)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MenuPlacement,
    ::testing::Values(Placement{"top_left", {100, 100}, {200, 300}, {100, 100}},
                      Placement{"top_right", {700, 100}, {200, 300}, {500, 100}},
                      Placement{"bottom_left", {100, 500}, {200, 300}, {100, 200}},
                      Placement{"bottom_right", {700, 500}, {200, 300}, {500, 200}},
                      Placement{"exactly_half_is_the_first_half", {400, 300}, {200, 300}, {400, 300}},
                      Placement{"tall_in_upper_half_moves_up", {100, 250}, {200, 400}, {100, 200}},
                      Placement{"tall_in_lower_half_moves_down", {100, 350}, {200, 400}, {100, 0}},
                      Placement{"taller_than_the_overlay_at_top", {100, 500}, {200, 700}, {100, 0}},
                      Placement{"wide_runs_past_the_right_edge", {300, 100}, {600, 100}, {300, 100}},
                      Placement{"wide_runs_past_the_left_edge", {500, 100}, {600, 100}, {-100, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// A canvas that counts the presses it receives and opens the menu on a secondary press.
class Canvas : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Counted before the button is looked at, so the right-click that opens the menu counts as
        // well.
        ++presses;
        if (e->button() == Qt::RightButton) ContextMenuOverlay::of(this)->show();
    }
};

// Over the registered application: the menu's rules read its current board.
class ContextMenuOverlayTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        canvas = new Canvas;
        overlay = new ContextMenuOverlay(canvas, [] { return new MouseClickMenuWidget; }, &window);
        // No layout is involved: window and overlay get the same 800 × 600 size by hand, so
        // overlay points can be given as plain numbers.
        window.setGeometry(50, 50, 800, 600);
        overlay->setGeometry(0, 0, 800, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The topmost widget at the overlay point, and the point in its coordinates.
    std::pair<QWidget*, QPoint> at(QPoint p) {
        // QTest delivers to the widget it is given without looking for the one under the pointer.
        // This lookup does that, so a press goes to whatever covers the canvas at that moment;
        // where no child lies, the overlay itself takes it.
        QWidget* w = overlay->childAt(p);
        if (!w) w = overlay;
        return {w, w->mapFrom(overlay, p)};
    }
    void click(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        auto [w, local] = at(p);
        QTest::mouseClick(w, button, {}, local);
    }
    // The menu exists right after the press but becomes visible only once the event loop has run.
    // Must be called with no menu open, since a right-click would then just close it.
    void openAt(QPoint p) {
        click(p, Qt::RightButton);
        ASSERT_TRUE(overlay->currentMenu());
        EXPECT_FALSE(overlay->menuVisible()) << "invisible until measured";
        QTRY_VERIFY(overlay->menuVisible());
    }
    QRect menuRect() {
        // Mapped step by step to the overlay, so the result holds even if the menu is not its
        // direct child.
        QWidget* m = overlay->currentMenu();
        return QRect(m->mapTo(overlay, QPoint(0, 0)), m->size());
    }

    QWidget window;
    Canvas* canvas = nullptr;
    ContextMenuOverlay* overlay = nullptr;
};

TEST_F(ContextMenuOverlayTest, EveryPressStoresItsPosition) {
    click(QPoint(120, 80));
    EXPECT_EQ(overlay->pointerPosition(), QPointF(120, 80));
    EXPECT_EQ(canvas->presses, 1);
    EXPECT_FALSE(overlay->currentMenu());
}

TEST_F(ContextMenuOverlayTest, OpensAtThePressByQuarter) {
    openAt(QPoint(100, 90));
    EXPECT_EQ(menuRect().topLeft(), QPoint(100, 90));
    overlay->hide();
    openAt(QPoint(700, 560));
    const QRect r = menuRect();
    // Computed from left and width because QRect::right() is one less than their sum. In the last
    // quarter the menu's far corner meets the pointer.
    EXPECT_EQ(r.left() + r.width(), 700);
    EXPECT_EQ(r.top() + r.height(), 560);
}

TEST_F(ContextMenuOverlayTest, WhileOpenAClickADragAndARightClickCloseItAndTheCanvasSeesNone) {
    openAt(QPoint(100, 100));
    // Taken after opening, because the opening right-click has already been counted.
    const int before = canvas->presses;
    click(QPoint(600, 400));
    EXPECT_FALSE(overlay->currentMenu()) << "a click";
    EXPECT_EQ(canvas->presses, before);

    openAt(QPoint(100, 100));
    const int before2 = canvas->presses;
    // Looked up once while the menu is open and kept for the whole drag; after the menu closes,
    // the same point may belong to another widget.
    auto [w, local] = at(QPoint(600, 400));
    QTest::mousePress(w, Qt::LeftButton, {}, local);
    QTest::mouseMove(w, local + QPoint(40, 0));
    EXPECT_FALSE(overlay->currentMenu()) << "a drag start";
    QTest::mouseRelease(w, Qt::LeftButton, {}, local + QPoint(40, 0));
    EXPECT_EQ(canvas->presses, before2);

    openAt(QPoint(100, 100));
    const int before3 = canvas->presses;
    click(QPoint(600, 400), Qt::RightButton);
    EXPECT_FALSE(overlay->currentMenu()) << "a right-click closes and opens nothing";
    EXPECT_EQ(canvas->presses, before3);
}

TEST_F(ContextMenuOverlayTest, AResizeClosesTheMenu) {
    openAt(QPoint(100, 100));
    overlay->resize(700, 500);
    EXPECT_FALSE(overlay->currentMenu());
    // The canvas follows the overlay's size although the resize also closed the menu.
    EXPECT_EQ(canvas->size(), QSize(700, 500));
}

TEST_F(ContextMenuOverlayTest, AnEntryRunsItsCommandThenHides) {
    board = app->paintingBoard();
    firstPaint(*board);
    auto s = fx::square(0, 0);
    put({s});
    // Gives the COPY entry a layer to act on.
    select({s});
    openAt(QPoint(100, 100));
    auto* menu = qobject_cast<MouseClickMenuWidget*>(overlay->currentMenu());
    ASSERT_TRUE(menu);
    std::vector<const std::type_info*> posted;
    // Replaces the sender with a recorder, so the command is seen but not carried out. typeid on
    // the reference yields the event's actual type, and that type information outlives the event.
    menu->post = [&posted](const UserInterfaceEvent& e) { posted.push_back(&typeid(e)); };
    auto* copy = menu->findChild<QPushButton*>(QStringLiteral("COPY"));
    ASSERT_TRUE(copy);
    QTest::mouseClick(copy, Qt::LeftButton);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(*posted[0], typeid(CopyLayerEvent));
    EXPECT_FALSE(overlay->currentMenu());
}

TEST_F(ContextMenuOverlayTest, OfFindsTheNearestOverlayAndFailsWithoutOne) {
    auto* inner = new QWidget(canvas);
    // The search climbs through the parents: inner lies in the canvas, which lies in the overlay.
    // A lone widget has no such ancestor and gets the exception.
    EXPECT_EQ(ContextMenuOverlay::of(inner), overlay);
    QWidget alone;
    EXPECT_THROW(ContextMenuOverlay::of(&alone), std::logic_error);
}

}  // namespace
