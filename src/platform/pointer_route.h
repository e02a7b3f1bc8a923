#pragma once
// The application-wide pointer-press route: every press of a mouse button, a touch or a pen, seen
// once, before the widget under it handles it. Rules that act on "a press anywhere" (tooltips,
// "press outside the field") connect to `pressed` with a context object.
#include <QInputDevice>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QPointingDevice>

struct PointerPress {
    QPointF globalPosition;
    QInputDevice::DeviceType deviceType = QInputDevice::DeviceType::Mouse;
    QPointingDevice::PointerType pointerType = QPointingDevice::PointerType::Generic;
    Qt::MouseButton button = Qt::LeftButton;
    // The object the press is delivered to first (a window or a widget).
    QPointer<QObject> receiver;
};

class PointerRoute : public QObject {
    Q_OBJECT
public:
    // Installs the route on the application at first use.
    static PointerRoute& instance();

signals:
    void pressed(const PointerPress& press);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PointerRoute();
    // A press travels through the window and then the widgets, parents included: each is seen once.
    quint64 _lastTimestamp = 0;
    QPointF _lastPosition;
    int _lastType = 0;
    bool _seenAny = false;
};
