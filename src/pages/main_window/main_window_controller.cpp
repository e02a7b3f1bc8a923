#include "pages/main_window/main_window_controller.h"

#include "platform/window_manager.h"

void MainWindowController::onReady() { setWindowMaxSize(); }

void MainWindowController::setWindowMaxSize() {
    WindowManager& wm = WindowManager::instance();
    wm.setMinimumSize(QSize(kMinWidth, kMinHeight));
    wm.show();
    wm.focus();
    wm.setResizable(true);
    wm.center();
    wm.maximize();
}
