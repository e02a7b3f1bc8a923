// The connect dialog against the stand-in driver service and the cloud stand-in, walked through as
// a user would: type, medium, tutorial, search, connect, the connected list, disconnect.
// With PENWICK_CONNECT_SHOTS set to a folder, each step's picture is saved there.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "connect_fixture.h"
#include "cutterlink_plugin_ffi/cutterlink_plugin.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_connect_controller.h"
#include "pages/device/connect/device_connect_widget.h"
#include "pages/device/connect/machine_choose_view.h"

namespace {

class EndToEnd : public ConnectFixture {
protected:
    void SetUp() override {
        ConnectFixture::SetUp();
        QDir(_dir.path()).mkpath(QStringLiteral("Resources"));
        QDir(_dir.path()).mkpath(QStringLiteral("cache"));
        initDriverServer(_dir.path() + "/Resources", _dir.path() + "/cache", &DeviceManager::routeMessage,
                         QStringLiteral(CUTTERLINK_LIBRARY_PATH));
        Cutterlink::setSender([this](const QString& text) {
            sent.push_back(Json::parse(text.toStdString()));
            return Cutterlink::sendToService(text);
        });
        const std::string s = R"({"op":"load_scenario","scenario":{"tick_ms":0,"machines":[)"
                              R"({"sn":"PW2024000001","product_name":"SimCutter One","mainctrl":"S","ble_name":"SimCutter-0001","usb":true,"ble":true},)"
                              R"({"sn":"PW2024000002","product_name":"SimCutter Mini","mainctrl":"G","usb":true,"ble":false}]}})";
        ASSERT_EQ(Cutterlink::simControl(QString::fromStdString(s)), 0);
    }
    void TearDown() override {
        dialog.reset();
        EXPECT_TRUE(Cutterlink::shutdown());
        ConnectFixture::TearDown();
    }
    void shot(const char* name) {
        testutil::drainEvents();
        const QString dir = qEnvironmentVariable("PENWICK_CONNECT_SHOTS");
        if (!dir.isEmpty()) dialog->grab().save(dir + QStringLiteral("/") + QString::fromLatin1(name) + QStringLiteral(".png"));
    }
    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
    }
    StepBtnView* bottom() { return static_cast<StepBtnView*>(dialog->bottomButton()); }
    DeviceConnectController* c() { return dialog->controller(); }

    // Type, medium, tutorial, search, CONNECT1 on the first row, CONTINUE.
    void walk(int mediumTile, ConnectMode mode, const QString& label) {
        auto* picker = qobject_cast<MachineChooseView*>(dialog->stepContent());
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(testutil::waitUntil([&] { return picker->tiles().size() == 3; }));
        shot(mode == ConnectMode::usb ? "1-type" : "b1-type");
        click(picker->nextButton());
        ASSERT_TRUE(testutil::waitUntil([&] { return c()->connectType == ConnectType::selectConnectType; }));
        click(dialog->mediumTiles()[mediumTile]);
        ASSERT_TRUE(testutil::waitUntil([&] { return c()->connectMode == mode; }));
        shot(mode == ConnectMode::usb ? "2-medium" : "b2-medium");
        click(bottom());
        ASSERT_TRUE(testutil::waitUntil([&] { return c()->connectType == ConnectType::ready; }));
        ASSERT_TRUE(testutil::waitUntil([&] { return !c()->tutorialList.isEmpty(); }));
        c()->update({DeviceConnectController::kRefreshId});
        shot(mode == ConnectMode::usb ? "3-tutorial" : "b3-tutorial");
        click(bottom());
        ASSERT_TRUE(testutil::waitUntil([&] { return c()->connectType == ConnectType::scanSuccess; }));
        shot(mode == ConnectMode::usb ? "4-found" : "b4-found");
        QWidget* row = nullptr;
        for (QWidget* r : dialog->stepContent()->findChildren<QWidget*>(QStringLiteral("deviceItem")))
            if (r->findChild<QLabel*>(QStringLiteral("label"))->text() == label) row = r;
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(bottom()->isInert(), DeviceManager::instance().devices.isEmpty());
        row->findChild<QPushButton*>(QStringLiteral("connect"))->click();
        ASSERT_TRUE(testutil::waitUntil([&] { return !bottom()->isInert(); }));
        shot(mode == ConnectMode::usb ? "5-connected" : "b5-connected");
        click(bottom());
        ASSERT_TRUE(testutil::waitUntil([&] { return c()->connectType == ConnectType::alreadyConnectDevice; }));
        shot(mode == ConnectMode::usb ? "6-list" : "b6-list");
    }

    std::unique_ptr<DeviceConnectWidget> dialog;

private:
    QTemporaryDir _dir;
};

}  // namespace

TEST_F(EndToEnd, ConnectOverUsbThenBluetoothAndDisconnect) {
    // The machine types, as the main window loads them at start-up.
    { MachineChooseView loader([](int) {}, QString()); }
    ASSERT_TRUE(testutil::waitUntil([] { return DeviceManager::instance().deviceTypes.size() == 3; }));
    dialog = std::make_unique<DeviceConnectWidget>();
    dialog->resize(960, 640);
    dialog->show();
    walk(0, ConnectMode::usb, QStringLiteral("SimCutter Mini_0002"));
    ASSERT_EQ(DeviceManager::instance().devices.size(), 1);
    ASSERT_TRUE(testutil::waitUntil([&] { return server.requestsTo("/software_v2/device/initial/init").size() == 1; }));

    click(dialog->bottomButton());  // CONNECT_MORE
    ASSERT_TRUE(testutil::waitUntil([&] { return c()->connectType == ConnectType::selectDeviceType; }));
    walk(1, ConnectMode::bluetooth, QStringLiteral("SimCutter-0001"));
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
