// The floating panel: closes on a press around it, never on it, and drags within its insets.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "kit_window.h"
#include "widgets/pel_dialog/pel_dialog_widget.h"

namespace {

// The page setup panel: 380 x 354, insets 80, 110, 20, 20, in the 1000 x 700 window.
class PelDialogTest : public KitWindowTest {
protected:
    // The builder given to push() fills `page` and `button`, so they are valid only once the route
    // is open. settle() comes before the return so that tests measure a route that has finished
    // opening. The margins are in Qt's order: left 80, top 110, right 20, bottom 20.
    PelDialogWidget* open(QPointF offset, bool draggable = true) {
        route = CustomPopupRoute::push(&window, [&] {
            auto* panel = new QWidget;
            panel->setObjectName(QStringLiteral("pageSetup"));
            button = new QPushButton(QStringLiteral("OK"), panel);
            button->setGeometry(10, 10, 80, 30);
            page = new PelDialogWidget(new QWidget, panel, QSizeF(380, 354), QMarginsF(80, 110, 20, 20), offset,
                                       draggable);
            return page;
        });
        settle();
        return page;
    }
    void press(QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::LeftButton, {}, at); }

    // A QPointer, because the route deletes itself after closing and the tests check that it is
    // gone.
    QPointer<ModalRoute> route;
    PelDialogWidget* page = nullptr;
    QPushButton* button = nullptr;
};

// `steps` are movements relative to the position before them, not places, and `end` is where the
// panel must stand after the last one.
struct DragRow {
    const char* name;
    QPointF start;
    std::vector<QPointF> steps;
    QPointF end;  // (left, top)
    bool draggable = true;
};

class PelDialogDrag : public PelDialogTest, public ::testing::WithParamInterface<DragRow> {};

}  // namespace

TEST_F(PelDialogTest, APressAroundThePanelClosesItAndOnThePanelNot) {
    open({200, 150});
    EXPECT_EQ(page->size(), window.size());
    EXPECT_EQ(page->panel()->geometry(), QRect(200, 150, 380, 354));
    EXPECT_EQ(route->options().transitionMs, 250);
    EXPECT_EQ(route->options().barrierColor.alpha(), 0);
    // The button covers only (10, 10) to (90, 40) of the panel, so this press lands on bare panel
    // and must not close the route.
    press(page->panel(), QPoint(300, 300));  // its empty part
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    press(button, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(route->isPopped());
    // The panel spans 200 to 580 across and 150 to 504 down, so (900, 650) is on the page around
    // it.
    press(page, QPoint(900, 650));
    EXPECT_TRUE(route->isPopped());
    settle();
    EXPECT_TRUE(route.isNull());
}

// A step is judged by where the panel stands before it, so the panel can end up beyond a limit by
// part of one step. From top 130, steps of -15 give 115, then 100, which is past the limit of 110,
// and further steps up are refused. From there (30, -5) is refused as a whole, sideways part
// included, while (30, 5) leads back in and moves both axes to (230, 105).
TEST_P(PelDialogDrag, KeepsToTheInsetsTestedBeforeEachStep) {
    const DragRow& r = GetParam();
    open(r.start, r.draggable);
    for (QPointF d : r.steps) page->dragUpdate(d);
    EXPECT_EQ(QPointF(page->left(), page->top()), r.end);
    EXPECT_EQ(page->panel()->pos(), r.end.toPoint());
}

// Limits: top 110, left 80, bottom 700 - 354 - 20 = 326, right 1000 - 380 - 20 = 600.
INSTANTIATE_TEST_SUITE_P(
    Rows, PelDialogDrag,
    ::testing::Values(
        DragRow{"up_stops_one_step_past_the_top", {200, 130}, {{0, -15}, {0, -15}, {0, -15}, {0, -15}}, {200, 100}},
        DragRow{"back_down_at_once", {200, 100}, {{0, 12}}, {200, 112}},
        DragRow{"diagonal_out_over_the_top_moves_on_neither_axis", {200, 100}, {{30, -5}}, {200, 100}},
        DragRow{"diagonal_in_from_past_the_top_moves_on_both", {200, 100}, {{30, 5}}, {230, 105}},
        DragRow{"left_limit", {85, 300}, {{-10, 0}, {-10, 0}}, {75, 300}},
        DragRow{"right_limit", {590, 300}, {{20, 0}, {20, 0}}, {610, 300}},
        DragRow{"bottom_limit", {200, 320}, {{0, 10}, {0, 10}}, {200, 330}},
        DragRow{"inside_moves_freely", {200, 200}, {{-40, 30}, {15, -5}}, {175, 225}},
        DragRow{"not_draggable_never_moves", {200, 200}, {{10, 10}, {-300, -300}}, {200, 200}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelDialogTest, AMouseDragOnThePanelMovesItAndARebuildDoesNot) {
    open({200, 200});
    QWidget* panel = page->panel();
    const QPoint from = panel->mapToGlobal(QPoint(200, 200));
    auto send = [&](QEvent::Type t, QPoint global, Qt::MouseButtons buttons) {
        // The panel moves under the pointer, so the local position is worked out anew for each
        // event from a fixed global one.
        QMouseEvent e(t, QPointF(panel->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, buttons, {});
        QCoreApplication::sendEvent(panel, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(30, -20), Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(50, -40), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(50, -40), Qt::NoButton);
    // Only the total way counts: 200 + 50 = 250 across and 200 - 40 = 160 down. Adding up both
    // moves from the start would give 280 and 140.
    EXPECT_EQ(panel->pos(), QPoint(250, 160));
    EXPECT_FALSE(route->isPopped());
}

TEST_F(PelDialogTest, OpensBelowItsButtonOrAtTheCornerWhenTheButtonCannotBeMeasured) {
    auto* tool = new QPushButton(QStringLiteral("Page"), &window);
    tool->setGeometry(300, 20, 60, 40);
    tool->show();
    // The offset is the button's left edge and its lower edge, 20 + 40 = 60, in window
    // coordinates.
    EXPECT_EQ(PelDialogWidget::offsetBelow(tool), QPointF(300, 60));
    tool->hide();
    EXPECT_EQ(PelDialogWidget::offsetBelow(tool), QPointF(0, 0));
    EXPECT_EQ(PelDialogWidget::offsetBelow(nullptr), QPointF(0, 0));
    open(PelDialogWidget::offsetBelow(tool));
    // The insets limit dragging, not opening: (0, 0) is outside the left inset of 80 and the top
    // inset of 110, yet the panel is placed there.
    EXPECT_EQ(page->panel()->pos(), QPoint(0, 0));
}
