// The zoom control of the design page: readout, enablement and the reset tap.
#include <QTest>

#include "core/event/dirty_event.h"
#include "support/design_shell_fixture.h"
#include "widgets/zoom_action_button.h"

namespace {

// Drives the zoom control through a design shell and checks that its readout, its two buttons and
// the board's zoom agree. Tests set the zoom with zoomTo or click the button's own rectangles,
// then read the result from the button's params, the controller or the board. A zoom set directly
// reaches the readout only after a handled event has been fired and the queue drained, so those
// two steps have to follow zoomTo wherever params are checked.
struct ZoomRow {
    const char* name;
    double ratio;
    const char* readout;
    bool minus;
    bool plus;
};

// Enablement goes with the rounded percentage, not the raw ratio: 0.2549 is above the bound but
// reads 25, so minus is already off, while 0.26 reads 26 and turns it on.
const ZoomRow kZoomRows[] = {
    {"at the lower bound", 0.25, "25", false, true},
    {"rounding to the lower bound", 0.2549, "25", false, true},
    {"just above the lower bound", 0.26, "26", true, true},
    {"at the reset zoom", 0.75, "75", true, true},
    {"just below the upper bound", 4.99, "499", true, true},
    {"at the upper bound", 5.0, "500", true, false},
};

}  // namespace

TEST_F(DesignShellTest, ZoomControlFollowsTheBoardsZoom) {
    build();
    for (const ZoomRow& row : kZoomRows) {
        SCOPED_TRACE(row.name);
        zoomTo(row.ratio);
        eventBus().fireNew<CanvasDirtyEvent>();
        testutil::drainEvents();
        const ZoomActionButton::Params& p = page->zoomButton()->params();
        EXPECT_EQ(p.value, QString::fromLatin1(row.readout));
        // The names run crosswise here: zoomIn is matched with the minus column and zoomOut with
        // plus, so at 0.25 it is zoomIn that must be off.
        EXPECT_EQ(p.zoomInEnable, row.minus) << "minus";
        EXPECT_EQ(p.zoomOutEnable, row.plus) << "plus";
        EXPECT_EQ(controller().zoomActionEnable(ZoomAction::zoomIn), row.minus);
        EXPECT_EQ(controller().zoomActionEnable(ZoomAction::zoomOut), row.plus);
    }
}

TEST_F(DesignShellTest, WithoutABoardLayerTheReadoutIs100AndBothButtonsAreOff) {
    build();
    // The layer has to leave the provider while boardLayer still points at it. Both pointers are
    // cleared afterwards, since the provider and the board each hold one.
    board->layerProvider->remove(board->layerProvider->boardLayer);
    board->layerProvider->boardLayer = nullptr;
    board->boardLayer = nullptr;
    ASSERT_FALSE(board->boardLayerBounds());
    EXPECT_EQ(controller().getBoardZoomRatio(), QStringLiteral("100"));
    EXPECT_FALSE(controller().zoomActionEnable(ZoomAction::zoomIn));
    EXPECT_FALSE(controller().zoomActionEnable(ZoomAction::zoomOut));
}

TEST_F(DesignShellTest, TappingTheReadoutReturnsTo75) {
    build();
    // One start below 0.75 and one above, so the tap has to work in both directions.
    for (double ratio : {0.3, 4.0}) {
        SCOPED_TRACE(ratio);
        zoomTo(ratio);
        ZoomActionButton* button = page->zoomButton();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->valueRect().center());
        // The readout is polled rather than read once, as it need not have changed by the time the
        // click returns.
        ASSERT_TRUE(testutil::waitUntil([&] { return button->params().value == QStringLiteral("75"); }))
            << button->params().value.toStdString();
        EXPECT_NEAR(zoom(), 0.75, 1e-9);
    }
}

TEST_F(DesignShellTest, PlusAndMinusStepTheZoomByAQuarter) {
    build();
    zoomTo(1.0);
    ZoomActionButton* button = page->zoomButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->plusRect().center());
    ASSERT_TRUE(testutil::waitUntil([&] { return button->params().value == QStringLiteral("125"); }));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->minusRect().center());
    // Two steps down from 125 pass through 100 and end at 75.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->minusRect().center());
    ASSERT_TRUE(testutil::waitUntil([&] { return button->params().value == QStringLiteral("75"); }));
}

TEST_F(DesignShellTest, TheReadoutRefreshesOnlyOnThePagesOwnNotifications) {
    build();
    zoomTo(1.0);
    eventBus().fireNew<CanvasDirtyEvent>();
    testutil::drainEvents();
    const ZoomActionButton* button = page->zoomButton();
    ASSERT_EQ(button->params().value, QStringLiteral("100"));

    // No handled event follows this change, so the board is at 2.0 while the readout still says
    // 100. That gap is what the next checks rely on.
    zoomTo(2.0);
    // Subclasses of a handled class and other notifications leave the readout alone.
    eventBus().fireNew<DesignEditLayerTreeDirtyEvent>();
    eventBus().fireNew<DesignEditLayerOutputDirtyEvent>();
    eventBus().fireNew<CanvasPanZoomDirtyEvent>();
    testutil::drainEvents();
    EXPECT_EQ(button->params().value, QStringLiteral("100"));
    eventBus().fireNew<DesignEditDirtyEvent>();
    testutil::drainEvents();
    EXPECT_EQ(button->params().value, QStringLiteral("200"));
}
