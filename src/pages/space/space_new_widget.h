#pragma once
// The cloud space page (its own work fills it in).
#include <QWidget>

#include "platform/screen_controller.h"

class SpaceNewController : public ScreenController {
    Q_OBJECT
public:
    using ScreenController::ScreenController;
};

class SpaceBinding {
public:
    static ScreenController* dependencies() { return new SpaceNewController(); }
};

class SpaceNewWidget : public QWidget {
    Q_OBJECT
public:
    explicit SpaceNewWidget(SpaceNewController* controller, QWidget* parent = nullptr);
};
