#pragma once
// The main window's controller: lives as long as the route "/pages/main-window".
#include "platform/screen_controller.h"

class MainWindowController : public ScreenController {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 835;
    static constexpr int kMinHeight = 608;

    using ScreenController::ScreenController;
    void onReady() override;

    // First show of the window: minimum size 835 x 608, show, focus, resizable, centre, maximise.
    void setWindowMaxSize();
};

class MainWindowBinding {
public:
    static ScreenController* dependencies() { return new MainWindowController(); }
};
