// The machine card: the chosen machine, the labels, the selector's pop-up and the connection
// dialog's completion.
#include "output_panels_fixture.h"
#include "widgets/popover/popover.h"

namespace {
// No connection info is set, and the card labels such a machine as USB.
DeviceInfoModel cardMachine(const QString& id, const QString& name, const QString& sn) {
    DeviceInfoModel d;
    d.deviceId = id;
    d.productName = name;
    d.deviceSn = sn;
    return d;
}
}  // namespace

TEST_F(OutputPanelsTest, machineLabelsNameTheConnection) {
    // The label joins the product name and the last four characters of the serial number: K and
    // SN0012345678 give K_5678.
    EXPECT_EQ(_DeviceCardWidget::_getDeviceName(cardMachine("a", "K", "SN0012345678")), "K_5678(USB)");
    // With a Bluetooth connection the machine's bleName replaces both product name and serial, so
    // the short SN1 never shows.
    DeviceInfoModel ble = cardMachine("b", "K", "SN1");
    ble.bleName = QStringLiteral("Tessa");
    ActiveDevice info;
    info.connType = std::make_shared<BleConnType>();
    ble.connectInfo = info;
    EXPECT_EQ(_DeviceCardWidget::_getDeviceName(ble), "Tessa(" + local("BLUETOOTH") + ")");
    EXPECT_EQ(_DeviceCardWidget::_getDeviceName(std::nullopt), "");
}

TEST_F(OutputPanelsTest, theCardChoosesTheNewestOfTwoMachines) {
    openPanels(false);
    DeviceManager::instance().devices = {cardMachine("new", "K", "SN0000000002"), cardMachine("old", "K", "SN0000000001")};
    // With no machine chosen beforehand, the card has to choose while it is being constructed. It
    // takes the first entry of the list and writes its id to the hub's cutArgs as well.
    hub().selectedDevice.reset();
    _DeviceCardWidget card;
    EXPECT_TRUE(card.connectedLook());
    ASSERT_TRUE(hub().selectedDevice);
    EXPECT_EQ(hub().selectedDevice->deviceId, "new");
    EXPECT_EQ(hub().cutArgs->deviceId, "new");
    ASSERT_TRUE(card.selector());
    EXPECT_EQ(card.selector()->label(), "K_0002(USB)");
}

TEST_F(OutputPanelsTest, pickingTheSecondOfThreeMachinesAsksTheCloudNothing) {
    openPanels();
    DeviceManager::instance().devices = {cardMachine("m1", "K", "SN0000000001"), cardMachine("m2", "K", "SN0000000002"),
                                         cardMachine("m3", "K", "SN0000000003")};
    // The choice is cleared before the rebuild, so the new card starts on the first machine and
    // picking m2 is a real change. The card pointer is fetched only after the rebuild.
    hub().selectedDevice.reset();
    view->rebuild();
    _DeviceCardWidget* card = view->deviceCard();
    ASSERT_TRUE(card && card->selector());
    // The page's first loads answer in their own time (the server logs a request once answered):
    // let them land before counting.
    testutil::waitUntil([&] {
        return !hub().cutPadSizeList.isEmpty() && !hub().cutBrandList.isEmpty() &&
               !hub().cutMaterialSizeList.isEmpty() && !hub().cutModeList.isEmpty();
    });
    testutil::drainEvents();
    // Counted only after the first loads have landed; a late one would otherwise look like a
    // request caused by the pick.
    const size_t before = server->requests().size();
    QTest::mouseClick(card->selector(), Qt::LeftButton);
    EXPECT_TRUE(card->isPopOpen);
    ModalRoute* route = ModalRoute::openRoutes().last();
    auto* position = route->findChild<PopoverPositionWidget*>();
    ASSERT_TRUE(position);
    // The panel has no height until it has been laid out, so the exact check has to wait for that.
    EXPECT_TRUE(testutil::waitUntil([&] { return position->panelRect().height() > 0; }));
    EXPECT_EQ(position->panelRect().height(), 110);
    auto items = route->findChildren<QPushButton*>(QStringLiteral("cutPopMenuItem"));
    ASSERT_EQ(items.size(), 3);
    // The items follow the order of the device list, so index 1 is m2.
    QTest::mouseClick(items[1], Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_EQ(hub().selectedDevice->deviceId, "m2");
    EXPECT_EQ(hub().cutArgs->deviceId, "m2");
    EXPECT_FALSE(card->isPopOpen);
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
    EXPECT_EQ(server->requests().size(), before) << "picking a machine reloads nothing";
}

TEST_F(OutputPanelsTest, changeThenCloseChoosesTheFirstMachine) {
    openPanels();
    DeviceManager::instance().devices = {cardMachine("m1", "K", "SN0000000001"), cardMachine("m2", "K", "SN0000000002")};
    // Starting on the second machine makes the switch to the first one visible.
    hub().selectedDevice = DeviceManager::instance().devices[1];
    view->rebuild();
    std::function<void()> complete;
    _DeviceCardWidget::dialogOpener() = [&](QWidget*, std::function<void()> done) -> ModalRoute* {
        complete = std::move(done);
        return nullptr;
    };
    _DeviceCardWidget* card = view->deviceCard();
    ASSERT_TRUE(card && card->changeButton());
    QTest::mouseClick(card->changeButton(), Qt::LeftButton);
    // The opener is shared by all cards and its lambda refers to this test's local variable, so it
    // must be removed before the test returns. The callback already stored in complete is not
    // affected.
    _DeviceCardWidget::dialogOpener() = nullptr;
    // Calling an empty std::function throws, so the test stops here if the click never reached the
    // opener.
    ASSERT_TRUE(complete);
    EXPECT_FALSE(logLines().filter(QStringLiteral("点击了更改设备")).isEmpty());
    complete();
    EXPECT_EQ(hub().selectedDevice->deviceId, "m1");
    EXPECT_EQ(hub().cutArgs->deviceId, "m1");
    EXPECT_EQ(card->connectStatus, _DeviceConnectStatus::connected);
}

// With no machine the card shows the connect button in place of the selector and leaves the hub's
// choice empty.
TEST_F(OutputPanelsTest, withoutAMachineTheCardOffersToConnect) {
    openPanels(false);
    _DeviceCardWidget* card = view->deviceCard();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->connectedLook());
    EXPECT_TRUE(card->connectButton());
    EXPECT_FALSE(card->selector());
    EXPECT_EQ(card->height(), 122);
    EXPECT_FALSE(hub().selectedDevice);
}
