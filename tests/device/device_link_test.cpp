/*
 * Runs scripted cutting machines through the whole device link, from an outgoing JSON command to
 * the events fired for the answers, and checks which messages come back, in what order and in what
 * shape. A test usually picks a scenario, connects, clears the recorded events, sends a command
 * and compares the labels that arrive, while control() steers the simulated machine from the side
 * by injecting failures, advancing jobs or unplugging it. Scenarios with a tick_ms of -1 move a
 * job only on an "advance" command, so its progress can be counted exactly. Tests on the fixture
 * start with a running service; the plain DeviceLinkStart tests shut the service down first and
 * exercise loading the library itself.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <optional>

#include "core/device/model/device_cutting_model.h"
#include "core/device/model/device_json.h"
#include "cutterlink_plugin_ffi/bindings.h"
#include "device_link_fixture.h"
#include "support/build_paths.h"
#include "support/comma_numbers.h"

using Json = nlohmann::ordered_json;
using Labels = std::vector<std::string>;

namespace {

// One machine has a separate id for each transport: the transport prefix followed by the serial
// number from the scenario. Both can be connected at once, and a command reaches the machine only
// through an id that is connected.
const QString kUsb = QStringLiteral("usb-SN0001");
const QString kBle = QStringLiteral("ble-SN0001");

// Builds a job message by overwriting fields of a default DeviceCuttingModel, so the fields left
// alone keep the model's defaults. Repeat and pressure stay texts, which lets a test send "0" or
// "hard". Passing another subject turns the same message into a pause, resume or stop command.
QString runSvg(const QString& deviceId, const QString& repeat = QStringLiteral("1"),
               const QString& svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0L10 10\"/></svg>"),
               const QString& pressure = QStringLiteral("600"), const char* subject = "Ctrl.Task.RunSvg") {
    DeviceCuttingModel m;
    Json j = m.toJson();
    j["mid"] = deviceId.toStdString();
    j["subject"] = subject;
    j["content"]["device_id"] = deviceId.toStdString();
    j["content"]["svg"] = svg.toStdString();
    j["content"]["repeat"] = repeat.toStdString();
    j["content"]["pressure"] = pressure.toStdString();
    j["content"]["task_id"] = "task-1";
    return QString::fromStdString(j.dump());
}

// Joins head, n copies of label and tail into one expected sequence. With n = 0 it just
// concatenates the two lists, which the step table uses to put a reply in front of a shared list
// of events.
Labels repeatLabel(Labels head, const std::string& label, int n, Labels tail) {
    for (int i = 0; i < n; ++i) head.push_back(label);
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

const std::string kP = "Event.Task.Progress";
const std::string kStatus = "Event.Dev.DevStatus";

// The typed form every message kind must have.
void checkTyped(const SeenEvent& e) {
    // The label picks the branch, and an unknown label is a failure, so a new message kind needs a
    // branch here before the step table can expect it.
    const std::string label = e.label();
    const Json& c = e.json["content"];
    SCOPED_TRACE(e.text.toStdString());
    if (label == kStatus) {
        const auto m = DeviceStatusModel::fromJson(e.json);
        // The pointers or optionals are tested with ASSERT before anything else relies on the
        // status, and the trace above prints the raw message with a failure.
        ASSERT_TRUE(m.content && m.content->status && m.content->deviceId);
        for (const char* k : {"axis_x", "axis_y", "axis_z", "pan_a", "pan_b"}) {
            // Matches the raw text, because the axis values have to be written as real numbers:
            // "axis_x":0.0 matches and "axis_x":0 does not.
            // MalformedMessagesAreDroppedAndTheNextOneArrives shows that a status with an integral
            // axis is dropped.
            EXPECT_TRUE(e.text.contains(QRegularExpression(QStringLiteral("\"%1\":-?\\d+\\.\\d").arg(k)))) << k;
        }
    } else if (label == "Event.Dev.ConnectStatus") {
        EXPECT_TRUE(DeviceConnectionModel::fromJson(e.json).connectInfo.has_value());
    } else if (label == "Dev.Conn" || label == "Dev.ConnectBleDevice") {
        const auto m = DeviceConnectStateModel::fromJson(e.json);
        EXPECT_TRUE(m.content->data->deviceId.has_value());
    } else if (label.rfind("Dev.Discover", 0) == 0 || label == "Dev.BleScan") {
        const auto m = DeviceModel::fromJson(e.json);
        EXPECT_EQ(m.content->code, 0);
        EXPECT_TRUE(m.content->data->devices.has_value());
    } else if (label == kP || label == "Event.Task.Completed") {
        // The converted value is discarded; the call is here so that an exception during
        // conversion fails the test.
        DeviceContent::fromJson(c);
        if (label == kP) {
            // The total must not be zero, since it is what progress is measured against.
            EXPECT_TRUE(c["progress"].is_number_integer() && c["total"].is_number_integer() && c["total"] != 0);
        }
        EXPECT_TRUE(c["task_count"].is_number_integer());
    } else if (label.rfind("Event.Task.", 0) == 0 || label == "Event.Dev.WorkStatus") {
        EXPECT_FALSE(DeviceWorkStatusModel::fromJson(e.json).content.deviceId.isNull());
    } else if (label == "Ctrl.Task.RunSvg") {
        // The reply to a job carries code and device_id at the top level of the message, not
        // inside content.
        EXPECT_TRUE(e.json["code"].is_number_integer());
        EXPECT_TRUE(e.json["device_id"].is_string());
    } else if (label == "Ctrl.Task.Stop") {
        EXPECT_EQ(e.json["reply_mid"], c["device_id"]);
    } else if (label == "Event.Dev.ActionResult") {
        // Two different answers share this subject, and the active field tells them apart:
        // SeekMark has a boolean status and five real numbers, QueryOffset has three real offsets.
        if (c["active"] == "SeekMark") {
            EXPECT_TRUE(c["status"].is_boolean());
            for (const char* k : {"x", "y", "a", "xr", "yr"}) EXPECT_TRUE(c[k].is_number_float()) << k;
        } else {
            EXPECT_EQ(c["active"], "QueryOffset");
            for (const char* k : {"x_offset", "y_offset", "z_offset"}) EXPECT_TRUE(c[k].is_number_float()) << k;
        }
    } else if (label == "Ctrl.Action.RunCmd") {
        EXPECT_EQ(c["message"], "ok");
    } else {
        ADD_FAILURE() << "unexpected message " << label;
    }
}

}  // namespace

// Walks one service through the whole set of commands. The steps depend on their order: the USB id
// must be connected before go home, the Bluetooth id before load and run svg, and the two
// disconnects come last because they end those connections.
TEST_F(DeviceLinkTest, EverySubjectIsAnsweredWithItsReplyAndEvents) {
    // The file has to exist before the firmware step; a missing one is answered with
    // Event.Task.RunError, as InjectedMachineFailures checks.
    const QString firmware = cacheDir() + QStringLiteral("/fw.bin");
    QFile f(firmware);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("image");
    f.close();

    const Labels connected{"Event.Dev.ConnectStatus", kStatus, kStatus};  // the last one answers GoHome
    // This scenario sets no progress_ticks, and a one-pass job then reports four progress messages
    // between its start and its completion.
    const Labels job = repeatLabel({"Event.Task.Started"}, kP, 4, {"Event.Task.Completed"});
    struct Step {
        const char* name;
        QString message;
        Labels expected;
    } steps[] = {
        {"discover", DeviceMessage::devDispDisCoverString(), {"Dev.Discover"}},
        {"all comm", DeviceMessage::devAllComm(), {"Dev.DiscoverAllComm"}},
        {"ble scan", DeviceMessage::devBleScanString(), {"Dev.BleScan"}},
        {"usb connect", DeviceMessage::devConnectByUsb(kUsb), repeatLabel({"Dev.Conn"}, "", 0, connected)},
        {"ble connect", DeviceMessage::devConnectBleDeviceString(QStringLiteral("Cut-0001")),
         repeatLabel({"Dev.ConnectBleDevice"}, "", 0, connected)},
        {"go home", DeviceMessage::devGoHomeString(kUsb), {kStatus}},
        {"unload", DeviceMessage::devUnloadString(kUsb), {kStatus}},
        {"load", DeviceMessage::devLoadString(kBle), {kStatus}},
        {"seek mark", DeviceMessage::devSeekMarkString(kUsb), {"Event.Dev.ActionResult"}},
        {"offset query", DeviceMessage::deviceGCommandString(QStringLiteral("$CMV"), kUsb),
         {"Ctrl.Action.RunCmd", "Event.Dev.ActionResult"}},
        {"offset write", DeviceMessage::deviceGCommandString(QStringLiteral("$CMV 1,2,3,4,5"), kUsb), {"Ctrl.Action.RunCmd"}},
        {"pressure write", DeviceMessage::deviceGCommandString(QStringLiteral("$CZV 3"), kUsb), {"Ctrl.Action.RunCmd"}},
        {"pressure test", DeviceMessage::devPressureCuttingString(kUsb, QStringLiteral("440"), QStringLiteral("5")), job},
        {"run svg", runSvg(kBle), repeatLabel({"Ctrl.Task.RunSvg"}, "", 0, job)},
        {"pause when idle", runSvg(kUsb, "1", "<svg/>", "600", "Ctrl.Task.Pause"), {}},
        {"resume when idle", runSvg(kUsb, "1", "<svg/>", "600", "Ctrl.Task.Unpause"), {}},
        {"stop", DeviceMessage::devStopString(kUsb), {"Ctrl.Task.Stop"}},
        {"firmware", DeviceMessage::devFirmwareUpdate(firmware, QStringLiteral("2.0"), QStringLiteral("S"), QStringLiteral("ttyACM0")),
         {"Event.Task.Completed"}},
        {"usb disconnect", DeviceMessage::devDisConnectString(kUsb), {"Event.Dev.ConnectStatus"}},
        {"ble disconnect", DeviceMessage::devDisConnectString(kBle), {"Event.Dev.ConnectStatus"}},
    };
    // Keeps the messages of all steps, because events is cleared before each one and the marker
    // checks below need the whole run.
    std::vector<SeenEvent> all;
    for (const auto& step : steps) {
        events.clear();
        Cutterlink::sendDriverMessage(step.message);
        // The result is not checked, since a shortfall shows up in the label comparison with the
        // step's name. For the steps that expect nothing, the wait for zero messages is over at
        // once and the settling that follows gives an unwanted answer time to appear.
        waitEvents(step.expected.size());
        EXPECT_EQ(labels(), step.expected) << step.name;
        for (const auto& m : messages()) {
            // The firmware step also ends with Event.Task.Completed, for which checkTyped demands
            // an integer task_count, so it is left out of the typed check.
            if (std::string(step.name) != "firmware") checkTyped(m);
            all.push_back(m);
        }
    }

    // Routing markers appear only where they belong.
    for (const auto& m : all) {
        const std::string l = m.label();
        const QString& t = m.text;
        SCOPED_TRACE(t.toStdString());
        // These are equalities rather than one-way checks: a marker must be in the text of its own
        // message kind and absent from the text of the others, wherever in the text it might
        // occur.
        EXPECT_EQ(t.contains("Dev.BleScan"), l == "Dev.BleScan");
        EXPECT_EQ(t.contains("Dev.Discover"), l.rfind("Dev.Discover", 0) == 0);
        EXPECT_EQ(t.contains(R"("reply_subject":"Dev.Conn")"), l == "Dev.Conn");
        EXPECT_EQ(t.contains("Dev.ConnectBleDevice"), l == "Dev.ConnectBleDevice");
        // Replies carry reply_subject and events do not, which is also how SeenEvent::label()
        // decides which field names the message.
        EXPECT_EQ(t.contains("reply_subject"), l.rfind("Event.", 0) != 0);
        EXPECT_EQ(t.contains("firmware_tasks"), m.json["content"].value("task_id", "") == "firmware_tasks");
        EXPECT_FALSE(t.contains("<svg")) << "replies never echo the job";
    }
}

// The service started in a process whose numbers are written with a comma, as on a German
// desktop. The locale is switched before the service starts its threads and back after they have
// ended: setlocale() is not safe while another thread runs.
class DeviceLinkCommaTest : public DeviceLinkTest {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, which starts the service. A non-empty reason() skips
        // the test before any service exists.
        _comma.emplace();
        if (!_comma->reason().isEmpty()) GTEST_SKIP() << _comma->reason().toStdString();
        DeviceLinkTest::SetUp();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp skipped the test. The base part may run only
        // if the base SetUp ran, because it expects a service to shut down; resetting _comma comes
        // last so that the service has ended by then.
        if (_comma->reason().isEmpty()) DeviceLinkTest::TearDown();
        _comma.reset();
    }

private:
    std::optional<CommaNumbers> _comma;
};

// The machine reads numbers with a point whatever the locale of the process the service is loaded
// in: on a German desktop "1,5" is still no number to it, and "1.5" is one.
TEST_F(DeviceLinkCommaTest, TheMachineReadsNumbersWithAPointWhateverTheHostsLocale) {
    // An ASSERT inside connectUsb() only returns from that helper, so the macro is needed to stop
    // the test here as well.
    ASSERT_NO_FATAL_FAILURE(connectUsb());
    // Both writes that are accepted use points. "$CMV 0,5,0,0" counts as four numbers because the
    // comma is a separator, and "$CZV 1,5" fails for the same reason instead of being read as one
    // and a half.
    const struct {
        const char* command;
        const char* answer;
    } cases[] = {
        {"$CMV 0.5,0,-1.25,0,2.5", "ok"},
        {"$CMV 0,5,0,0", "bad parameters"},  // four numbers
        {"$CZV 1,5", "bad parameters"},
        {"$CZV 3.75", "ok"},
    };
    for (const auto& c : cases) {
        events.clear();
        send(DeviceMessage::deviceGCommandString(QString::fromLatin1(c.command), kUsb));
        ASSERT_TRUE(waitEvents(1)) << c.command;
        EXPECT_EQ(messages()[0].content()["message"], std::string(c.answer)) << c.command;
    }
    events.clear();
    send(DeviceMessage::deviceGCommandString(QStringLiteral("$CMV"), kUsb));
    // A query is answered twice: first the RunCmd reply, then the ActionResult with the offsets,
    // hence index 1 below.
    ASSERT_TRUE(waitEvents(2));
    // Must be a copy: messages() returns a temporary vector, and a reference from content() would
    // dangle after this statement.
    const Json offsets = messages()[1].content();
    // The values come from the accepted writes above: x is the first number of "$CMV
    // 0.5,0,-1.25,0,2.5", y the third, and z is the 3.75 set by "$CZV 3.75". The rejected commands
    // in between changed none of them.
    EXPECT_EQ(offsets["x_offset"], 0.5);
    EXPECT_EQ(offsets["y_offset"], -1.25);
    EXPECT_EQ(offsets["z_offset"], 3.75);

    // A test cut's pressure and speed as texts.
    events.clear();
    send(DeviceMessage::devPressureCuttingString(kUsb, QStringLiteral("440.5"), QStringLiteral("5.5")));
    ASSERT_TRUE(waitEvents(1));
    EXPECT_EQ(labels()[0], "Event.Task.Started");
}

TEST_F(DeviceLinkTest, ConnectEventPrecedesTheMessageAndGoHomeFollows) {
    send(DeviceMessage::devConnectByUsb(kUsb));
    ASSERT_TRUE(waitEvents(4));
    // Four messages give five events, because the connect status fires twice: first as a
    // DeviceConnectEvent, then as the CutterlinkEvent for the same text. The order is reply,
    // connection event, connect status, and two device statuses.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"CutterlinkEvent", "DeviceConnectEvent", "CutterlinkEvent",
                                                 "CutterlinkEvent", "CutterlinkEvent"}));
    const auto& connect = events[1];
    ASSERT_TRUE(connect.json.contains("content"));
    EXPECT_EQ(connect.label(), "Event.Dev.ConnectStatus");
    EXPECT_TRUE(connect.kind == "DeviceConnectEvent");
    const auto info = ActiveDevice::fromJson(connect.json["content"]["connect_info"]);
    EXPECT_TRUE(info.isUsb());
    EXPECT_EQ(info.bleName, QString(""));
    EXPECT_EQ(info.productSn, QStringLiteral("SN0001"));
    // Takes the second field of the connection key, counted by underscores; for a USB connection
    // it is the port name.
    EXPECT_EQ(info.connKey->section('_', 1, 1), QStringLiteral("ttyACM0"));

    // The Bluetooth connection of the same machine: its own id, the same serial number.
    events.clear();
    send(DeviceMessage::devConnectBleDeviceString(QStringLiteral("Cut-0001")));
    ASSERT_TRUE(waitEvents(4));
    const auto ble = ActiveDevice::fromJson(events[1].json["content"]["connect_info"]);
    EXPECT_TRUE(ble.isBle());
    EXPECT_EQ(ble.deviceId, kBle);
    EXPECT_EQ(ble.productSn, QStringLiteral("SN0001"));
}

TEST_F(DeviceLinkTest, FailedConnectsFireConnectStateEvent) {
    // No machine in the scenario has this id, so the connect fails without any injection.
    send(DeviceMessage::devConnectByUsb(QStringLiteral("usb-NOPE")));
    ASSERT_EQ(control(R"({"op":"fail_next_connect"})"), 0);
    send(DeviceMessage::devConnectBleDeviceString(QStringLiteral("Cut-0001")));
    send(DeviceMessage::devConnectBleDeviceString(QStringLiteral("Cut-0001")));  // the failure was one-shot
    // Six messages: one reply for each of the three connects, then the connect status and two
    // device statuses of the one that succeeded.
    waitEvents(6);
    EXPECT_EQ(labels(), (Labels{"Dev.Conn", "Dev.ConnectBleDevice", "Dev.ConnectBleDevice", "Event.Dev.ConnectStatus",
                                kStatus, kStatus}));
    const std::vector<std::string> all = kinds();
    // Guards the begin() + 5 below, which would run past the end of a shorter list.
    ASSERT_GE(all.size(), 5u);
    // A failed connect fires a DeviceConnectStateEvent before its reply's own event, giving two
    // events each. The fifth event is the reply to the successful connect, which has no state
    // event in front of it.
    const std::vector<std::string> head(all.begin(), all.begin() + 5);
    EXPECT_EQ(head, (std::vector<std::string>{"DeviceConnectStateEvent", "CutterlinkEvent", "DeviceConnectStateEvent",
                                              "CutterlinkEvent", "CutterlinkEvent"}));
    // Indexes 0 and 2 are the two state events. A failure carries a non-zero code and no device_id
    // in its data.
    for (int i : {0, 2}) {
        const Json& c = events[i].json["content"];
        EXPECT_TRUE(c["code"].is_number_integer());
        EXPECT_NE(c["code"], 0);
        EXPECT_FALSE(c["data"].contains("device_id"));
    }
}

TEST_F(DeviceLinkTest, TwoPassJobReportsEveryPassThenCompletes) {
    loadScenario(R"({"tick_ms":-1,"progress_ticks":3,"machines":[{"sn":"SN0001","paper":true}]})");
    connectUsb();
    send(runSvg(kUsb, QStringLiteral("2")));
    ASSERT_TRUE(waitEvents(2));
    EXPECT_EQ(events[0].json["code"], 0);
    EXPECT_EQ(events[0].json["device_id"], kUsb.toStdString());
    // Three ticks a pass and two passes make six advances, which also bring the completion without
    // a seventh.
    ASSERT_EQ(control(R"({"op":"advance","count":6})"), 0);
    // Nine messages in all: the reply, the start, six progress reports and the completion.
    ASSERT_TRUE(waitEvents(9));
    EXPECT_EQ(labels(), repeatLabel({"Ctrl.Task.RunSvg", "Event.Task.Started"}, kP, 6, {"Event.Task.Completed"}));
    std::vector<std::pair<int, int>> progress;
    for (const auto& m : messages()) {
        if (m.label() == kP) progress.emplace_back(m.content()["progress"], m.content()["task_count"]);
    }
    // Each pair is progress and task_count. Progress starts again at 1 in the second pass while
    // task_count moves from 1 to 2, so the total stays at 3, the length of one pass.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(messages().back().content()["task_count"], 2);
    EXPECT_EQ(messages()[3].content()["total"], 3);

    // The job was kept under a counter name, never in the board's "svg" folder.
    QFile saved(cacheDir() + QStringLiteral("/cutterlink_jobs/job_000001.json"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("M0 0L10 10"));
    EXPECT_FALSE(QDir(cacheDir() + QStringLiteral("/svg")).exists());
    const Labels all = labels();
    EXPECT_EQ(std::count(all.begin(), all.end(), "Event.Dev.WorkStatus"), 0)
        << "a finished job must not ask for the next one";
}

// Drives a four-tick job by hand: one advance, pause, two advances that must count for nothing,
// resume, one advance, stop.
TEST_F(DeviceLinkTest, PauseResumeAndStopWhileRunning) {
    loadScenario(R"({"tick_ms":-1,"progress_ticks":4,"machines":[{"sn":"SN0001","paper":true}]})");
    connectUsb();
    send(runSvg(kUsb));
    control(R"({"op":"advance"})");
    send(runSvg(kUsb, "1", "<svg/>", "600", "Ctrl.Task.Pause"));
    control(R"({"op":"advance","count":2})");  // no progress while paused
    send(runSvg(kUsb, "1", "<svg/>", "600", "Ctrl.Task.Unpause"));
    control(R"({"op":"advance"})");
    send(runSvg(kUsb, "1", "<svg/>", "600", "Ctrl.Task.Stop"));
    control(R"({"op":"advance","count":5})");  // the job is gone
    waitEvents(7);
    EXPECT_EQ(labels(), (Labels{"Ctrl.Task.RunSvg", "Event.Task.Started", kP, "Event.Task.Suspend", "Event.Task.Recovered",
                                kP, "Ctrl.Task.Stop"}));
    auto msgs = messages();
    // The second progress message says 2, not 4, so the two advances during the pause were not
    // saved up and applied after the resume.
    EXPECT_EQ(msgs[5].content()["progress"], 2);
    EXPECT_EQ(msgs[6].json["reply_mid"], kUsb.toStdString());
    EXPECT_EQ(msgs[6].content()["device_id"], kUsb.toStdString());

    // Stop is answered also when idle and after the machine went away; the reply names the device.
    events.clear();
    send(DeviceMessage::devStopString(kUsb));
    send(DeviceMessage::devDisConnectString(kUsb));
    // A stop request whose content has no device_id, sent after the disconnect, so the id in the
    // reply can come only from mid.
    Json onlyId{{"mid", kUsb.toStdString()}, {"subject", "Ctrl.Task.Stop"}, {"content", Json::object()}};
    send(QString::fromStdString(onlyId.dump()));
    waitEvents(3);
    EXPECT_EQ(labels(), (Labels{"Ctrl.Task.Stop", "Event.Dev.ConnectStatus", "Ctrl.Task.Stop"}));
    EXPECT_EQ(messages()[2].content()["device_id"], kUsb.toStdString()) << "falls back to the request's mid";
}

TEST_F(DeviceLinkTest, TimedJobEventsComeFromTheTimerInOrder) {
    // Here the job advances by itself on a short interval, with no "advance" command. Five ticks a
    // pass and two passes make the ten progress messages expected below.
    loadScenario(R"({"tick_ms":5,"progress_ticks":5,"machines":[{"sn":"SN0001","paper":true}]})");
    send(DeviceMessage::devConnectByUsb(kUsb));
    ASSERT_TRUE(waitEvents(4));
    events.clear();
    send(runSvg(kUsb, "2"));
    // Waits for the last label instead of a count, and tests for an empty list first because
    // back() on an empty vector is undefined.
    ASSERT_TRUE(testutil::waitUntil([&] { return !labels().empty() && labels().back() == "Event.Task.Completed"; }));
    EXPECT_EQ(labels(), repeatLabel({"Ctrl.Task.RunSvg", "Event.Task.Started"}, kP, 10, {"Event.Task.Completed"}));
}

TEST_F(DeviceLinkTest, StartButtonAsksForTheNextJob) {
    connectUsb();
    ASSERT_EQ(control(R"({"op":"press_start","sn":"SN0001"})"), 0);
    ASSERT_TRUE(waitEvents(3));
    // Pressing the button gives three messages: a status with the button down, the work status
    // that asks for a job, and a status with the button up again. None of them adds a connection
    // event, so events and messages() have the same indexes here.
    EXPECT_EQ(labels(), (Labels{kStatus, "Event.Dev.WorkStatus", kStatus}));
    const auto first = DeviceStatusModel::fromJson(events[0].json);
    const auto work = DeviceWorkStatusModel::fromJson(events[1].json);
    const auto last = DeviceStatusModel::fromJson(events[2].json);
    EXPECT_EQ(first.content->status->buttonStart, true);
    EXPECT_EQ(work.content.workStatus, QStringLiteral("Wait"));
    EXPECT_EQ(work.content.deviceId, kUsb);
    EXPECT_EQ(last.content->status->buttonStart, false);
    EXPECT_EQ(control(R"({"op":"press_start","sn":"NOPE"})"), -1);
}

TEST_F(DeviceLinkTest, RunSvgIsRejectedWithCode500) {
    // Ticks are manual so that the first job of the busy check at the end is still running when
    // the second arrives. The second machine has no paper, for the "no material" case.
    loadScenario(R"({"tick_ms":-1,"machines":[{"sn":"SN0001","paper":true},{"sn":"SN0002","paper":false}]})");
    send(DeviceMessage::devConnectByUsb(kUsb));
    send(DeviceMessage::devConnectByUsb(QStringLiteral("usb-SN0002")));
    // Two connects with four messages each.
    ASSERT_TRUE(waitEvents(8));
    // The setup field is a control command to run before the message; null means the message is
    // refused for its own content or for the state of the machine.
    struct Case {
        const char* name;
        QString message;
        const char* setup;
    } cases[] = {
        {"empty svg", runSvg(kUsb, "1", ""), nullptr},
        {"broken svg", runSvg(kUsb, "1", "<svg><path></svg>"), nullptr},
        {"not svg", runSvg(kUsb, "1", "<html/>"), nullptr},
        {"pressure not a number", runSvg(kUsb, "1", "<svg/>", "hard"), nullptr},
        {"no passes", runSvg(kUsb, "0"), nullptr},
        {"no material", runSvg(QStringLiteral("usb-SN0002")), nullptr},
        {"not connected", runSvg(kBle), nullptr},
        {"injected", runSvg(kUsb), R"({"op":"fail_next_runsvg"})"},
    };
    for (const auto& c : cases) {
        if (c.setup) {
            ASSERT_EQ(control(c.setup), 0);
        }
        events.clear();
        send(c.message);
        waitEvents(1);
        // Compares the whole list, so a refused job must give its reply and nothing else, in
        // particular no Event.Task.Started.
        ASSERT_EQ(labels(), Labels{"Ctrl.Task.RunSvg"}) << c.name;
        EXPECT_EQ(events[0].json["code"], 500) << c.name;
        EXPECT_TRUE(events[0].json["device_id"].is_string()) << c.name;
    }
    // Busy: a second job while one runs.
    events.clear();
    send(runSvg(kUsb));
    send(runSvg(kUsb));
    waitEvents(3);
    // There is only one start: the second job is refused and the first one is left running.
    EXPECT_EQ(labels(), (Labels{"Ctrl.Task.RunSvg", "Event.Task.Started", "Ctrl.Task.RunSvg"}));
    EXPECT_EQ(events[2].json["code"], 500);
}

TEST_F(DeviceLinkTest, InjectedMachineFailures) {
    connectUsb();
    ASSERT_EQ(control(R"({"op":"fail_mid_job"})"), 0);
    send(runSvg(kUsb));
    waitEvents(5);
    // The job stops with an error after two of its usual four progress messages, and no completion
    // follows.
    EXPECT_EQ(labels(), (Labels{"Ctrl.Task.RunSvg", "Event.Task.Started", kP, kP, "Event.Task.RunError"}));

    // The order matters: the injected failure is used up by one seek, while removing the paper
    // lasts, so that case comes last.
    struct Case {
        const char* name;
        const char* setup;
        bool status;
    } seeks[] = {{"marks found", nullptr, true},
                 {"injected", R"({"op":"fail_next_seek_mark"})", false},
                 {"no material", R"({"op":"remove_paper","sn":"SN0001"})", false}};
    for (const auto& c : seeks) {
        if (c.setup) {
            ASSERT_EQ(control(c.setup), 0);
        }
        events.clear();
        send(DeviceMessage::devSeekMarkString(kUsb));
        waitEvents(1);
        ASSERT_FALSE(messages().empty()) << c.name;
        // Looks at the last message only, so a message caused by the setup command may arrive
        // ahead of the answer without failing the case.
        EXPECT_EQ(messages().back().content()["status"], c.status) << c.name;
    }

    events.clear();
    send(DeviceMessage::devFirmwareUpdate(cacheDir() + "/missing.bin", "2", "S", "ttyACM0"));
    waitEvents(1);
    ASSERT_EQ(labels(), Labels{"Event.Task.RunError"});
    EXPECT_TRUE(events[0].text.contains("firmware_tasks"));

    events.clear();
    ASSERT_EQ(control(R"({"op":"unplug_usb","sn":"SN0001"})"), 0);
    send(DeviceMessage::devDispDisCoverString());
    // The unplugging itself produces the disconnect message, and the discovery sent after it must
    // list no device.
    waitEvents(2);
    ASSERT_EQ(labels(), (Labels{"Event.Dev.ConnectStatus", "Dev.Discover"}));
    EXPECT_EQ(events[0].json["content"]["connect_status"], "DisConnection");
    EXPECT_TRUE(messages()[1].content()["data"]["active_device"].empty());
}

TEST_F(DeviceLinkTest, MalformedMessagesAreDroppedAndTheNextOneArrives) {
    connectUsb();
    const std::string integralAxis =
        R"({"mid":"bad","subject":"Event.Dev.DevStatus","content":{"device_id":"usb-SN0001","status":{"axis_x":0}}})";
    const std::string realAxis =
        R"({"mid":"good","subject":"Event.Dev.DevStatus","content":{"device_id":"usb-SN0001","status":{"axis_x":0.0}}})";
    // Seven texts are injected and the last is the only one that should come through. The last two
    // differ just in axis_x, 0 against 0.0, which shows that an integral axis is enough for a
    // message to be dropped.
    for (const Json& cmd : {Json{{"op", "inject"}, {"text", "not json"}}, Json{{"op", "inject"}, {"null", true}},
                            Json{{"op", "inject"}, {"bytes_hex", "7bff22"}},
                            Json{{"op", "inject"}, {"text", R"({"mid":"x","subject":"Event.Dev.ConnectStatus"})"}},
                            Json{{"op", "inject"}, {"text", R"({"subject":"Event.Dev.DevStatus"})"}},
                            Json{{"op", "inject"}, {"text", integralAxis}}, Json{{"op", "inject"}, {"text", realAxis}}}) {
        ASSERT_EQ(control(cmd.dump()), 0) << cmd.dump();
    }
    // The good text was injected last, so its arrival also shows that the six before it did not
    // stop delivery.
    waitEvents(1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].json["mid"], "good");
}

TEST_F(DeviceLinkTest, BurstOfStatusesArrivesCompleteAndInOrder) {
    connectUsb();
    constexpr int kCount = 10000;
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(control(R"({"op":"burst_status","count":10000})"), 0);
    // Polls events directly, because messages() copies the whole list on each call and would weigh
    // on a count of 10000 and on the measured time.
    ASSERT_TRUE(testutil::waitUntil([&] { return events.size() >= size_t(kCount); }));
    // Taken before settle(), whose pauses of at least 25 ms would otherwise be counted as routing
    // time.
    const double ms = timer.nsecsElapsed() / 1e6;
    settle();
    // The exact count after settling catches duplicates as well as losses, and the loop below
    // checks that the numbering runs from 0 without gaps.
    ASSERT_EQ(events.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(events[i].json["mid"], "burst-" + std::to_string(i));
    }
    std::printf("[ burst ] %d status messages routed in %.1f ms (%.0f messages/s)\n", kCount, ms, kCount / ms * 1000.0);
}

TEST_F(DeviceLinkTest, RepliesThroughTheSendCallbackAreRoutedBeforeSendReturns) {
    loadScenario(R"({"tick_ms":0,"reply_path":"callback","machines":[{"sn":"SN0001","paper":true}]})");
    std::vector<std::string> seen;
    // Replaces the router for this test, so texts land in seen and no events are recorded.
    Cutterlink::setMessageHandler([&](const QString& text) {
        const Json j = Json::parse(text.toStdString());
        seen.push_back(j.value("reply_subject", j.value("subject", "")));
        if (seen.back() == "Dev.Conn") Cutterlink::sendDriverMessage(DeviceMessage::devDispDisCoverString());  // nested
    });
    Cutterlink::sendDriverMessage(DeviceMessage::devConnectByUsb(kUsb));
    // Checked straight after the send with no event loop run in between, so both replies must have
    // been handled inside the call, the nested one within the handler of the first.
    EXPECT_EQ(seen, (std::vector<std::string>{"Dev.Conn", "Dev.Discover"}));
    ASSERT_TRUE(testutil::waitUntil([&] { return seen.size() >= 4; }));
    // One status rather than the usual two: the second one answers GoHome, and this handler does
    // not send that command.
    EXPECT_EQ(seen, (std::vector<std::string>{"Dev.Conn", "Dev.Discover", "Event.Dev.ConnectStatus", kStatus}));
}

TEST_F(DeviceLinkTest, DisconnectedDevicesDisconnectsEveryListedMachine) {
    send(DeviceMessage::devConnectByUsb(kUsb));
    send(DeviceMessage::devConnectBleDeviceString(QStringLiteral("Cut-0001")));
    ASSERT_TRUE(waitEvents(8));
    auto& dm = DeviceManager::instance();
    for (const auto& e : events) {
        if (e.kind == "DeviceConnectEvent") {
            // The test fills the list itself from the connection events. USB connects first and
            // each entry is prepended, so the list ends up as Bluetooth, then USB.
            dm.devices.prepend(DeviceInfoModel::fromActiveDevice(ActiveDevice::fromJson(e.json["content"]["connect_info"])));
        }
    }
    ASSERT_EQ(dm.devices.size(), 2);
    events.clear();
    dm.disconnectedDevices();
    ASSERT_EQ(dm.devices.size(), 2) << "the list itself is kept until the service reports";
    waitEvents(2);
    std::vector<std::string> gone;
    for (const auto& e : events) {
        if (e.kind == "DeviceDisConnectEvent") gone.push_back(e.json["content"]["device_id"]);
    }
    // The machines are disconnected in list order, which is the reverse of the order in which they
    // were connected.
    EXPECT_EQ(gone, (std::vector<std::string>{kBle.toStdString(), kUsb.toStdString()}));
    EXPECT_TRUE(dm.devices.isEmpty());

    // A status for a listed machine is kept on it.
    send(DeviceMessage::devConnectByUsb(kUsb));
    waitEvents(4);
    dm.devices.prepend(DeviceInfoModel{kUsb, {}, {}, QStringLiteral("SN0001"), {}, {}});
    control(R"({"op":"status","sn":"SN0001"})");
    ASSERT_TRUE(testutil::waitUntil([&] { return dm.devices.front().status.has_value(); }));
    EXPECT_EQ(dm.devices.front().status->content->status->buttonPaper, true);
}

TEST_F(DeviceLinkTest, ShutdownJoinsTheWorkerAndLaterSendsDoNothing) {
    connectUsb();
    ASSERT_TRUE(Cutterlink::workerRunning());
    EXPECT_TRUE(Cutterlink::shutdown(2000));
    EXPECT_FALSE(Cutterlink::workerRunning());
    EXPECT_FALSE(Cutterlink::isStarted());
    EXPECT_EQ(Cutterlink::sendDriverMessage(DeviceMessage::devDispDisCoverString()), 0);
    settle();
    EXPECT_EQ(events.size(), 0u);
    // A fresh start works again.
    initDriverServer(resourceDir(), cacheDir(), &DeviceManager::routeMessage, build_paths::cutterlinkLibrary());
    EXPECT_TRUE(Cutterlink::workerRunning());
}

TEST(DeviceLinkStart, MissingLibraryOrFunctionIsAClearError) {
    // These tests do not use the fixture, so a service left from elsewhere in the process is ended
    // first and the "before start-up" check really starts from nothing.
    Cutterlink::shutdown();
    EXPECT_EQ(Cutterlink::sendDriverMessage(DeviceMessage::devDispDisCoverString()), 0) << "before start-up";
    try {
        initDriverServer("/tmp", "/tmp", &DeviceManager::routeMessage, QStringLiteral("/nonexistent/libcutterlink.so"));
        FAIL() << "no error";
    } catch (const CutterlinkLoadError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/libcutterlink.so"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(Cutterlink::isStarted());
    EXPECT_EQ(Cutterlink::sendDriverMessage(DeviceMessage::devDispDisCoverString()), 0);
    try {
        // The maths library loads but does not export node_service, so this reaches the
        // missing-function error, where the path above fails on loading. Each error text must name
        // what was not found.
        initDriverServer("/tmp", "/tmp", &DeviceManager::routeMessage, QStringLiteral("libm.so.6"));
        FAIL() << "no error";
    } catch (const CutterlinkLoadError& e) {
        EXPECT_NE(std::string(e.what()).find("node_service"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(Cutterlink::isStarted());
    Cutterlink::setLibraryName(QString());
    // With the name reset, the environment variable decides if it is set, and otherwise the bare
    // name "cutterlink" is used.
    EXPECT_EQ(Cutterlink::libraryName(), qEnvironmentVariable("PENWICK_CUTTERLINK_LIBRARY", QStringLiteral("cutterlink")));
}

// Every outgoing text becomes the service's: the binding never releases it after the call, so a
// service that keeps the pointers reads each text as it was sent (a released buffer would show
// the allocator's bookkeeping at its start, or trip the sanitizer).
TEST(DeviceLinkStart, TheServiceOwnsEveryTextItIsGiven) {
    Cutterlink::shutdown();
    const QString resource = QStringLiteral("/res/Resources");
    // The accented letter takes two bytes in UTF-8, so a wrong encoding or a length counted in
    // characters would show up in the comparison.
    const QString output = QStringLiteral("/cache/caf\u00e9");
    initDriverServer(resource, output, [](const QString&) {}, build_paths::keepingServiceLibrary());
    const QStringList messages{DeviceMessage::devDispDisCoverString(),
                               DeviceMessage::devGoHomeString(QStringLiteral("usb-\u00e9-0001"))};
    for (const QString& m : messages) EXPECT_EQ(Cutterlink::sendDriverMessage(m), 0);

    // Loading a library that the process already has gives the same instance, so these functions
    // see the texts that the binding passed to it.
    QLibrary service(build_paths::keepingServiceLibrary());
    ASSERT_TRUE(service.load());
    auto count = reinterpret_cast<int (*)()>(service.resolve("keeping_count"));
    auto text = reinterpret_cast<const char* (*)(int)>(service.resolve("keeping_text"));
    auto release = reinterpret_cast<void (*)()>(service.resolve("keeping_release"));
    ASSERT_TRUE(count && text && release);
    // The two folders come first because start-up hands them over before any message is sent,
    // which makes four texts in all.
    const QStringList sent = QStringList{resource, output} + messages;
    ASSERT_EQ(count(), sent.size());
    for (int i = 0; i < sent.size(); ++i) EXPECT_EQ(QString::fromUtf8(text(i)), sent[i]) << i;
    // Called only after the comparison, since text(i) points into the texts the service keeps.
    release();
    Cutterlink::shutdown();
    Cutterlink::setLibraryName(QString());
}

TEST(DeviceLinkStart, LibraryNameWithoutPrefixOrSuffixIsFound) {
    Cutterlink::shutdown();
    // Points at the right folder but leaves out "lib" and ".so", which the binding has to add
    // itself.
    const QString bare = QFileInfo(build_paths::cutterlinkLibrary()).absolutePath() + QStringLiteral("/cutterlink");
    CutterlinkBindings b(bare);
    EXPECT_NE(b.simControl(), nullptr);
    EXPECT_TRUE(b.fileName().endsWith(QStringLiteral("libcutterlink.so"))) << b.fileName().toStdString();
}

TEST_F(DeviceLinkTest, ScenarioComesFromTheResourceFolderOrTheEnvironment) {
    // Returns the ids found by one discovery. It clears events first so that a second call does
    // not read the answer to the previous one.
    auto discoveredIds = [&] {
        events.clear();
        send(DeviceMessage::devDispDisCoverString());
        waitEvents(1);
        std::vector<std::string> ids;
        const auto got = messages();
        if (!got.empty()) {
            for (const auto& d : got[0].content()["data"]["active_device"]) ids.push_back(d["device_id"]);
        }
        return ids;
    };
    // The scenario is picked up when the service starts, so the service from SetUp has to end
    // before the file is written and a new one started.
    ASSERT_TRUE(Cutterlink::shutdown());
    QDir(resourceDir()).mkpath(QStringLiteral("cutterlink"));
    QFile f(resourceDir() + QStringLiteral("/cutterlink/scenario.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"tick_ms":0,"machines":[{"sn":"FILE01"},{"sn":"FILE02","usb":false}]})");
    f.close();
    initDriverServer(resourceDir(), cacheDir(), &DeviceManager::routeMessage, build_paths::cutterlinkLibrary());
    // FILE02 is missing from the result because its "usb" is false and discovery lists the USB
    // machines.
    EXPECT_EQ(discoveredIds(), std::vector<std::string>{"usb-FILE01"});

    ASSERT_TRUE(Cutterlink::shutdown());
    // The scenario file is still in place, so this shows that the environment variable takes
    // precedence over it. The variable is removed right after start-up to keep it from reaching
    // services started later in this process.
    qputenv("CUTTERLINK_SCENARIO", R"({"machines":[{"sn":"ENV01"},{"sn":"ENV02"}]})");
    initDriverServer(resourceDir(), cacheDir(), &DeviceManager::routeMessage, build_paths::cutterlinkLibrary());
    qunsetenv("CUTTERLINK_SCENARIO");
    EXPECT_EQ(discoveredIds(), (std::vector<std::string>{"usb-ENV01", "usb-ENV02"}));
}

TEST_F(DeviceLinkTest, AfterReceiveEndsRepliesStillArriveThroughTheSendCallback) {
    ASSERT_EQ(control(R"({"op":"end_receive"})"), 0);
    // The worker must have ended before the scan is sent, otherwise the reply could still have
    // come by the receiving path.
    ASSERT_TRUE(testutil::waitUntil([] { return !Cutterlink::workerRunning(); }));
    ASSERT_EQ(control(R"({"op":"set_reply_path","reply_path":"callback"})"), 0);
    send(DeviceMessage::devBleScanString());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].kind, "DeviceScanEvent");
    // A Bluetooth scan lists plain names, while discovery lists objects with a device_id.
    EXPECT_EQ(messages()[0].content()["data"]["active_device"], Json::array({"Cut-0001"}));
}

TEST_F(DeviceLinkTest, BluetoothRangeAndPeriodicStatus) {
    loadScenario(R"({"tick_ms":0,"status_interval_ms":10,"machines":[{"sn":"SN0001","ble_name":"Cut-0001","usb":false}]})");
    send(DeviceMessage::devConnectBleDeviceString(QStringLiteral("Cut-0001")));
    // Seven messages less the reply and the connection leave at least five statuses. Two belong to
    // connecting, so at least three came from the 10 ms interval.
    ASSERT_TRUE(waitEvents(7));  // reply, connection, two statuses, then the periodic ones
    const Labels seen = labels();
    EXPECT_GE(std::count(seen.begin(), seen.end(), kStatus), 5);
    events.clear();
    ASSERT_EQ(control(R"({"op":"ble_out_of_range","sn":"SN0001"})"), 0);
    send(DeviceMessage::devBleScanString());
    settle();
    // A periodic status may still have been on its way; none follows the disconnection.
    const Labels after = labels();
    const auto gone = std::find(after.begin(), after.end(), "Event.Dev.ConnectStatus");
    ASSERT_NE(gone, after.end());
    // Compares from the disconnection onwards, so a late status in front of it is accepted and one
    // behind it fails the test.
    EXPECT_EQ(std::vector<std::string>(gone, after.end()), (Labels{"Event.Dev.ConnectStatus", "Dev.BleScan"}));
    EXPECT_TRUE(messages().back().content()["data"]["active_device"].empty());
}

TEST_F(DeviceLinkTest, AnErrorWhileHandlingOneTextDoesNotStopTheNext) {
    std::vector<std::string> handled;
    Cutterlink::setMessageHandler([&](const QString& text) {
        // The entry is added before the throw, so the next text finds the list non-empty and takes
        // the normal path.
        if (handled.empty()) {
            handled.push_back("thrown");
            throw std::runtime_error("boom");
        }
        handled.push_back(Json::parse(text.toStdString())["subject"]);
    });
    send(DeviceMessage::devDispDisCoverString());
    send(DeviceMessage::devBleScanString());
    ASSERT_TRUE(testutil::waitUntil([&] { return handled.size() >= 2; }));
    // The discovery reply was lost to the exception, but the scan reply still reached the handler
    // and the worker is still running.
    EXPECT_EQ(handled, (std::vector<std::string>{"thrown", "Dev.BleScan"}));
    EXPECT_TRUE(Cutterlink::workerRunning());
}
