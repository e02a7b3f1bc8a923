// A new user's way to a connected machine, from the real main window: EQUIPMENT >
// DEVICE_CONNECTION opens the connect dialog, which is walked with mouse clicks over USB and then
// over Bluetooth against the stand-in machines; the EQUIPMENT entry then shows CONNECTED, and
// DISCONNECT in a new opening of the dialog takes the machine away again.
#include <QApplication>

#include "foundation/manager/user_info_manager.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/main_window/main_window_widget.h"
#include "platform/window_manager.h"
#include "simulated_fixture.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/popover/popover_button.h"

namespace {

class MainWindowWalk : public SimulatedConnectFixture {
protected:
    void SetUp() override {
        SimulatedConnectFixture::SetUp();
        GlobalInstance::instance().paths = AppPaths::under(dir.path());
        LoggerManager::instance().setCacheDir(dir.path());
        UserInfoManager::instance().reset();
        WindowManager::instance().setPreventClose(true);
        window = std::make_unique<AppWindow>(WindowManager::instance(), keys);
        ModalRoute::setMainWindow(window.get());
        controller = new MainWindowController();
        controller->urlLauncher = [](const QString&) { return true; };
        controller->onInit();
        view = new MainWindowWidget(controller);
        window->setCentralWidget(view);
        window->resize(1280, 800);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        controller->onReady();
    }
    void TearDown() override {
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        testutil::drainEvents();
        controller->onClose();
        delete controller;
        window.reset();
        ModalRoute::setMainWindow(nullptr);
        testutil::drainEvents();
        WindowManager::instance().setPreventClose(false);
        UserInfoManager::instance().reset();
        SimulatedConnectFixture::TearDown();
    }

    // Opens EQUIPMENT and answers its entries.
    QList<MainMenuItem*> openEquipment() {
        QTest::mouseClick(view->equipmentMenu(), Qt::LeftButton);
        ModalRoute* route = view->equipmentMenu()->lastPopover().route();
        if (!route) return {};
        testutil::waitUntil([&] { return route->isVisible(); });
        return route->findChildren<MainMenuItem*>();
    }
    // The connect dialog of the open dialog route, once shown.
    DeviceConnectWidget* openedDialog() {
        DeviceConnectWidget* found = nullptr;
        testutil::waitUntil([&] {
            for (ModalRoute* r : ModalRoute::openRoutes())
                if (auto* d = r->findChild<DeviceConnectWidget*>(); d && d->isVisible()) found = d;
            return found != nullptr;
        });
        return found;
    }
    void openConnectDialog(const char* shotName) {
        const QList<MainMenuItem*> items = openEquipment();
        ASSERT_FALSE(items.isEmpty());
        ASSERT_EQ(items[0]->item().action, CommonToolAction::deviceConnect);
        shot(window.get(), QString::fromLatin1(shotName));
        QTest::mouseClick(items[0], Qt::LeftButton);
        dialog = openedDialog();
        ASSERT_NE(dialog, nullptr);
    }

    std::unique_ptr<AppWindow> window;
    MainWindowController* controller = nullptr;
    MainWindowWidget* view = nullptr;
    QPointer<DeviceConnectWidget> dialog;
};

}  // namespace

TEST_F(MainWindowWalk, FromTheEquipmentMenuToConnectedMachinesAndBack) {
    // The main window loads the machine types at start-up.
    ASSERT_TRUE(testutil::waitUntil([] { return DeviceManager::instance().deviceTypes.size() == 3; }));
    openConnectDialog("m0-menu");
    EXPECT_EQ(ControllerRegistry::instance().find<DeviceConnectController>(), dialog->controller());
    // A click outside the dialog does not close it.
    const QPoint outside(5, window->height() - 5);
    QWidget* barrier = window->childAt(outside);
    ASSERT_NE(barrier, nullptr);
    ASSERT_FALSE(dialog->isAncestorOf(barrier));
    QTest::mouseClick(barrier, Qt::LeftButton, {}, barrier->mapFrom(window.get(), outside));
    testutil::drainEvents();
    ASSERT_FALSE(dialog.isNull());

    ASSERT_NO_FATAL_FAILURE(walkDialog(dialog, 0, ConnectMode::usb, QStringLiteral("SimCutter Mini_0002"), window.get(), "m-usb-"));
    ASSERT_EQ(DeviceManager::instance().devices.size(), 1);
    ASSERT_NO_FATAL_FAILURE(click(dialog->bottomButton()));  // CONNECT_MORE
    ASSERT_TRUE(testutil::waitUntil([&] { return dialog->controller()->connectType == ConnectType::selectDeviceType; }));
    ASSERT_NO_FATAL_FAILURE(walkDialog(dialog, 1, ConnectMode::bluetooth, QStringLiteral("SimCutter-0001"), window.get(), "m-ble-"));
    ASSERT_EQ(DeviceManager::instance().devices.size(), 2);
    EXPECT_EQ(dialog->stepContent()->findChildren<QWidget*>(QStringLiteral("connectedLine")).size(), 2);

    // DONE closes the dialog; its controller goes with it.
    ASSERT_NO_FATAL_FAILURE(click(dialog->doneButton()));
    ASSERT_TRUE(testutil::waitUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(ControllerRegistry::instance().find<DeviceConnectController>(), nullptr);

    // EQUIPMENT now shows the first entry as connected.
    QList<MainMenuItem*> items = openEquipment();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_TRUE(items[0]->showsConnected());
    shot(window.get(), QStringLiteral("m7-menu-connected"));
    QTest::mouseClick(items[0], Qt::LeftButton);

    // The next opening starts at the connected list; DISCONNECT takes a machine away.
    dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return dialog->controller()->connectType == ConnectType::alreadyConnectDevice; }));
    ASSERT_TRUE(testutil::waitUntil([&] {
        return dialog->stepContent()->findChildren<QWidget*>(QStringLiteral("connectedLine")).size() == 2;
    }));
    shot(window.get(), QStringLiteral("m8-reopened"));
    for (int left = 2; left > 0; --left) {
        // The dialog may still be rebuilding from a refresh: take the links of the build on screen.
        QList<QPushButton*> lines;
        ASSERT_TRUE(testutil::waitUntil([&] {
            lines.clear();
            for (QPushButton* b : dialog->findChildren<QPushButton*>(QStringLiteral("DISCONNECT")))
                if (b->isVisible()) lines.append(b);
            return lines.size() == left;
        }));
        ASSERT_NO_FATAL_FAILURE(click(lines[0]));
        ASSERT_TRUE(testutil::waitUntil([&] { return DeviceManager::instance().devices.size() == left - 1; }));
        ASSERT_TRUE(testutil::waitUntil([&] {
            return dialog->stepContent()->findChildren<QWidget*>(QStringLiteral("connectedLine")).size() == left - 1;
        }));
    }
    shot(window.get(), QStringLiteral("m9-all-disconnected"));
    EXPECT_NE(dialog->stepContent()->findChild<QLabel*>(QStringLiteral("noMachine")), nullptr);
    ASSERT_NO_FATAL_FAILURE(click(dialog->doneButton()));
    ASSERT_TRUE(testutil::waitUntil([&] { return dialog.isNull(); }));
    items = openEquipment();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_FALSE(items[0]->showsConnected());
}
