/*
 * Each text the app sends is parsed into `sent` and answered with 0, while traffic the other way
 * is built as JSON by small helpers that end in `inject`, which routes the message and drains the
 * event loop so a test can check the effects on its next line. `addMachine` skips messaging and
 * writes straight into the DeviceManager singleton, which is why teardown disposes of it. `sent`
 * only grows during a test, so a check on its size or first entry needs a clear just before the
 * step under test.
 */
#pragma once
// The queue's test bench: a registered Application, the device manager with machines listed by
// hand, and every text the app sends captured through the binding's sender seam. Messages from the
// "machine" are injected through the first-level router, as the worker thread would hand them over.
#include <gtest/gtest.h>

#include <QString>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/device/device_manager.h"
#include "core/provider/cut_task_provider.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "support/app_fixture.h"
#include "support/test_util.h"
#include "localization/string_ext.h"

using Json = nlohmann::ordered_json;

class CutQueueFixture : public AppFixture {
public:
    void SetUp() override {
        AppFixture::SetUp();
        Cutterlink::setSender([this](const QString& text) {
            sent.push_back(Json::parse(text.toStdString()));
            return 0;
        });
    }
    void TearDown() override {
        // The sender goes first because its lambda holds `this`: anything sent while the manager
        // or the application is taken down would otherwise still land in `sent`.
        Cutterlink::setSender(nullptr);
        DeviceManager::dispose();
        AppFixture::TearDown();
    }

    CutTaskProvider& queue() { return *app->cutTaskProvider(); }

    // Lists a connected machine (newest first) with its controller kind (none: no machine type) and,
    // when given, a status.
    void addMachine(const QString& id, const QString& sn, const char* mainctrl = "S",
                    std::optional<bool> paper = true, bool ble = false) {
        Json info = {{"device_id", id.toStdString()},
                     {"product_name", "SimCutter"},
                     {"product_sn", sn.toStdString()},
                     {"ble_name", ("Cut-" + sn).toStdString()}};
        if (mainctrl) info["device_type"] = {{"CuttingMachine", {{"mainctrl", mainctrl}}}};
        // Without `ble` the key is left out altogether rather than set to a USB value.
        if (ble) info["conn_type"] = {{"BleSSP", Json::array({0, {{"blename", ("Cut-" + sn).toStdString()}}})}};
        const ActiveDevice a = ActiveDevice::fromJson(info);
        DeviceInfoModel d = DeviceInfoModel::fromActiveDevice(a);
        // The test is on the optional, not its value: false still sets a status, while nullopt
        // leaves the one fromActiveDevice gave. The start flag takes its default, so the status
        // reads as start button not pressed.
        if (paper) d.status = DeviceStatusModel::fromJson(statusJson(id, paper));
        DeviceManager::instance().cutDeviceListUpdate(d);
    }

    // A nullopt flag leaves its key out, which is different from sending false: with paper nullopt
    // and the default start, the status object is just button_start false.
    static Json statusJson(const QString& id, std::optional<bool> paper, std::optional<bool> start = false) {
        Json status = Json::object();
        if (paper) status["button_paper"] = *paper;
        if (start) status["button_start"] = *start;
        return {{"mid", "m"}, {"subject", "Event.Dev.DevStatus"},
                {"content", {{"device_id", id.toStdString()}, {"status", status}}}};
    }

    // A message from the machine, routed as the worker thread would, then delivered.
    void inject(const Json& message) {
        DeviceManager::routeMessage(QString::fromStdString(message.dump()));
        testutil::drainEvents();
    }
    void event(const char* subject, const QString& id, Json content = Json::object()) {
        // Set after the caller's fields, so `id` replaces any device_id already in `content`.
        content["device_id"] = id.toStdString();
        inject({{"mid", "e"}, {"subject", subject}, {"content", content}});
    }
    void stopReply(const QString& id) {
        // The device id doubles as the reply_mid, and the stopped task's subject sits in
        // reply_subject, since a reply has no subject of its own.
        inject({{"mid", "r"}, {"reply_mid", id.toStdString()}, {"reply_subject", "Ctrl.Task.Stop"},
                {"content", {{"device_id", id.toStdString()}, {"code", 0}}}});
    }
    void workStatus(const QString& id, const char* status) {
        inject({{"mid", "w"}, {"subject", "Event.Dev.WorkStatus"},
                {"content", {{"device_id", id.toStdString()}, {"work_status", status}}}});
    }

    // Only builds the task; nothing is queued until the caller passes it to addCutTaskList. The
    // device id and the SVG go in twice, in the cut arguments and in the model, and must agree.
    static CutTaskPtr task(const QString& id, const char* taskId, const char* repeat = "1") {
        CutTaskListArgs args;
        args.svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><path d=\"M0 0L10 10\"/></svg>");
        args.pressure = QStringLiteral("600");
        args.speed = QStringLiteral("9");
        args.repeat = QString::fromLatin1(repeat);
        args.channel = QStringLiteral("2");
        args.dimensions = {100.0, 50.0};
        args.deviceId = id;
        return std::make_shared<CutTaskListSvgModel>(CutTaskListSvgModel::Args{
            .cutArgs = args, .deviceId = id, .showTaskSvgString = args.svg, .taskId = QString::fromLatin1(taskId)});
    }
    static CutTaskPtr markTask(const QString& id, const char* taskId) {
        auto plain = task(id, taskId);
        return std::make_shared<CutTaskSeekMarkSvgModel>(plain->cutArgs, plain->taskId,
                                                         CutTaskSeekMarkSvgModel::Args{.deviceId = id});
    }

    // A message without a subject yields an empty string, so the indexes here match those of
    // `sent`.
    std::vector<std::string> subjects() const {
        std::vector<std::string> out;
        for (const auto& j : sent) out.push_back(j.value("subject", std::string()));
        return out;
    }
    std::string lastSubject() const { return sent.empty() ? std::string() : sent.back().value("subject", std::string()); }

    std::vector<Json> sent;
};
