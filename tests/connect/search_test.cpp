// The embeddable machine search against injected driver messages.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "connect_fixture.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_search_controller.h"
#include "pages/device/connect/device_search_widget.h"
#include "foundation/utils/public_util.h"

namespace {

// Drives the machine search dialog and its controller with injected driver messages and checks
// rows, panels, outgoing messages and server records. A test usually prepares DeviceManager first,
// because opening the dialog reads the connected machines and the stored results, then calls
// open() and acts on the controller or clicks. Replies such as scanReply and discoverReply fill
// the rows, while connected and disconnected change their status and the manager's device list.
// Messages sent to the driver collect in sent, which some tests clear to look at one step alone.
class SearchTest : public ConnectFixture {
protected:
    std::unique_ptr<DeviceSearchWidget> open() {
        auto w = std::make_unique<DeviceSearchWidget>([this] { ++completes; });
        w->resize(900, 700);
        w->show();
        // Lets work queued by opening finish, so tests start from a settled dialog.
        testutil::drainEvents();
        return w;
    }
    static QStringList rowLabels(DeviceSearchController* c) {
        QStringList out;
        // Keeps list order, so comparisons check the order of the rows as well as their names.
        for (const auto& r : c->deviceList) out << r.label();
        return out;
    }
    static void storeScan(const Json& names) {
        // Has the shape of a driver's reply, with the names under content, data, active_device.
        // Call it before open(), which either uses the stored scan or drops it.
        DeviceManager::instance().lastScanModel = DeviceModel::fromJson(
            {{"mid", "s"}, {"reply_mid", "q"}, {"content", {{"code", 0}, {"data", {{"active_device", names}}}}}});
    }
    int completes = 0;
    const Json bleA = machine("dev-a", "SNA0001111", "Cut-A", true);
    const Json bleB = machine("dev-b", "SNB0002222", "Cut-B", true);
    // The empty Bluetooth name matters: the row gets its label from the serial number instead, and
    // the connection record gets type 0.
    const Json usbC = machine("dev-c", "SNC0003333", "", false);
};

}  // namespace

TEST_F(SearchTest, OpenedWithABluetoothMachineShowsTheStoredNames) {
    listMachine(bleA);
    // The empty name in the middle must be skipped, so three names give two rows.
    storeScan({"Cut-A", "", "Cut-B"});
    auto w = open();
    auto* c = w->controller();
    EXPECT_EQ(c->connectMode, ConnectMode::bluetooth);
    EXPECT_EQ(c->searchStatus, SearchStatus::searchSuccess);
    EXPECT_EQ(rowLabels(c), (QStringList{"Cut-A", "Cut-B"}));
    // Cut-A is the name of the listed machine, so its row starts as connected; Cut-B was only seen
    // by the scan.
    EXPECT_EQ(c->deviceList[0].connectStatus, ConnectStatus::success);
    EXPECT_EQ(c->deviceList[1].connectStatus, ConnectStatus::normal);
    auto* tabs = qobject_cast<ConnectTabHeadView*>(w->panel()->header());
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->segment(ConnectMode::bluetooth)->isChecked());
}

TEST_F(SearchTest, OpenedWithNothingConnectedDropsTheStoredResults) {
    storeScan({"Cut-A"});
    DeviceManager::instance().lastDiscoverModel = DeviceManager::instance().lastScanModel;
    auto w = open();
    EXPECT_FALSE(DeviceManager::instance().lastScanModel);
    EXPECT_FALSE(DeviceManager::instance().lastDiscoverModel);
    EXPECT_EQ(w->controller()->searchStatus, SearchStatus::normal);
    // Passes if the button is disabled or inert; it fails only when the button is enabled and not
    // inert.
    EXPECT_FALSE(static_cast<StepBtnView*>(w->panel()->mainButton())->isEnabled() &&
                 !static_cast<StepBtnView*>(w->panel()->mainButton())->isInert());
    // Changing to Bluetooth must not bring the dropped names back.
    w->controller()->updateConnectMode(ConnectMode::bluetooth);
    EXPECT_EQ(w->controller()->searchStatus, SearchStatus::normal);
}

TEST_F(SearchTest, ScanRepliesDecideBetweenRowsAndNothingFound) {
    auto w = open();
    auto* c = w->controller();
    c->updateConnectMode(ConnectMode::bluetooth);
    w->panel()->content()->findChild<QPushButton*>(QStringLiteral("SEARCH"))->click();
    testutil::drainEvents();
    EXPECT_EQ(c->searchStatus, SearchStatus::searching);
    EXPECT_EQ(subjects(), std::vector<std::string>{"Disp.Dev.BleScan"});
    // A reply holding nothing but empty names counts as nothing found.
    scanReply({"", ""});
    EXPECT_EQ(c->searchStatus, SearchStatus::searchFail);
    EXPECT_EQ(w->panel()->content()->objectName(), QStringLiteral("searchFailWidget"));
    // Set by hand so that the next reply can be seen to clear it.
    c->isResearch = true;
    scanReply({"Cut-B"});
    EXPECT_FALSE(c->isResearch);
    EXPECT_EQ(c->searchStatus, SearchStatus::searchSuccess);
    EXPECT_EQ(rowLabels(c), QStringList{"Cut-B"});
}

TEST_F(SearchTest, ConnectingASecondBluetoothMachineDisconnectsTheFirstBeforehand) {
    listMachine(bleA);
    storeScan({"Cut-A", "Cut-B"});
    auto w = open();
    auto* c = w->controller();
    // Drops whatever opening has sent, so that only the messages of the connect remain.
    sent.clear();
    c->deviceOperation(DeviceConnect::connect, c->deviceList[1]);
    ASSERT_EQ(subjects().size(), 2u);
    // The order is the point: the old machine's disconnect has to leave before the new machine's
    // connect.
    EXPECT_EQ(subjects()[0], "Disp.Dev.Disconn");
    EXPECT_EQ(sent[0]["content"].value("device_id", std::string()), "dev-a");
    EXPECT_EQ(subjects()[1], "Disp.Dev.ConnectBleDevice");
    // The first machine leaves the list at once, with no disconnection message from the driver
    // injected.
    EXPECT_TRUE(DeviceManager::instance().devices.isEmpty());
    EXPECT_EQ(c->deviceList[0].connectStatus, ConnectStatus::normal);
    EXPECT_EQ(c->deviceList[1].connectStatus, ConnectStatus::pending);
    // Only this message turns the pending row into a connected one; sending the request was not
    // enough.
    connected(bleB);
    EXPECT_EQ(c->deviceList[1].connectStatus, ConnectStatus::success);
    ASSERT_EQ(DeviceManager::instance().devices.size(), 1);
    EXPECT_EQ(DeviceManager::instance().devices[0].bleName, QStringLiteral("Cut-B"));
}

TEST_F(SearchTest, UsbConnectDisconnectsNothingAndAUsbDisconnectionRemovesTheRow) {
    listMachine(bleA);
    auto w = open();
    auto* c = w->controller();
    c->updateConnectMode(ConnectMode::usb);
    discoverReply(Json::array({usbC}));
    // With no Bluetooth name the label ends in the last four characters of the serial number:
    // SNC0003333 gives 3333.
    ASSERT_EQ(rowLabels(c), QStringList{"SimCutter_3333"});
    sent.clear();
    c->deviceOperation(DeviceConnect::connect, c->deviceList[0]);
    // Comparing the whole list shows that no disconnect was sent, although bleA is still listed.
    EXPECT_EQ(subjects(), std::vector<std::string>{"Disp.Dev.Conn"});
    connected(usbC);
    EXPECT_EQ(c->deviceList[0].connectStatus, ConnectStatus::success);
    disconnected(usbC);
    // A USB row goes away with its machine, and with no rows left the search returns to its idle
    // state.
    EXPECT_TRUE(c->deviceList.isEmpty());
    EXPECT_EQ(c->searchStatus, SearchStatus::normal);
}

TEST_F(SearchTest, ABluetoothDisconnectionResetsTheRow) {
    listMachine(bleA);
    storeScan({"Cut-A"});
    auto w = open();
    auto* c = w->controller();
    ASSERT_EQ(c->deviceList[0].connectStatus, ConnectStatus::success);
    disconnected(bleA);
    // Unlike a USB row, a Bluetooth row stays in the list and only loses its connected status.
    ASSERT_EQ(c->deviceList.size(), 1);
    EXPECT_EQ(c->deviceList[0].connectStatus, ConnectStatus::normal);
}

TEST_F(SearchTest, RefusedConnectsFailThePendingRows) {
    storeScan({"Cut-A", "Cut-B"});
    // With no machine connected, opening would drop the stored scan and there would be no rows. A
    // USB machine keeps it without marking either name as connected.
    listMachine(usbC);
    auto w = open();
    auto* c = w->controller();
    c->updateConnectMode(ConnectMode::bluetooth);
    c->deviceOperation(DeviceConnect::connect, c->deviceList[0]);
    // The refusal names no machine, so the row to fail is found by its pending status. The second
    // row was never pending and stays as it was.
    inject({{"mid", "f"}, {"reply_mid", "q"}, {"reply_subject", "Dev.ConnectBleDevice"},
            {"content", {{"code", 1}, {"data", Json::object()}}}});
    EXPECT_EQ(c->deviceList[0].connectStatus, ConnectStatus::failure);
    EXPECT_EQ(c->deviceList[1].connectStatus, ConnectStatus::normal);
}

TEST_F(SearchTest, FirmwarePurposeNeedsAUsbConnection) {
    listMachine(bleA);
    // No dialog runs this controller, so the test makes the calls itself: onInit before the panel
    // is built, onReady after it, onClose at the end.
    DeviceSearchController c;
    c.onInit();
    CustomDeviceSearchWidget panel([] {}, QStringLiteral("NEXT"), DeviceSearchController::kFirmwareUpdate, &c);
    c.onReady();
    // For this purpose the header is a plain label instead of the tabs, so there is no way to
    // choose Bluetooth there.
    auto* header = qobject_cast<QLabel*>(panel.header());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), QStringLiteral("USB"));
    EXPECT_EQ(c.connectMode, ConnectMode::usb);
    // The listed Bluetooth machine isn't enough to unlock the button.
    EXPECT_TRUE(static_cast<StepBtnView*>(panel.mainButton())->isInert());
    connected(usbC);
    EXPECT_TRUE(c.usbConnected);
    EXPECT_FALSE(static_cast<StepBtnView*>(panel.mainButton())->isInert());
    c.onClose();
}

TEST_F(SearchTest, RecordsOfAConnection) {
    auto w = open();
    auto* c = w->controller();
    QDateTime t = QDateTime::fromSecsSinceEpoch(1760000000);
    // The controller's clock reads t by reference, so moving t below moves the controller's time
    // without any waiting.
    c->now = [&t] { return t; };
    // Connected from elsewhere: no start here, so no duration.
    connected(usbC);
    c->updateConnectMode(ConnectMode::bluetooth);
    scanReply({"Cut-B"});
    c->deviceOperation(DeviceConnect::connect, c->deviceList[0]);
    // The duration is recorded in whole seconds with the rest cut off: 3900 ms gives 3, not 4.
    t = t.addMSecs(3900);
    connected(bleB);
    ASSERT_TRUE(testutil::waitUntil([&] { return server.requestsTo("/software_v2/record/device/recording").size() == 2 &&
                                                  server.requestsTo("/software_v2/device/initial/init").size() == 2; }));
    // Posts may reach the server in either order: pick them by machine.
    auto bySn = [](std::vector<Json> bodies, const char* key, const char* sn) {
        // Answers the first body whose key holds the serial number, or an empty value when there
        // is none.
        for (auto& b : bodies)
            if (b.value(key, std::string()) == sn) return b;
        return Json();
    };
    const auto usage = bodiesTo("/software_v2/record/device/recording");
    const Json usb = bySn(usage, "deviceSn", "SNC0003333"), ble = bySn(usage, "deviceSn", "SNB0002222");
    EXPECT_EQ(usb["behaviorCode"], "USB_CONNECTION_DEVICE");
    EXPECT_EQ(usb["executionDuration"], 0);
    EXPECT_EQ(ble["behaviorCode"], "BLUETOOTH_CONNECTION_DEVICE");
    EXPECT_EQ(ble["executionDuration"], 3);
    EXPECT_EQ(ble["status"], 1);
    EXPECT_EQ(ble["behaviorType"], 0);
    const auto records = bodiesTo("/software_v2/device/initial/init");
    const Json usbRecord = bySn(records, "productSerialNumber", "SNC0003333");
    const Json bleRecord = bySn(records, "productSerialNumber", "SNB0002222");
    std::vector<std::string> keys;
    for (auto it = usbRecord.begin(); it != usbRecord.end(); ++it) keys.push_back(it.key());
    // Guards the range of five keys taken next. Their order is checked too, while keys after the
    // fifth are left open.
    ASSERT_GE(keys.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 5),
              (std::vector<std::string>{"instanceStatus", "type", "productModel", "productName", "productSerialNumber"}));
    EXPECT_EQ(usbRecord["instanceStatus"], 1);
    EXPECT_EQ(usbRecord["type"], 0);  // empty Bluetooth name
    EXPECT_EQ(bleRecord["type"], 1);
    EXPECT_EQ(bleRecord["productModel"], "V2");
    EXPECT_EQ(bleRecord["productName"], "SimCutter");
}

TEST_F(SearchTest, ResubscribingDoesNotDoubleTheHandlers) {
    auto w = open();
    auto* c = w->controller();
    // If each call added another handler, the single reply below would cause several rebuilds
    // instead of one.
    c->initSubscription();
    c->initSubscription();
    QObject owner;
    int rebuilds = 0;
    c->registerRefresh(DeviceSearchController::kSearchWidgetId, &owner, [&] { ++rebuilds; });
    scanReply({"Cut-B"});
    EXPECT_EQ(rebuilds, 1);
    c->onClose();
    // After onClose the same reply must reach no handler, so the count stays at 1.
    scanReply({"Cut-B"});
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(SearchTest, CloseAndTheMainButtonBothComplete) {
    // A connected machine is needed for the main button to react; without one it is inert.
    listMachine(usbC);
    auto w = open();
    EXPECT_EQ(w->box()->size(), QSize(640, 490));
    w->closeButton()->click();
    QTest::mouseClick(static_cast<StepBtnView*>(w->panel()->mainButton()), Qt::LeftButton);
    // Both clicks report through the same callback, so the count must reach 2. The macro keeps
    // checking for a while, as a report may come late.
    QTRY_COMPARE(completes, 2);
}

TEST_F(SearchTest, TheSearchDialogShowsEachPanelInTurn) {
    auto w = open();
    DeviceSearchController* c = w->controller();
    CustomDeviceSearchWidget* panel = w->panel();
    EXPECT_EQ(panel->content()->objectName(), QStringLiteral("notConnectWidget"));
    EXPECT_TRUE(static_cast<StepBtnView*>(panel->mainButton())->isInert());
    shot(w.get(), QStringLiteral("s1-idle"));

    QTest::mouseClick(panel->content()->findChild<QPushButton*>(QStringLiteral("SEARCH")), Qt::LeftButton);
    testutil::drainEvents();
    // The dialog starts on USB, where a search sends Discover; on Bluetooth it sends BleScan.
    EXPECT_EQ(subjects(), std::vector<std::string>{"Disp.Dev.Discover"});
    EXPECT_EQ(panel->content()->objectName(), QStringLiteral("connecttingWidget"));
    shot(w.get(), QStringLiteral("s2-searching"));

    discoverReply(Json::array({usbC}));
    // The panel changes its content widget between steps, so content() is asked again instead of
    // keeping an old pointer. The cast shows that the rows are what is shown now.
    auto* rows = qobject_cast<ConnectContentWidget*>(panel->content());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->rows().size(), 1);
    EXPECT_EQ(rows->guideLine(), nullptr);  // the panel shows its own guide line
    shot(w.get(), QStringLiteral("s3-found"));

    QTest::mouseClick(rows->searchMoreButton(), Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_TRUE(c->isResearch);
    // An empty result replaces the machine found before with the nothing-found panel.
    discoverReply(Json::array());
    EXPECT_EQ(panel->content()->objectName(), QStringLiteral("searchFailWidget"));
    shot(w.get(), QStringLiteral("s4-nothing-found"));
}

TEST_F(SearchTest, TheGuideLinksOpenTheHelpArticleOnTheConfiguredSite) {
    GlobalInstance::instance().preferences()->setString(QString::fromLatin1(HttpApi::kPublicSiteRootKey),
                                                        QStringLiteral("https://help.penwick.test"));
    // The new site root takes effect with the reload, so the preference has to be stored first.
    HttpApi::reload();
    QStringList opened;
    // Catches the addresses instead of opening a browser. It refers to the local list, so it is
    // taken out again at the end of the test.
    PublicUtil::setLauncher([&](const QUrl& u) {
        opened << u.toString();
        return true;
    });
    auto dialog = open();
    // Built alone and without any machines: here the widget shows its own guide line, which it
    // leaves out inside the search panel.
    ConnectContentWidget rows({}, {}, false, false, {});
    rows.resize(480, 300);
    rows.show();
    struct Place {
        const char* what;
        QWidget* guide;
    };
    const Place places[] = {{"the search panel", dialog->panel()->findChild<QWidget*>(QStringLiteral("notConnectDeviceGuide"))},
                            {"the rows of the connect dialog", rows.guideLine()}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        ASSERT_NE(p.guide, nullptr);
        auto* text = p.guide->findChild<QLabel*>(QStringLiteral("guideText"));
        ASSERT_NE(text, nullptr);
        // Cleared for each place, so the comparison also shows that one click opens exactly one
        // address.
        opened.clear();
        // MORE_INFORMATION is the text's last word: click near its right end.
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 6, text->height() / 2));
        EXPECT_EQ(opened, QStringList{QStringLiteral("https://help.penwick.test/app-help/detail?id=1684764141920768002")});
    }
    PublicUtil::setLauncher(nullptr);
}
