// The board tab bar, clicked as a user would: add, switch and close boards, with the labels that
// follow the positions and the current board after each command.
#include "main_canvas_fixture.h"

#include <QAbstractButton>

#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "core/graphic/layer/shape_layer.h"
#include "pages/canvas_design/main_canvas/canvas_navigation_bar_controller.h"
#include "pages/canvas_design/main_canvas/canvas_navigation_bar_widget.h"
#include "localization/string_ext.h"

namespace {

// Drives the tab bar through its own buttons and reads the result back from the tab records, the
// app's current board and the layers. The helpers build on each other: add, close and open look up
// a button in a fresh tabs() list and pass it to click(), which presses it and lets pending events
// run. A tab list taken before a command describes the old state, so tests save ids beforehand and
// call tabs() again afterwards.
class NavigationBarTest : public MainCanvasTest {
protected:
    CanvasNavigationBarWidget* bar() const { return canvas->navigationBar(); }
    QList<CanvasNavigationBarWidget::Tab> tabs() const { return bar()->tabs(); }
    // A null button ends only this helper, not the calling test, which carries on with a failure
    // recorded. Draining the events afterwards lets the bar catch up before the next tabs() call.
    void click(QWidget* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        testutil::drainEvents();
    }
    void add() { click(bar()->addButton()); }
    void close(int index) { click(tabs().at(index).closeButton); }
    void open(int index) { click(tabs().at(index).labelButton); }
    // Boards 1 to n, the given one (counted from 1) current.
    void boards(int n, int current) {
        while (tabs().size() < n) add();
        // Positions count from 1 and tab indices from 0, so boards(3, 2) opens index 1. The loop
        // above only adds: a test with more than n boards must close some first, and n may be at
        // most 8, because adding stops having an effect there and the loop would not end.
        open(current - 1);
    }
    QStringList ids() const {
        QStringList out;
        for (const auto& t : tabs()) out << t.id;
        return out;
    }
    // Gives -1 when no tab is current. A second current tab is reported as a failure but does not
    // stop the scan, so the last one found is returned.
    int currentIndex() const {
        const auto list = tabs();
        int found = -1;
        for (int i = 0; i < list.size(); ++i) {
            if (!list[i].current) continue;
            EXPECT_EQ(found, -1) << "two current tabs";
            found = i;
        }
        return found;
    }
    static QString label(int position) {
        return StringExt::localString(QStringLiteral("CANVAS")) + QStringLiteral(" ") + QString::number(position);
    }
};

}  // namespace

TEST_F(NavigationBarTest, OneTabPerBoardWithItsLabelAndCloseIcon) {
    boards(3, 2);
    const auto list = tabs();
    ASSERT_EQ(list.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].label, label(i + 1));
        // The text on the button itself is checked as well as the label in the tab record.
        EXPECT_EQ(static_cast<QAbstractButton*>(list[i].labelButton)->text(), label(i + 1));
        ASSERT_NE(list[i].closeButton, nullptr);
        EXPECT_TRUE(list[i].closeButton->isVisible());
        EXPECT_EQ(list[i].labelButton->parentWidget()->width(), 80);
    }
    EXPECT_EQ(currentIndex(), 1);
    EXPECT_EQ(app->getTypeBoard<DesignBoard>()->id, list[1].id);
    EXPECT_EQ(bar()->height(), 20);
    EXPECT_EQ(bar()->addButton()->width(), 20);
}

TEST_F(NavigationBarTest, EightBoardsAddChangesNothing) {
    boards(8, 8);
    const QStringList before = ids();
    ASSERT_EQ(before.size(), 8);
    add();
    EXPECT_EQ(ids(), before);
    EXPECT_EQ(currentIndex(), 7);
}

TEST_F(NavigationBarTest, ClosingTheOnlyBoardLeavesANewEmptyCanvasOne) {
    // The old board gets a layer first, so that finding no layers after the close proves
    // something; the changed id shows the board was replaced, not just emptied.
    put({fx::square(100, 100, 40)});
    const QString only = tabs().at(0).id;
    close(0);
    ASSERT_EQ(tabs().size(), 1);
    EXPECT_NE(tabs().at(0).id, only);
    EXPECT_EQ(tabs().at(0).label, label(1));
    EXPECT_TRUE(tabs().at(0).current);
    EXPECT_TRUE(app->layerProvider().getLayers().empty());
}

TEST_F(NavigationBarTest, CloseTable) {
    struct Row {
        const char* name;
        int count, current, closed;
        // The board current afterwards, by its position before the close (from 1), and its new label.
        int nowCurrent, nowLabel;
    };
    // In the second row, boards 1 to 4 exist with 3 current; closing 1 keeps board 3 current but
    // moves it to position 2, so its label counts 2. In the third, closing 1 makes old board 2
    // current, now labelled 1.
    for (const Row& r : {Row{"CurrentClosedBoardBeforeBecomesCurrent", 4, 3, 3, 2, 2},
                         Row{"EarlierBoardClosedCurrentStays", 4, 3, 1, 3, 2},
                         Row{"FirstCurrentClosedNextBecomesCurrent", 3, 1, 1, 2, 1}}) {
        SCOPED_TRACE(r.name);
        while (tabs().size() > 1) close(int(tabs().size()) - 1);
        // The loop above leaves one tab from the previous row, so each row builds its boards from
        // the same start.
        boards(r.count, r.current);
        const QStringList before = ids();
        close(r.closed - 1);
        ASSERT_EQ(tabs().size(), r.count - 1);
        const int now = currentIndex();
        // Stops before a -1 from currentIndex() is used as a list index below.
        ASSERT_GE(now, 0);
        // nowCurrent is a position before the close, so it is looked up in the saved ids.
        EXPECT_EQ(tabs().at(now).id, before.at(r.nowCurrent - 1));
        EXPECT_EQ(tabs().at(now).label, label(r.nowLabel));
        EXPECT_FALSE(ids().contains(before.at(r.closed - 1)));
    }
}

TEST_F(NavigationBarTest, ALabelSwitchesBoards) {
    boards(3, 3);
    const QString first = tabs().at(0).id;
    open(0);
    EXPECT_EQ(currentIndex(), 0);
    EXPECT_EQ(app->getTypeBoard<DesignBoard>()->id, first);
}

TEST_F(NavigationBarTest, ACopyPastedOnANewBoardLandsAtTheMouseWithTheSameSize) {
    ASSERT_NEAR(board->getScale(), 0.75, 1e-9);
    auto shape = fx::square(300, 200, 60);
    put({shape});
    select({shape});
    EventDispatcher::dispatch(CopyLayerEvent());
    testutil::drainEvents();
    add();
    paintNow();  // the new board's first paint, at 75 % too
    PaintingBoard* fresh = app->paintingBoard();
    ASSERT_NE(fresh, board);
    // Both boards must share a zoom, or the 60 px width expected below would not carry over.
    ASSERT_NEAR(fresh->getScale(), 0.75, 1e-9);
    const std::optional<QPointF> mouse = fresh->gestureProvider->mousePos;
    ASSERT_TRUE(mouse.has_value());
    EventDispatcher::dispatch(PasteLayerEvent());
    testutil::drainEvents();
    // The pasted layer is found through the new board's selection, which must hold just that one.
    const LayerList pasted = fresh->selectProvider->selected;
    ASSERT_EQ(pasted.size(), 1u);
    const QRectF r = *pasted.front()->boundingBox();
    EXPECT_NEAR(r.left(), mouse->x(), 1e-6);
    EXPECT_NEAR(r.top(), mouse->y(), 1e-6);
    EXPECT_NEAR(r.width(), 60, 1e-6);
    EXPECT_NEAR(r.height(), 60, 1e-6);
}

TEST_F(NavigationBarTest, SwitchingBoardsRemovesAnUnfinishedPenPath) {
    boards(2, 1);
    auto preview = std::make_shared<DrawShapeLayer>(fx::rectPath(100, 100, 50, 20), fx::fillStyle(0xFF000000));
    app->layerProvider().addLayer(preview, false);
    auto session = std::make_shared<PenToolSession>();
    session->previewLayer = preview;
    app->setSessionCategory(session);
    // Kept before the switch, since paintingBoard() follows the current board and the preview has
    // to be looked for on the one left behind.
    PaintingBoard* first = app->paintingBoard();
    open(1);
    EXPECT_TRUE(app->isSelectSession());
    for (const LayerPtr& l : first->layerProvider->layers) EXPECT_NE(l, preview);
    EXPECT_EQ(currentIndex(), 1);
}

TEST_F(NavigationBarTest, RebuildsOnABoardChangeOnlyNotOnItsSubclasses) {
    int rebuilds = 0;
    bar()->controller()->registerRefresh(CanvasNavigationBarController::kRefreshId, bar(), [&] { ++rebuilds; });
    eventBus().fireNew<DesignEditLayerTreeDirtyEvent>();
    eventBus().fireNew<DesignEditSecondToolBarDirtyEvent>();
    eventBus().fireNew<DesignEditLayerOutputDirtyEvent>();
    eventBus().fireNew<CanvasDirtyEvent>();
    testutil::drainEvents();
    EXPECT_EQ(rebuilds, 0);
    // The same counter must now reach one, which shows that the zero above was not due to a
    // callback that never runs.
    eventBus().fireNew<DesignEditDirtyEvent>();
    testutil::drainEvents();
    EXPECT_EQ(rebuilds, 1);
}
