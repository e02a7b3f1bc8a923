#include "platform/pointer_route.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTouchEvent>

PointerRoute& PointerRoute::instance() {
    static PointerRoute* route = new PointerRoute();
    return *route;
}

PointerRoute::PointerRoute() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        // Lives as long as the application object.
        setParent(app);
    }
}

bool PointerRoute::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease || type == QEvent::TouchEnd || type == QEvent::TouchCancel ||
        type == QEvent::TabletRelease) {
        // The next press is a new one even at the same time stamp and place (synthetic events).
        _seenAny = false;
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::TouchBegin && type != QEvent::TabletPress) return false;
    auto* pe = static_cast<QPointerEvent*>(event);
    if (pe->pointCount() == 0) return false;
    // A mouse press made from a touch follows the touch's own begin, already reported.
    if (type == QEvent::MouseButtonPress && pe->pointingDevice() &&
        pe->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen) {
        return false;
    }
    const QPointF pos = pe->point(0).globalPosition();
    const quint64 ts = pe->timestamp();
    if (_seenAny && ts == _lastTimestamp && pos == _lastPosition && int(type) == _lastType) return false;
    _seenAny = true;
    _lastTimestamp = ts;
    _lastPosition = pos;
    _lastType = int(type);

    PointerPress press;
    press.globalPosition = pos;
    if (const QPointingDevice* dev = pe->pointingDevice()) {
        press.deviceType = dev->type();
        press.pointerType = dev->pointerType();
    }
    if (type == QEvent::MouseButtonPress) {
        press.button = static_cast<QMouseEvent*>(event)->button();
    }
    press.receiver = watched;
    emit pressed(press);
    return false;
}
