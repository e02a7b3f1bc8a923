#pragma once
// The sign-in page (its own work fills it in).
#include <QWidget>

#include "platform/screen_controller.h"

class LoginController : public ScreenController {
    Q_OBJECT
public:
    using ScreenController::ScreenController;
};

class LoginBinding {
public:
    static ScreenController* dependencies() { return new LoginController(); }
};

class LoginWidget : public QWidget {
    Q_OBJECT
public:
    explicit LoginWidget(LoginController* controller, QWidget* parent = nullptr);
};
