#pragma once
// The firmware update's bench: the calibration bench's cloud stand-in and captured driver texts, a
// support folder of the test's own, and a controller registered as its dialog registers it, with
// its records, timers, closing and help link held by the test.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "maintenance_fixture.h"
#include "pages/device/firmware/firmware_image.h"
#include "pages/device/firmware/firmware_update_controller.h"

class FirmwareFixture : public MaintenanceFixture {
public:
    void SetUp() override {
        MaintenanceFixture::SetUp();
        oldPaths = GlobalInstance::instance().paths;
        QDir(dir.path()).mkpath(QStringLiteral("root/support"));
        GlobalInstance::instance().paths.supportDir = dir.filePath(QStringLiteral("root/support"));
    }
    void TearDown() override {
        if (firmware) {
            ControllerRegistry::instance().remove<FirmwareUpdateController>();
            delete firmware.data();
        }
        testutil::drainEvents();
        GlobalInstance::instance().paths = oldPaths;
        MaintenanceFixture::TearDown();
    }

    FirmwareUpdateController& makeFirmware() {
        firmware = new FirmwareUpdateController();
        ControllerRegistry::instance().put<FirmwareUpdateController>(firmware);
        hookFirmware(*firmware);
        firmware->onInit();
        return *firmware;
    }
    void hookFirmware(FirmwareUpdateController& c) {
        c.recordPoster = [this](const Json& r) { records.push_back(r); };
        c.timerSource = [this](int ms, QObject* context, std::function<void()> fn) {
            timers.push_back({ms, QPointer<QObject>(context), std::move(fn)});
        };
        c.closer = [this] { ++closed; };
        c.urlLauncher = [this](const QString& url) {
            launched.push_back(url);
            return true;
        };
    }

    // One machine of a discovery reply.
    static Json usbMachine(const std::string& sn, const std::string& port, const char* mainctrl, const std::string& fv,
                           const std::string& productName = "SimCutter") {
        Json d = {{"ble_name", ""}, {"conn_key", "usb_" + port + "_1"}, {"device_id", "usb-" + sn}};
        if (mainctrl) d["device_type"] = {{"CuttingMachine", {{"mainctrl", mainctrl}, {"name", productName}, {"ver", "1"}}}};
        d["product_fv"] = fv;
        d["product_name"] = productName;
        d["product_sn"] = sn;
        d["conn_type"] = {{"UsbSP", Json::array({port, Json::object()})}};
        return d;
    }
    void discoverReply(const Json& machines) {
        inject({{"mid", "d"}, {"subject", "Dev.DiscoverAllComm"}, {"reply_mid", "q"}, {"reply_subject", "Dev.DiscoverAllComm"},
                {"content", {{"code", 0}, {"message", "ok"}, {"data", {{"active_device", machines}}}}}});
    }
    // Waits until the version list of the chosen type has landed.
    ::testing::AssertionResult versionsLanded(FirmwareUpdateController& c) {
        if (testutil::waitUntil([&] { return c.versionsReady && !c.versionRecords.isEmpty(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no version list";
    }
    size_t requestsTo(const std::string& path) const { return server.requestsTo(path).size(); }
    static std::string api(const std::string& path) { return std::string(devcloud::kSoftware) + path; }

    // Every file below the folder that holds the support folder, relative to it.
    QStringList filesBelowRoot() const {
        QStringList out;
        const QString root = dir.filePath(QStringLiteral("root"));
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
        return out;
    }
    QString supportDir() const { return GlobalInstance::instance().paths.supportDir; }

    AppPaths oldPaths;
    QPointer<FirmwareUpdateController> firmware;
    std::vector<QString> launched;
};
