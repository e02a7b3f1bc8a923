#pragma once
// The material library page (its own work fills it in).
#include <QWidget>

#include "platform/screen_controller.h"

class MaterialNewController : public ScreenController {
    Q_OBJECT
public:
    using ScreenController::ScreenController;
};

class MaterialBinding {
public:
    static ScreenController* dependencies() { return new MaterialNewController(); }
};

class MaterialNewWidget : public QWidget {
    Q_OBJECT
public:
    explicit MaterialNewWidget(MaterialNewController* controller, QWidget* parent = nullptr);
};
