#pragma once
// The initial route: the update check. Until the check itself lands it goes straight on: to the
// main window when a remembered sign-in is still valid, else to the sign-in page.
#include <QWidget>

#include "platform/screen_controller.h"

class Preferences;

class UpdateCheckController : public ScreenController {
    Q_OBJECT
public:
    using ScreenController::ScreenController;
    void onReady() override;

    // "/pages/main-window" when "user_token" and "login-time" are stored and `nowMs` (ms since the
    // epoch) is below "login-time", else "/pages/login-register/login".
    static QString nextRoute(const Preferences* prefs, qint64 nowMs);
};

class UpdateCheckBindng {
public:
    static ScreenController* dependencies() { return new UpdateCheckController(); }
};

class UpdateCheckWidget : public QWidget {
    Q_OBJECT
public:
    explicit UpdateCheckWidget(UpdateCheckController* controller, QWidget* parent = nullptr);
};
