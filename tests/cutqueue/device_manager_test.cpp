/*
 * The DeviceManager singleton is driven by direct calls and by injected messages, and checked at
 * its outlets: the texts it sends, the events its subscription delivers, and the hooks it calls
 * for the queue, the output page and the main window. The fixture turns each delivered event into
 * a short string in `seen`, so order and content compare as plain lists. Recorders are cleared
 * after the machines are set up and before the step under test, because listing a machine can
 * itself send a message. Expected lists and counts are exact, so a surplus message fails a test
 * just as a missing one does.
 */
#include "cutqueue_fixture.h"

#include "core/provider/output_provider.h"
#include "foundation/log/logger_manager.h"

namespace {

// The serial is SN-X whatever the id, so it never equals the SN-L of the machine listed in the
// routing test: a match there has to come from the id. Without info the device_id still stays in
// the content.
Json connectStatus(const char* status, const QString& id, bool withInfo = true) {
    Json c = {{"connect_status", status}, {"device_id", id.toStdString()}};
    if (withInfo) c["connect_info"] = {{"device_id", id.toStdString()}, {"product_sn", "SN-X"}, {"product_name", "New"}};
    return {{"mid", "c"}, {"subject", "Event.Dev.ConnectStatus"}, {"content", c}};
}

}  // namespace

class DeviceManagerCommands : public CutQueueFixture {
protected:
    void SetUp() override {
        CutQueueFixture::SetUp();
        // An event that comes with a machine is recorded with a suffix, for example
        // "Event.Dev.ConnectStatus+info", so one string shows both the subject and whether the
        // device was known.
        _sub = DeviceManager::instance().initSubscription([this](const QString& text, const std::optional<ActiveDevice>& d) {
            const Json j = Json::parse(text.toStdString());
            seen.push_back(j.value("subject", std::string()) + (d ? "+info" : ""));
        });
        _kinds = eventBus().on<DeviceEvent>([this](const std::shared_ptr<const DeviceEvent>& e) {
            const auto& ref = *e;
            kinds.push_back(typeid(ref).name());
        });
    }
    std::vector<std::string> seen;
    std::vector<std::string> kinds;
    EventSubscription _sub, _kinds;
};

TEST_F(DeviceManagerCommands, EachCommandSendsItsOneSubject) {
    auto& m = DeviceManager::instance();
    const QString id = QStringLiteral("usb-1");
    // connectDevice appears twice because its second argument picks the transport: left at its
    // default it sends ConnectBleDevice, with false it sends Conn.
    const std::vector<std::pair<std::function<void()>, std::string>> rows = {
        {[&] { m.disCoverDevice(); }, "Disp.Dev.Discover"},
        {[&] { m.scanDevDispDiscoverAllComm(); }, "Disp.Dev.DiscoverAllComm"},
        {[&] { m.findNearbyDevice(); }, "Disp.Dev.BleScan"},
        {[&] { m.connectDevice(QStringLiteral("Cut-1")); }, "Disp.Dev.ConnectBleDevice"},
        {[&] { m.connectDevice(id, false); }, "Disp.Dev.Conn"},
        {[&] { m.deviceBoundary(id); }, "Ctrl.Action.SeekMark"},
        {[&] { m.deviceCalibration(QStringLiteral("$QOFS"), id); }, "Ctrl.Action.RunCmd"},
        {[&] { m.pressureCutting(id, QStringLiteral("100"), QStringLiteral("5")); }, "Ctrl.Task.RunTest"},
        {[&] { m.firmwareUpdate(QStringLiteral("/f.bin"), QStringLiteral("2"), QStringLiteral("S"), QStringLiteral("p")); },
         "Disp.Firmware.Flush"},
    };
    for (const auto& [run, subject] : rows) {
        sent.clear();
        run();
        // Fatal on purpose, since the next line indexes the first entry.
        ASSERT_EQ(sent.size(), 1u) << subject;
        EXPECT_EQ(sent[0]["subject"], subject);
    }
    // `sent` is cleared at the start of each round, not at the end, so it still holds the last
    // row's message here. The firmware row must therefore stay last.
    EXPECT_EQ(sent.back()["content"]["binpath"], "/f.bin");
    sent.clear();
    m.connectDevice(id, false);
    EXPECT_EQ(sent[0]["content"]["connect_method"], "USB");
}

// The list is walked once, testing id and Bluetooth name on each entry. B comes first and matches
// by name, so it is the one disconnected although A's id is an exact match; a search through all
// ids first would have sent A.
TEST_F(DeviceManagerCommands, CancelPicksTheFirstDeviceMatchingByIdOrElseBluetoothName) {
    // Newest first: B is listed before A. B's Bluetooth name equals A's id.
    addMachine(QStringLiteral("A"), QStringLiteral("SN-A"));
    addMachine(QStringLiteral("B"), QStringLiteral("SN-B"));
    DeviceManager::instance().devices[0].bleName = QStringLiteral("A");
    sent.clear();
    DeviceManager::instance().cancelConnectedDevice(QStringLiteral("A"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["content"]["device_id"], "B");
    sent.clear();
    DeviceManager::instance().cancelConnectedDevice(QStringLiteral("nobody"));
    EXPECT_TRUE(sent.empty());
}

// The list goes from other, usb-1 to other, usb-1, old-1 once the twin is appended. Adding ble-1
// with serial SN1 removes both entries of that serial and goes to the front, leaving ble-1, other,
// with one disconnect for each removed id in list order.
TEST_F(DeviceManagerCommands, ListUpdateKeepsOneEntryPerSerialAndDisconnectsReplacedIds) {
    int refreshed = 0;
    // The hook holds a reference to a local, so it has to be unset before the test returns.
    DeviceManager::setMainWindowRefresh([&] { ++refreshed; });
    addMachine(QStringLiteral("usb-1"), QStringLiteral("SN1"));
    addMachine(QStringLiteral("other"), QStringLiteral("SN2"));
    // A second entry of the same serial, as if listed twice.
    DeviceInfoModel twin = DeviceManager::instance().devices[1];
    twin.deviceId = QStringLiteral("old-1");
    DeviceManager::instance().devices.append(twin);
    sent.clear();
    addMachine(QStringLiteral("ble-1"), QStringLiteral("SN1"));
    // A reference to the live list, so the checks further down see later updates without fetching
    // it again.
    auto& devices = DeviceManager::instance().devices;
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].deviceId, QStringLiteral("ble-1"));
    EXPECT_EQ(devices[1].deviceId, QStringLiteral("other"));
    ASSERT_EQ(subjects(), (std::vector<std::string>{"Disp.Dev.Disconn", "Disp.Dev.Disconn"}));
    EXPECT_EQ(sent[0]["content"]["device_id"], "usb-1");
    EXPECT_EQ(sent[1]["content"]["device_id"], "old-1");
    // The same id reconnecting sends nothing; absent serials count as equal.
    sent.clear();
    addMachine(QStringLiteral("ble-1"), QStringLiteral("SN1"));
    EXPECT_TRUE(sent.empty());
    DeviceInfoModel noSn;
    noSn.deviceId = QStringLiteral("x");
    DeviceManager::instance().cutDeviceListUpdate(noSn);
    noSn.deviceId = QStringLiteral("y");
    DeviceManager::instance().cutDeviceListUpdate(noSn);
    // Entry y took the place of x, as neither has a serial: y, ble-1 and other remain.
    EXPECT_EQ(devices.size(), 3);
    EXPECT_EQ(devices[0].deviceId, QStringLiteral("y"));
    DeviceManager::instance().cutDeviceListUpdate(std::nullopt);
    // Four addMachine calls, two updates without a serial and one with nullopt make seven. Even an
    // update that carries no machine refreshes the window, while the direct append of the twin
    // does not.
    EXPECT_EQ(refreshed, 7);
    DeviceManager::setMainWindowRefresh(nullptr);
}

// Each row starts from an empty list and checks all outlets at once. Every row ends with an event
// that carries no machine; a new connection or a disconnection puts one more before it. A new
// machine is announced but not listed, so listing it is up to a subscriber. The output page is
// told of a disconnection even when the id is unknown.
TEST_F(DeviceManagerCommands, RoutingEdgeCases) {
    struct Row {
        const char* name;
        bool listFirst;  // usb-L is listed before the message
        Json message;
        std::vector<std::string> sentSubjects;
        std::vector<std::string> seenEvents;  // in order; "+info" when the event carries the machine
        int outputDisconnects;
        int listedAfter;
    };
    const QString listed = QStringLiteral("usb-L");
    const std::vector<Row> rows = {
        {"connection of a listed device updates it and fires nothing more", true, connectStatus("Connection", listed),
         {"Ctrl.Action.GoHome"}, {"Event.Dev.ConnectStatus"}, 0, 1},
        {"connection without connect_info", false, connectStatus("Connection", QStringLiteral("n"), false), {},
         {"Event.Dev.ConnectStatus"}, 0, 0},
        {"connection of a new device: its event first, not listed", false, connectStatus("Connection", QStringLiteral("n")),
         {"Ctrl.Action.GoHome"}, {"Event.Dev.ConnectStatus+info", "Event.Dev.ConnectStatus"}, 0, 0},
        {"disconnection of an unknown id", false, connectStatus("DisConnection", QStringLiteral("n")), {},
         {"Event.Dev.ConnectStatus", "Event.Dev.ConnectStatus"}, 1, 0},
        {"disconnection of a listed id", true, connectStatus("DisConnection", listed), {},
         {"Event.Dev.ConnectStatus+info", "Event.Dev.ConnectStatus"}, 1, 0},
    };
    int outputCalls = 0;
    app->outputProvider()->outputPageDisconnect = [&] { ++outputCalls; };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Emptied directly instead of by disconnecting, so no row inherits a machine or a message
        // from the one before.
        DeviceManager::instance().devices.clear();
        if (r.listFirst) addMachine(listed, QStringLiteral("SN-L"));
        // Cleared only after addMachine, so that whatever listing the machine sends is not counted
        // for the row.
        sent.clear();
        seen.clear();
        outputCalls = 0;
        inject(r.message);
        // The queue's stop for a disconnected machine is not the device manager's.
        std::vector<std::string> own;
        for (const auto& s : subjects())
            if (s != "Ctrl.Task.Stop") own.push_back(s);
        EXPECT_EQ(own, r.sentSubjects);
        EXPECT_EQ(seen, r.seenEvents);
        EXPECT_EQ(outputCalls, r.outputDisconnects);
        EXPECT_EQ(DeviceManager::instance().devices.size(), r.listedAfter);
    }
    // The hook refers to the local counter and must not outlive it.
    app->outputProvider()->outputPageDisconnect = nullptr;
}

TEST_F(DeviceManagerCommands, PaperFlagChangesCallTheQueueRefresh) {
    const QString id = QStringLiteral("usb-P");
    // Listed without a status from a message, so the first true is a change. With the default
    // paper flag that row would see true after true and expect 1.
    addMachine(id, QStringLiteral("SN-P"), "S", std::nullopt);
    int refreshes = 0;
    // Counts only the device manager's calls: the queue's own after-message call is one per message.
    struct Row {
        std::optional<bool> paper;
        int expected;  // refreshes for this message, the queue's own call included
    };
    queue().refreshCallback = [&] { ++refreshes; };
    // Each message costs one refresh from the queue, and a changed paper flag adds a second.
    // Absent is a value of its own: false to absent is a change and gives 2, absent to absent
    // gives 1, and absent to true gives 2 again.
    const std::vector<Row> rows = {{true, 2}, {true, 1}, {false, 2}, {std::nullopt, 2}, {std::nullopt, 1}, {true, 2}};
    for (const auto& r : rows) {
        refreshes = 0;
        inject(statusJson(id, r.paper));
        EXPECT_EQ(refreshes, r.expected) << (r.paper ? (*r.paper ? "true" : "false") : "absent");
    }
}

