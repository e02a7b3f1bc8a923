#pragma once
// The device-testing screen (its own work fills it in).
#include <QWidget>

#include "platform/screen_controller.h"

class DeviceTestController : public ScreenController {
    Q_OBJECT
public:
    using ScreenController::ScreenController;
};

class DeviceTestBinding {
public:
    static ScreenController* dependencies() { return new DeviceTestController(); }
};

class DeviceTestView : public QWidget {
    Q_OBJECT
public:
    explicit DeviceTestView(DeviceTestController* controller, QWidget* parent = nullptr);
};
