/*
 * Puts a calibration controller on a bench where its outside effects land in plain members that a
 * test can read. Messages go in through event(), runCmdReply() and disconnection(), while records,
 * printed charts, timers and close requests are collected by the callbacks set in hook(). A test
 * normally lists its machines with addMachine() first, then calls makeController() and chooses a
 * machine, since the choice is made from that list. Time does not pass by itself for hooked
 * timers: a test calls fireTimers() with a delay.
 */
#pragma once
// The calibration's bench: a registered Application, the local cloud stand-in behind the shared HTTP
// client, every text sent to the driver captured (as sent and parsed), machines listed by hand, the
// controller registered as its dialog would, and its timers, records and printer held by the test.
#include <QFile>
#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "foundation/utils/number_text.h"
#include "localization/string_ext.h"
#include "pages/device/calibration/calibration_controller.h"
#include "support/driver_capture_fixture.h"
#include "widgets/easy_loading/easy_loading.h"

class MaintenanceFixture : public DriverCaptureTest {
public:
    void TearDown() override {
        if (controller) {
            // The registry entry goes before the object, so that no lookup can return a deleted
            // controller. A test that deletes the controller itself must also set the pointer to
            // null, or it would be deleted twice here.
            ControllerRegistry::instance().remove<CalibrationController>();
            delete controller;
        }
        testutil::drainEvents();
        EasyLoading::dismiss(false);
        ControllerRegistry::instance().clear();
        DriverCaptureTest::TearDown();
    }

    // A controller registered as the dialog registers it, with the test's seams.
    CalibrationController& makeController() {
        controller = new CalibrationController();
        ControllerRegistry::instance().put<CalibrationController>(controller);
        controller->onInit();
        // The callbacks are set after onInit(), so they do not cover anything onInit() itself
        // does.
        hook(*controller);
        return *controller;
    }
    // The callbacks capture the fixture, so the controller must not outlive it.
    void hook(CalibrationController& c) {
        c.recordPoster = [this](const Json& r) { records.push_back(r); };
        c.printer = [this](const QByteArray& chart) { printed.push_back(chart); };
        c.timerSource = [this](int ms, QObject* context, std::function<void()> fn) {
            timers.push_back({ms, QPointer<QObject>(context), std::move(fn)});
        };
        c.closer = [this] { ++closed; };
    }
    // Fires every pending timer of `ms`.
    int fireTimers(int ms) {
        int n = 0;
        // The list is moved out before the loop because a callback may add timers. Those go into
        // the emptied list and wait for a later call.
        auto pending = std::move(timers);
        timers.clear();
        for (auto& t : pending) {
            // A timer whose context has been destroyed is dropped without running or being
            // counted. With delays 100, 100 (context gone) and 300 pending, fireTimers(100)
            // returns 1 and keeps the 300.
            if (t.ms == ms && t.context) {
                t.fn();
                ++n;
            } else if (t.ms != ms) {
                timers.push_back(std::move(t));
            }
        }
        return n;
    }

    // Lists a connected machine (newest first).
    static void addMachine(const std::string& id, const std::string& sn, const char* mainctrl = "S",
                           std::optional<bool> paper = true, bool ble = false, const char* ver = "1.0.0") {
        // The id, the serial and the connection are separate: "usb-1" is only an id, and `ble`
        // decides the connection type.
        Json info = {{"device_id", id}, {"product_name", "SimCutter"}, {"product_sn", sn}, {"ble_name", "Cut-" + sn}};
        // A null `mainctrl` leaves the whole device type out, and `ver` with it.
        if (mainctrl) info["device_type"] = {{"CuttingMachine", {{"mainctrl", mainctrl}, {"ver", ver}}}};
        if (ble) info["conn_type"] = {{"BleSSP", Json::array({0, {{"blename", "Cut-" + sn}}})}};
        else info["conn_type"] = {{"UsbSP", Json::array({0, {{"port", "usb-1"}}})}};
        DeviceInfoModel d = DeviceInfoModel::fromActiveDevice(ActiveDevice::fromJson(info));
        // An empty `paper` leaves the status unset, which differs from false, a status that
        // reports no paper.
        if (paper) {
            Json status = {{"button_paper", *paper}};
            d.status = DeviceStatusModel::fromJson(
                {{"mid", "m"}, {"subject", "Event.Dev.DevStatus"}, {"content", {{"device_id", id}, {"status", status}}}});
        }
        DeviceManager::instance().cutDeviceListUpdate(d);
    }

    void event(const char* subject, const std::string& id, Json content = Json::object()) {
        // Overwrites any device_id already in `content`, so the `id` argument decides which
        // machine speaks.
        content["device_id"] = id;
        inject({{"mid", "e"}, {"subject", subject}, {"content", content}});
    }
    void runCmdReply(const std::string& id, const char* message) {
        // The code is 0 even for a refusal, so the outcome rests on the message text alone.
        inject({{"mid", "r"}, {"reply_mid", id}, {"reply_subject", "Ctrl.Action.RunCmd"},
                {"content", {{"code", 0}, {"message", message}, {"data", Json::object()}}}});
    }
    void disconnection(const std::string& id) {
        inject({{"mid", "x"}, {"subject", "Event.Dev.ConnectStatus"},
                {"content", {{"connect_status", "DisConnection"}, {"device_id", id}}}});
    }

    // Chooses the newest machine for a calibration of `type`, as step 2's NEXT does.
    void choose(CalibrationController& c, CalibrationType type) {
        c.calibrationType = type;
        c.machineConnectSure();
    }

    std::vector<std::string> gcommands() const {
        std::vector<std::string> out;
        // A command without a gcommand field still counts, as an empty string.
        for (const auto& j : sent)
            if (j.value("subject", std::string()) == "Ctrl.Action.RunCmd") out.push_back(j["content"].value("gcommand", std::string()));
        return out;
    }
    static QByteArray asset(const char* path) {
        QFile f(QString::fromLatin1(path));
        // A file that cannot be opened gives an empty array, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    struct Timer {
        int ms;
        // Becomes null when the context object is destroyed, which keeps fireTimers() from running
        // a callback whose owner is gone.
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    std::vector<Json> records;
    std::vector<QByteArray> printed;
    std::vector<Timer> timers;
    int closed = 0;
    // Owned by the fixture and deleted in TearDown().
    CalibrationController* controller = nullptr;
};
