// The connect dialog against the stand-in driver service and the cloud stand-in, walked through as
// a user would: type, medium, tutorial, search, connect, the connected list, disconnect.
// With PENWICK_CONNECT_SHOTS set to a folder, each step's picture is saved there.
#include "simulated_fixture.h"

namespace {

class EndToEnd : public SimulatedConnectFixture {
protected:
    void TearDown() override {
        dialog.reset();
        SimulatedConnectFixture::TearDown();
    }
    DeviceConnectController* c() { return dialog->controller(); }
    void walk(int mediumTile, ConnectMode mode, const QString& label) {
        walkDialog(dialog.get(), mediumTile, mode, label, dialog.get(), mode == ConnectMode::usb ? "" : "b");
    }
    void shot(const char* name) { SimulatedConnectFixture::shot(dialog.get(), QString::fromLatin1(name)); }

    std::unique_ptr<DeviceConnectWidget> dialog;
};

}  // namespace

TEST_F(EndToEnd, ConnectOverUsbThenBluetoothAndDisconnect) {
    // The machine types, as the main window loads them at start-up.
    { MachineChooseView loader([](int) {}, QString()); }
    ASSERT_TRUE(testutil::waitUntil([] { return DeviceManager::instance().deviceTypes.size() == 3; }));
    dialog = std::make_unique<DeviceConnectWidget>();
    dialog->resize(960, 640);
    dialog->show();
    ASSERT_NO_FATAL_FAILURE(walk(0, ConnectMode::usb, QStringLiteral("SimCutter Mini_0002")));
    ASSERT_EQ(DeviceManager::instance().devices.size(), 1);
    ASSERT_TRUE(testutil::waitUntil([&] { return server.requestsTo("/software_v2/device/initial/init").size() == 1; }));

    ASSERT_NO_FATAL_FAILURE(click(dialog->bottomButton()));  // CONNECT_MORE
    ASSERT_TRUE(testutil::waitUntil([&] { return c()->connectType == ConnectType::selectDeviceType; }));
    ASSERT_NO_FATAL_FAILURE(walk(1, ConnectMode::bluetooth, QStringLiteral("SimCutter-0001")));
    EXPECT_EQ(DeviceManager::instance().devices.size(), 2);
    EXPECT_EQ(dialog->stepContent()->findChildren<QWidget*>(QStringLiteral("connectedLine")).size(), 2);

    const auto lines = dialog->stepContent()->findChildren<QPushButton*>(QStringLiteral("DISCONNECT"));
    ASSERT_EQ(lines.size(), 2);
    lines[0]->click();
    ASSERT_TRUE(testutil::waitUntil([&] { return DeviceManager::instance().devices.size() == 1; }));
    ASSERT_TRUE(testutil::waitUntil([&] {
        return dialog->stepContent()->findChildren<QWidget*>(QStringLiteral("connectedLine")).size() == 1;
    }));
    shot("7-after-disconnect");
}
