// The scroll bars and the board's pan follow each other: a thumb drag pans the board, a pan
// elsewhere moves the thumbs without feeding back, and the content is as long as the board.
#include "main_canvas_fixture.h"

#include <QScrollBar>

#include "core/event/canvas_event.h"
#include "core/graphic/operation/layer_transform_operation.h"

namespace {

// Where the thumb of a bar is drawn, in the bar's coordinates.
QPoint thumbCentre(QScrollBar* bar) {
    const double span = bar->maximum() - bar->minimum() + bar->pageStep();
    const double length = bar->orientation() == Qt::Horizontal ? bar->width() : bar->height();
    const double at = (bar->value() + bar->pageStep() / 2.0) / span * length;
    return bar->orientation() == Qt::Horizontal ? QPoint(int(at), bar->height() / 2) : QPoint(bar->width() / 2, int(at));
}

}  // namespace

TEST_F(MainCanvasTest, ContentIsTheBoardWidthAndThePageTheViewLength) {
    ASSERT_NEAR(board->getScale(), 0.75, 1e-9) << "the first paint zooms to 75 %";
    for (QScrollBar* bar : {canvas->horizontalScrollBar(), canvas->verticalScrollBar()}) {
        EXPECT_EQ(bar->maximum() + bar->pageStep(), 8106);
        const int view = bar->orientation() == Qt::Horizontal ? bar->width() : bar->height();
        EXPECT_EQ(bar->pageStep(), view);
    }
    EXPECT_DOUBLE_EQ(controller()->getAxisSpace(), 8106);
    // The bars leave the corner to each other.
    const QWidget* stack = canvas->horizontalScrollBar()->parentWidget();
    EXPECT_EQ(canvas->horizontalScrollBar()->geometry(), QRect(0, stack->height() - 12, stack->width() - 12, 12));
    EXPECT_EQ(canvas->verticalScrollBar()->geometry(), QRect(stack->width() - 12, 0, 12, stack->height() - 12));
}

TEST_F(MainCanvasTest, DraggingTheHorizontalThumbPansTheBoard) {
    QScrollBar* bar = canvas->horizontalScrollBar();
    const double top = boardRect().top();
    const QPoint from = thumbCentre(bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    EXPECT_TRUE(controller()->isScrollbarDragging);
    for (int dx = 10; dx <= 100; dx += 10) QTest::mouseMove(bar, from + QPoint(dx, 0));
    testutil::drainEvents();
    ASSERT_GT(bar->value(), 0);
    EXPECT_NEAR(boardRect().left(), -bar->value(), 1e-6) << "the board's left edge lies at minus the offset";
    EXPECT_NEAR(boardRect().top(), top, 1e-6);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(100, 0));
    EXPECT_FALSE(controller()->isScrollbarDragging);
}

TEST_F(MainCanvasTest, APanElsewhereMovesTheThumbsOnly) {
    // Pan the board up and to the left, as the trackpad or the keyboard would.
    board->gestureProvider->gestureData->transform = Matrix4::translation(-700, -900);
    LayerTransformOperation().applyScaleChange(QPointF(0, 0));
    testutil::drainEvents();
    const QRectF panned = boardRect();
    ASSERT_LT(panned.left(), 0);
    ASSERT_LT(panned.top(), 0);
    EXPECT_EQ(canvas->horizontalScrollBar()->value(), qRound(-panned.left()));
    EXPECT_EQ(canvas->verticalScrollBar()->value(), qRound(-panned.top()));
    testutil::drainEvents();
    EXPECT_EQ(boardRect(), panned);
}

TEST_F(MainCanvasTest, APressedBarIsNotMovedByTheBoard) {
    QScrollBar* bar = canvas->verticalScrollBar();
    const int value = bar->value();
    QTest::mousePress(bar, Qt::LeftButton, {}, thumbCentre(bar));
    board->gestureProvider->gestureData->transform = Matrix4::translation(0, -500);
    LayerTransformOperation().applyScaleChange(QPointF(0, 0));
    testutil::drainEvents();
    EXPECT_EQ(bar->value(), value);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumbCentre(bar));
}
