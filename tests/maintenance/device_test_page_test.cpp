// The developer page of the device link: what its buttons send and what it prints.
#include <QPushButton>
#include <QTest>

#include "maintenance_fixture.h"
#include "pages/device/test/device_test_view.h"
#include "route/app_navigator.h"
#include "route/app_pages.h"

namespace {

// Runs the page's controller on the shared fixture and collects its printed lines in a list
// instead of sending them to the console.
class DeviceTestPageTest : public MaintenanceFixture {
protected:
    void SetUp() override {
        MaintenanceFixture::SetUp();
        // The base fixture is set up before the controller starts, and TearDown goes the opposite
        // way: the page is closed and deleted first, then the base is taken down.
        page = new DeviceTestController();
        page->onInit();
        page->print = [this](const QString& line) { printed << line; };
    }
    void TearDown() override {
        page->onClose();
        delete page;
        MaintenanceFixture::TearDown();
    }
    // A discovery reply listing two machines. The tests expect the first, usb-PW1, to be the one
    // remembered.
    Json discoverReply() const {
        return {{"mid", "r1"}, {"subject", "Dev.Discover"}, {"reply_mid", "q"}, {"reply_subject", "Dev.Discover"},
                {"content", {{"code", 0}, {"message", "ok"},
                             {"data", {{"active_device", Json::array({{{"device_id", "usb-PW1"}}, {{"device_id", "usb-PW2"}}})}}}}}};
    }
    DeviceTestController* page = nullptr;
    QStringList printed;
};

TEST_F(DeviceTestPageTest, ADiscoveredMachineIsTheOneUsbConnectNames) {
    inject(discoverReply());
    page->usbConnect();
    ASSERT_EQ(sent.size(), 1u);
    // Compares the raw text, so the order of the keys counts as well. The discovered id appears
    // both as mid and as device_id.
    EXPECT_EQ(sentText[0], R"({"mid":"usb-PW1","subject":"Disp.Dev.Conn","content":{"device_id":"usb-PW1","connect_method":"USB"}})");
}

TEST_F(DeviceTestPageTest, ABluetoothScanPrintsThreeLinesAndRemembersTheName) {
    // Here the devices are plain strings, not objects with a device_id as in the USB discovery
    // reply.
    const Json scan = {{"mid", "r2"}, {"subject", "Dev.BleScan"}, {"reply_mid", "q"}, {"reply_subject", "Dev.BleScan"},
                       {"content", {{"code", 0}, {"data", {{"active_device", Json::array({"Cut-01", "Cut-02"})}}}}}};
    inject(scan);
    const QString text = QString::fromStdString(scan.dump());
    EXPECT_EQ(printed, (QStringList{QStringLiteral(" RCV:") + text, QStringLiteral("蓝牙设备扫描结果：") + text,
                                    QStringLiteral("初始化默认设备名称：Cut-01")}));
    // Connecting uses the name kept from the scan, the first of the two, without scanning again.
    page->bleConnect();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["subject"], "Disp.Dev.ConnectBleDevice");
    EXPECT_EQ(sent[0]["content"]["dev_name"], "Cut-01");
}

// Both cuts go to the discovered machine through device_id; only the USB one also replaces the
// mid. Once mid is removed, the two messages must be equal in full, which catches a difference in
// fields not named here.
TEST_F(DeviceTestPageTest, UsbCutSetsTheMidBluetoothCutKeepsTheTemplates) {
    inject(discoverReply());
    page->cut(true);
    page->cut(false);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["mid"], "usb-PW1");
    EXPECT_EQ(sent[1]["mid"], "986f6981-3e74-4316-8daa-6d71e2d4d819");
    for (const Json& j : sent) {
        EXPECT_EQ(j["content"]["device_id"], "usb-PW1");
        EXPECT_EQ(j["content"]["pressure"], "600") << "the rest as the template has it";
    }
    Json a = sent[0], b = sent[1];
    a.erase("mid");
    b.erase("mid");
    EXPECT_EQ(a, b);
}

TEST_F(DeviceTestPageTest, EveryLabelGoesToStandardOutput) {
    struct Case {
        Json message;
        std::vector<const char*> labels;
    };
    // Events are recognised by subject and replies by reply_subject. Several messages carry no
    // content at all, so the handler must print its label without reading any.
    const std::vector<Case> cases = {
        {{{"subject", "Event.Dev.WorkStatus"}}, {"设备工作状态："}},
        {{{"subject", "Event.Dev.DevStatus"}, {"content", {{"device_id", "x"}}}}, {"设备状态："}},
        {{{"subject", "Event.Dev.ConnectStatus"}, {"content", {{"connect_status", "Connection"}, {"device_id", "x"}}}},
         {"设备连接状态："}},
        {{{"reply_subject", "Ctrl.Task.RunSvg"}}, {"执行SVG图形切割："}},
        {{{"reply_subject", "Ctrl.Task.Stop"}}, {"任务暂停状态："}},
        {{{"subject", "Event.Task.Started"}}, {"任务开始状态："}},
        {{{"subject", "Event.Task.Progress"}}, {"切割任务更新进度状态："}},
        {{{"subject", "Event.Task.Completed"}}, {"任务切割完成状态："}},
        {{{"subject", "Event.Task.Suspend"}}, {"任务挂起状态："}},
        {{{"subject", "Event.Task.Recovered"}}, {"任务恢复状态："}},
        {{{"subject", "Event.Task.RunError"}}, {"任务执行出错："}},
    };
    // The real console: captured standard output.
    page->print = DeviceTestController().print;
    for (const Case& k : cases) {
        const QString text = QString::fromStdString(k.message.dump());
        ::testing::internal::CaptureStdout();
        page->handleMessage(text);
        const QString out = QString::fromStdString(::testing::internal::GetCapturedStdout());
        // Each message is first echoed unchanged after the RCV prefix, then once more after its
        // label, with a line end each time.
        QString expected = QStringLiteral(" RCV:") + text + QLatin1Char('\n');
        for (const char* label : k.labels) expected += QString::fromUtf8(label) + text + QLatin1Char('\n');
        EXPECT_EQ(out, expected) << text.toStdString();
    }
}

TEST_F(DeviceTestPageTest, ThePageHasTwoColumnsOfButtons) {
    // The view borrows the controller: it is destroyed at the end of the test, and TearDown
    // deletes the page afterwards, so the view must not delete it too.
    DeviceTestView view(page);
    view.resize(1000, 700);
    view.show();
    // The columns and the search button are found by object name, so renaming them in the view
    // breaks this test.
    QWidget* usb = view.findChild<QWidget*>(QStringLiteral("usbColumn"));
    QWidget* ble = view.findChild<QWidget*>(QStringLiteral("bluetoothColumn"));
    ASSERT_TRUE(usb && ble);
    EXPECT_EQ(usb->findChildren<QPushButton*>().size(), 6);
    EXPECT_EQ(ble->findChildren<QPushButton*>().size(), 6);
    auto* search = ble->findChild<QPushButton*>(QStringLiteral("search"));
    // A real click runs the whole path from the button through the controller to the sent message.
    QTest::mouseClick(search, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["subject"], "Disp.Dev.BleScan");
}

}  // namespace

namespace {

TEST_F(DeviceTestPageTest, ThePageIsTheScreenOfItsRouteName) {
    const AppRoute* found = nullptr;
    for (const AppRoute& r : AppPages::routes())
        if (r.name == QStringLiteral("/pages/device/test")) found = &r;
    ASSERT_TRUE(found);
    // The route's binding makes the controller and its page builder makes the screen around it.
    // The controller is declared first so that it outlives the screen, as locals are destroyed in
    // reverse order.
    std::unique_ptr<ScreenController> controller(found->binding());
    auto* typed = qobject_cast<DeviceTestController*>(controller.get());
    ASSERT_TRUE(typed);
    std::unique_ptr<QWidget> screen(found->page(controller.get()));
    auto* view = qobject_cast<DeviceTestView*>(screen.get());
    ASSERT_TRUE(view);
    // The screen has to use the very controller it was given, not one it created itself.
    EXPECT_EQ(view->controller(), typed);
    EXPECT_EQ(view->titleLabel()->text(), StringExt::localString("MACHINE_CALIBRATION"));
    screen->resize(1000, 700);
    screen->show();
    testutil::drainEvents();
    // Saves a picture of the screen only when the variable names a folder; an ordinary run writes
    // no file. Events are drained beforehand so that pending layout and painting are done.
    if (const QByteArray look = qgetenv("PENWICK_LOOK_DIR"); !look.isEmpty())
        screen->grab().save(QString::fromLocal8Bit(look) + QStringLiteral("/device_test_page.png"));
}

}  // namespace
