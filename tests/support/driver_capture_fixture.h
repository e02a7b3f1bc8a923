#pragma once
// A registered Application, the local cloud stand-in behind the shared HTTP client, and every text
// sent to the driver captured through the binding's sender seam; machine messages are injected
// through the first-level router as the worker thread would deliver them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/device/device_manager.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "devcloud.h"
#include "foundation/network/http_client.h"
#include "support/app_fixture.h"
#include "support/cloud_session.h"
#include "support/test_util.h"

using Json = nlohmann::ordered_json;

class DriverCaptureTest : public AppFixture {
public:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_GT(server.start(), 0);
        testcloud::useDevcloud(server);
        HttpClient::instance().clearInterceptors();
        DeviceManager::dispose();
        capture(false);
    }
    void TearDown() override {
        testutil::drainEvents();
        Cutterlink::setSender(nullptr);
        DeviceManager::dispose();
        server.stop();
        AppFixture::TearDown();
    }

    // Keeps every text sent to the driver, as sent and parsed; `forward` passes it on to the
    // service as well (a stand-in service started by the test).
    void capture(bool forward) {
        Cutterlink::setSender([this, forward](const QString& text) {
            sentText.push_back(text.toStdString());
            sent.push_back(Json::parse(text.toStdString()));
            return forward ? Cutterlink::sendToService(text) : 0;
        });
    }
    // A machine message, routed as the worker thread would, then delivered.
    void inject(const Json& message) {
        DeviceManager::routeMessage(QString::fromStdString(message.dump()));
        testutil::drainEvents();
    }
    std::vector<std::string> subjects() const {
        std::vector<std::string> out;
        for (const auto& j : sent) out.push_back(j.value("subject", std::string()));
        return out;
    }

    devcloud::Server server;
    std::vector<Json> sent;
    std::vector<std::string> sentText;
};
