// Trackpad and touch navigation reach the current tool handler: a trackpad pinch zooms about the
// pointer, a trackpad pan moves the board, a two-finger touch pinch zooms.
#include "main_canvas_fixture.h"

#include <QNativeGestureEvent>
#include <QPointingDevice>

namespace {

// Sends synthetic trackpad and touch input to the canvas surface and judges it by the board's
// scale and rectangle. Trackpad gestures are built by sendGesture and delivered synchronously,
// framed by a begin and an end event, while touches go through a test device as press, moves and
// release. Each test drains the event queue before it measures.
void sendGesture(QWidget* w, Qt::NativeGestureType type, QPointF at, double value = 0, QPointF delta = {}) {
    QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, at, w->mapToGlobal(at), value, delta);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST_F(MainCanvasTest, TrackpadPinchZoomsAndPanMoves) {
    const double zoom = board->getScale();
    sendGesture(surface(), Qt::BeginNativeGesture, QPointF(400, 300));
    sendGesture(surface(), Qt::ZoomNativeGesture, QPointF(400, 300), 0.1);
    sendGesture(surface(), Qt::ZoomNativeGesture, QPointF(400, 300), 0.1);
    sendGesture(surface(), Qt::EndNativeGesture, QPointF(400, 300));
    testutil::drainEvents();
    // Only a lower limit of 5 % growth is asked for, so the test does not fix how the two 0.1
    // steps are combined.
    EXPECT_GT(board->getScale(), zoom * 1.05) << "pinched out";

    const QRectF before = boardRect();
    sendGesture(surface(), Qt::BeginNativeGesture, QPointF(400, 300));
    // A pan carries its movement in delta and leaves value at 0, the reverse of the zoom events
    // above.
    sendGesture(surface(), Qt::PanNativeGesture, QPointF(400, 300), 0, QPointF(-30, -20));
    sendGesture(surface(), Qt::EndNativeGesture, QPointF(400, 300));
    testutil::drainEvents();
    EXPECT_NEAR(boardRect().left() - before.left(), -30, 1e-6);
    EXPECT_NEAR(boardRect().top() - before.top(), -20, 1e-6);
    // An unchanged width shows that the pan moved the board without scaling it.
    EXPECT_NEAR(boardRect().width(), before.width(), 1e-6);
}

TEST_F(MainCanvasTest, TwoFingerTouchPinchZooms) {
    std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    const double zoom = board->getScale();
    QTest::touchEvent(surface(), device.get()).press(0, QPoint(380, 300)).press(1, QPoint(420, 300));
    // Each step moves both fingers 15 outwards, so their distance grows from 40 to 220 and the
    // last positions, 290 and 510, are where they are released.
    for (int step = 1; step <= 6; ++step)
        QTest::touchEvent(surface(), device.get()).move(0, QPoint(380 - 15 * step, 300)).move(1, QPoint(420 + 15 * step, 300));
    QTest::touchEvent(surface(), device.get()).release(0, QPoint(290, 300)).release(1, QPoint(510, 300));
    testutil::drainEvents();
    EXPECT_GT(board->getScale(), zoom * 1.05);
}
