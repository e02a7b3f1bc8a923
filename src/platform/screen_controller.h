#pragma once
// Base of the screen controllers: created by a route's binding when the route opens, `onInit`
// right away, `onReady` after the first frame, `onClose` when the route is removed (cancel
// subscriptions and timers there), then destroyed.
#include <QObject>

class ScreenController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void onInit() {}
    virtual void onReady() {}
    virtual void onClose() {}
};
