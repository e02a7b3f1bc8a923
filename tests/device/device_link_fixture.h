#pragma once
// Starts the stand-in driver service from the build tree through the app's binding and records
// every device event the router fires, in order.
#include <gtest/gtest.h>

#include <QDir>
#include <QThread>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <typeinfo>

#include "core/device/device_event.h"
#include "core/device/device_message.h"
#include "core/device/device_manager.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "cutterlink_plugin_ffi/cutterlink_plugin.h"
#include "support/test_util.h"
#include "support/build_paths.h"

struct SeenEvent {
    std::string kind;  // the event class
    QString text;
    nlohmann::ordered_json json;
    // reply_subject for replies, else subject
    std::string label() const {
        if (json.contains("reply_subject")) return json["reply_subject"].get<std::string>();
        return json.value("subject", std::string());
    }
    const nlohmann::ordered_json& content() const { return json["content"]; }
    // One per message text: the router's own events (not the connection events it adds).
    bool isMessage() const {
        return kind == "DeviceScanEvent" || kind == "DeviceDiscoverEvent" || kind == "CutterlinkEvent";
    }
};

class DeviceLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_dir.isValid());
        QDir(_dir.path()).mkpath(QStringLiteral("Resources"));
        QDir(_dir.path()).mkpath(QStringLiteral("cache"));
        initDriverServer(resourceDir(), cacheDir(), &DeviceManager::routeMessage, build_paths::cutterlinkLibrary());
        _sub = eventBus().on<DeviceEvent>([this](const std::shared_ptr<const DeviceEvent>& e) {
            const auto& ref = *e;
            std::string kind = typeid(ref).name();
            kind = kind.substr(kind.find_first_not_of("0123456789"));
            events.push_back({kind, e->text, nlohmann::ordered_json::parse(e->text.toStdString())});
        });
        loadScenario(R"({"tick_ms":0,"machines":[{"sn":"SN0001","ble_name":"Cut-0001","paper":true}]})");
    }

    void TearDown() override {
        _sub.cancel();
        EXPECT_TRUE(Cutterlink::shutdown());
        DeviceManager::dispose();
    }

    QString resourceDir() const { return _dir.path() + QStringLiteral("/Resources"); }
    QString cacheDir() const { return _dir.path() + QStringLiteral("/cache"); }

    void loadScenario(const char* scenario) {
        ASSERT_EQ(control(std::string(R"({"op":"load_scenario","scenario":)") + scenario + "}"), 0);
    }
    int control(const std::string& json) { return Cutterlink::simControl(QString::fromStdString(json)); }

    // Waits until `n` events have arrived, then lets any extra ones in.
    bool waitEvents(size_t n, int timeoutMs = 30000) {
        const bool ok = testutil::waitUntil([&] { return messages().size() >= n; }, timeoutMs);
        settle();
        return ok;
    }
    // Lets everything already sent reach the main thread.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            QThread::msleep(5);
            testutil::drainEvents();
        }
    }

    std::vector<SeenEvent> messages() const {
        std::vector<SeenEvent> out;
        for (const auto& e : events) {
            if (e.isMessage()) out.push_back(e);
        }
        return out;
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& e : messages()) out.push_back(e.label());
        return out;
    }
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.kind);
        return out;
    }

    // Sends and waits for the service to go quiet.
    void send(const QString& text) {
        Cutterlink::sendDriverMessage(text);
        settle();
    }

    void connectUsb() {
        send(DeviceMessage::devConnectByUsb(QStringLiteral("usb-SN0001")));
        ASSERT_TRUE(waitEvents(4));
        events.clear();
    }

    std::vector<SeenEvent> events;

private:
    QTemporaryDir _dir;
    EventSubscription _sub;
};
