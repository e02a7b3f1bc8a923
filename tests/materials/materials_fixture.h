#pragma once
// The material library's test world: a registered application with its first design board, a
// devcloud server on a free loopback port behind the shared HTTP client (signed in as the demo
// account), toasts captured, and a manual timer source for the controllers' timers.
#include <gtest/gtest.h>

#include <QPointer>
#include <memory>
#include <vector>

#include "devcloud.h"
#include "foundation/network/http_client_setup.h"
#include "pages/material/material_new_controller.h"
#include "support/board_test.h"
#include "support/test_util.h"

namespace mfx {

// Timers the test fires by hand, in the order they were scheduled.
struct ManualTimers {
    struct Entry {
        int ms;
        QPointer<QObject> context;
        std::function<void()> fn;
        bool fired = false;
    };
    std::vector<Entry> entries;

    MaterialTimerSource source() {
        return [this](int ms, QObject* context, std::function<void()> fn) { entries.push_back({ms, context, std::move(fn)}); };
    }
    // Fires the oldest unfired timer of `ms`; false when there is none.
    bool fire(int ms) {
        for (Entry& e : entries) {
            if (e.fired || e.ms != ms) continue;
            e.fired = true;
            if (e.context) e.fn();
            return true;
        }
        return false;
    }
    int pending(int ms) const {
        int n = 0;
        for (const Entry& e : entries) n += (!e.fired && e.ms == ms) ? 1 : 0;
        return n;
    }
};

class MaterialsTest : public BoardTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string materialPath(const std::string& tail) const { return std::string(devcloud::kMaterial) + "/material" + tail; }
    // Requests to paths that start with `prefix`.
    std::vector<devcloud::Request> requestsUnder(const std::string& prefix) const;
    // Waits until the device record of an add has arrived; answers its body.
    nlohmann::ordered_json waitForRecord(size_t count = 1);

    std::unique_ptr<devcloud::Server> server;
    SharedHttpClientParts parts;
    // The shared client's own toasts (a request in flight may still report after the test).
    std::shared_ptr<QStringList> toasts = std::make_shared<QStringList>();
    std::string token;
};

}  // namespace mfx
