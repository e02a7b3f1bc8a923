#pragma once
// The design page with the cloud stand-in in-process and the stand-in driver service of the build
// tree loaded: machines come and go as the service's scenario says, and the jobs it saves are read
// back from its cache folder.
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "core/device/device_manager.h"
#include "core/device/device_message.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "support/simulated_driver.h"
#include "devcloud.h"
#include "foundation/network/http_api.h"
#include "support/design_shell_fixture.h"
#include "widgets/modal_route/modal_route.h"
#include "support/cloud_session.h"

class SimulatedMachineTest : public DesignShellTest {
protected:
    void SetUp() override {
        DesignShellTest::SetUp();
        server = std::make_unique<devcloud::Server>();
        ASSERT_GT(server->start(), 0);
        testcloud::useDevcloud(*server);
        DeviceManager::instance().devices.clear();
        testdriver::start(jobs.path());
        // As the main window does: a connected machine joins the list.
        connects = DeviceManager::instance().initSubscription<DeviceConnectEvent>(
            [](const QString&, const std::optional<ActiveDevice>& d) {
                if (d) DeviceManager::instance().cutDeviceListUpdate(DeviceInfoModel::fromActiveDevice(*d));
            });
    }
    void TearDown() override {
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        testutil::drainEvents();
        connects.cancel();
        EXPECT_TRUE(Cutterlink::shutdown());
        DesignShellTest::TearDown();
        server->stop();
        DeviceManager::dispose();
    }

    int control(const std::string& json) { return Cutterlink::simControl(QString::fromStdString(json)); }

    // One simulated cutter (serial SN0001) joined over USB, its status known.
    void connectUsb() {
        ASSERT_EQ(control(R"({"op":"load_scenario","scenario":{"tick_ms":-1,"progress_ticks":3,"machines":[{"sn":"SN0001","product_name":"SimCutter","mainctrl":"S","paper":true}]}})"),
                  0);
        Cutterlink::sendDriverMessage(DeviceMessage::devConnectByUsb(QStringLiteral("usb-SN0001")));
        ASSERT_TRUE(testutil::waitUntil([] {
            const auto& d = DeviceManager::instance().devices;
            return !d.isEmpty() && d[0].status.has_value();
        }));
    }

    // The saved jobs' "svg" texts, oldest first.
    QStringList savedSvgs() const {
        QStringList files;
        for (QDirIterator it(jobs.path() + "/cache/cutterlink_jobs", {QStringLiteral("job_*.json")}, QDir::Files);
             it.hasNext();)
            files << it.next();
        files.sort();
        QStringList out;
        for (const QString& f : files) {
            QFile file(f);
            if (!file.open(QIODevice::ReadOnly)) continue;
            const auto j = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
            if (j.is_object() && j.contains("svg")) out << QString::fromStdString(j["svg"].get<std::string>());
        }
        return out;
    }

    // Saves a look at the widget as output_e2e_<name>.png in $PENWICK_TEST_OUTPUT, when set.
    static void keepLook(QWidget* w, const char* name) {
        if (const QByteArray d = qgetenv("PENWICK_TEST_OUTPUT"); !d.isEmpty())
            w->grab().save(QDir(QString::fromUtf8(d)).filePath(QStringLiteral("output_e2e_%1.png").arg(QLatin1String(name))));
    }

    std::unique_ptr<devcloud::Server> server;
    QTemporaryDir jobs;
    EventSubscription connects;
};
