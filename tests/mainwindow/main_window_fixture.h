#pragma once
// A main window world: a registered Application with its own key set, a devcloud server on a free
// loopback port behind the shared HTTP client, the application window with close prevention, and
// the main window's controller with a fake dialog opener.
#include <gtest/gtest.h>

#include <QFuture>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <cstddef>
#include <memory>
#include <optional>

#include "core/application/application.h"
#include "devcloud.h"
#include "pages/main_window/main_window_controller.h"
#include "platform/hardware_keyboard.h"
#include "platform/window_manager.h"
#include "support/test_util.h"

class MainWindowWidget;

class QFileDialog;

// Qt's own file dialog over `parent`, open in `folder`, answering no file however it closes; a
// file picker's answer. `dialog` follows it while it is open.
QFuture<std::optional<QString>> openNoFileDialog(QWidget* parent, const QString& folder, QPointer<QFileDialog>& dialog);

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the screen into the window, shows it, and gives the focus target the focus.
    void buildView(QSize size = {1280, 800});
    // Switches the session through the dispatcher.
    void setSession(std::shared_ptr<UserInterfaceSession> session);
    QString logText();
    // Where a key event goes while `w` shows, as from the keyboard: the focused widget of its
    // window, or the window itself.
    static QWidget* keyTarget(QWidget* w);
    // A key as the keyboard sends it: to the focused widget of the main window.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(keyTarget(window.get()), key, mods);
        testutil::drainEvents();
    }
    // The design page's painted canvas.
    QWidget* canvas() const;
    // The design's own layers at the top of the current board (no grid, no selection frame).
    static std::size_t designLayerCount();
    // Something on the board as a user draws it: R, then a drag on the canvas.
    void drawRectangle();

    struct OpenedDialog {
        QString className;
        QPointer<QWidget> context;
        bool popoverOpen = false;  // some popover was still open when the dialog opened
    };

    QTemporaryDir dir;
    std::unique_ptr<devcloud::Server> server;
    QWidget context;
    HardwareKeyboard keys;
    Application* app = nullptr;
    std::unique_ptr<AppWindow> window;
    MainWindowController* controller = nullptr;  // owned by the fixture until TearDown
    MainWindowWidget* view = nullptr;
    QList<OpenedDialog> dialogs;
    int quitRequests = 0;
};
