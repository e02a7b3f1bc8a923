// The firmware update and the parameter reset against the stand-in driver service, and the
// stand-in's own flash rules.
#include <QDir>
#include <QTemporaryDir>

#include "support/simulated_driver.h"
#include "firmware_fixture.h"
#include "pages/device/reset/reset_parameters_controller.h"

namespace {

// The fixture starts the simulated driver, loads a scenario with an S machine on ttyACM0 and a G
// machine on ttyACM1, and collects the DeviceEvent texts in `received`. Tests note received.size()
// before they act and then search only from there, so an older event can't satisfy a wait.
// TearDown undoes the setup in reverse: subscription, controllers, driver, base fixture.
class StandInTest : public FirmwareFixture {
protected:
    void SetUp() override {
        FirmwareFixture::SetUp();
        testdriver::start(driverDir.path());
        capture(true);
        // Two USB machines, everything answered at once.
        const std::string s = R"({"op":"load_scenario","scenario":{"tick_ms":0,"machines":[)"
                              R"({"sn":"PW2024000001","product_name":"SimCutter One","mainctrl":"S","fv":"1.0.0","port":"ttyACM0","usb":true,"ble":false,"paper":true,)"
                              R"("offsets":[0.1,0,-0.2,0,0.05]},)"
                              R"({"sn":"PW2024000002","product_name":"SimCutter Mini","mainctrl":"G","fv":"1.2.0","port":"ttyACM1","usb":true,"ble":false,"paper":true}]}})";
        // A fatal failure here ends SetUp and makes GoogleTest skip the test body, but TearDown
        // still runs.
        ASSERT_EQ(Cutterlink::simControl(QString::fromStdString(s)), 0);
        events = DeviceManager::instance().initSubscription<DeviceEvent>(
            [this](const QString& text, const std::optional<ActiveDevice>&) { received.push_back(text); });
    }
    void TearDown() override {
        // The handler captures this fixture and appends to `received`, so it is cancelled before
        // the controllers and the driver go down.
        events.cancel();
        if (firmware) {
            // The registry forgets the controller before it is deleted, so that a lookup can't
            // return a dangling pointer.
            ControllerRegistry::instance().remove<FirmwareUpdateController>();
            delete firmware.data();
        }
        delete reset.data();
        testutil::drainEvents();
        EXPECT_TRUE(Cutterlink::shutdown());
        FirmwareFixture::TearDown();
    }
    // The last firmware task event after `from`, waiting for it.
    QString firmwareResult(size_t from) {
        QString found;
        // Each poll rescans from `from`, and a later match replaces an earlier one. If nothing
        // arrives in time, the string stays empty and the caller's contains check fails.
        testutil::waitUntil([&] {
            for (size_t i = from; i < received.size(); ++i)
                if (received[i].contains(QLatin1String("firmware_tasks"))) found = received[i];
            return !found.isEmpty();
        });
        return found;
    }
    QString writeImage(const char* name, const QByteArray& bytes) {
        const QString path = supportDir() + QLatin1Char('/') + QString::fromLatin1(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file is flushed and closed when `f` goes out of scope, before the caller can hand
        // the path on.
        return path;
    }

    // Removed when the fixture is destroyed, which is after TearDown has shut the driver down.
    QTemporaryDir driverDir;
    EventSubscription events;
    std::vector<QString> received;
    QPointer<ResetParametersController> reset;
};

TEST_F(StandInTest, TheFlashGoesOnlyToTheNamedPortsMachineOfItsController) {
    const QString image = writeImage("a.bin", "PWFW");
    const QString empty = writeImage("empty.bin", "");
    struct Case {
        const char* name;
        QString path;
        const char* classify;
        const char* ports;
        bool ok;
    };
    // The rows are judged against the scenario: G sent to ttyACM0 fails because that port holds
    // the S machine, while an empty classify on ttyACM1 passes because it counts as G.
    const Case cases[] = {
        {"no plugged machine on the port", image, "S", "ttyACM7", false},
        {"another controller's image", image, "G", "ttyACM0", false},
        {"an empty classify is G", image, "", "ttyACM1", true},
        {"an empty image", empty, "G", "ttyACM1", false},
        {"a missing image", supportDir() + "/none.bin", "S", "ttyACM0", false},
        {"the machine's own controller", image, "S", "ttyACM0", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Taken before the update, so that the result of the previous row isn't read as this
        // one's.
        const size_t from = received.size();
        DeviceManager::instance().firmwareUpdate(k.path, QStringLiteral("9.9.9"), QString::fromLatin1(k.classify),
                                                 QString::fromLatin1(k.ports));
        const QString result = firmwareResult(from);
        EXPECT_TRUE(result.contains(QLatin1String(k.ok ? "Event.Task.Completed" : "Event.Task.RunError"))) << result.toStdString();
    }
}

TEST_F(StandInTest, TheSecondMachineIsFlashedThroughItsOwnPortAndType) {
    FirmwareUpdateController& c = makeFirmware();
    c.updateDeviceType();
    c.usbSearchDevice();
    ASSERT_TRUE(testutil::waitUntil([&] { return c.deviceItems.size() == 2 && c.versionsReady; }));
    ASSERT_EQ(c.versionType, QStringLiteral("S"));
    c.changedDevice(c.deviceItems[1]);
    EXPECT_EQ(c.ports, QStringLiteral("ttyACM1"));
    EXPECT_EQ(c.versionType, QStringLiteral("G"));
    EXPECT_EQ(c.firmwareVersion, QStringLiteral("1.2.0"));
    // versionsReady could still be true from the S list, so the wait also asks for 1.2.3, the
    // version offered for the G machine.
    ASSERT_TRUE(testutil::waitUntil([&] { return c.versionsReady && c.upgradeFirmwareVersion == QStringLiteral("1.2.3"); }));
    // Choosing a version keeps the chosen machine.
    c.changedFirmwareVersion(c.versionItems[1]);
    EXPECT_EQ(c.upgradeFirmwareVersion, QStringLiteral("1.2.1"));
    ASSERT_TRUE(c.selectedDevice);
    EXPECT_EQ(c.selectedDevice->productSn, QStringLiteral("PW2024000002"));
    EXPECT_EQ(c.ports, QStringLiteral("ttyACM1"));

    // The first press starts the download and must set `downloading` at once, or the wait below
    // would end before anything was fetched.
    c.bottomButtonOnPressed();
    ASSERT_TRUE(testutil::waitUntil([&] { return !c.downloading; }));
    ASSERT_TRUE(c.downloaded);
    c.bottomButtonOnPressed();
    c.bottomButtonOnPressed();
    ASSERT_TRUE(testutil::waitUntil([&] { return c.step == FirmwareUpdateController::ConnectType::updateSuccess; }));
    Json flush;
    for (const Json& j : sent)
        if (j["subject"] == "Disp.Firmware.Flush") flush = j;
    EXPECT_EQ(flush["content"]["ports"], "ttyACM1");
    EXPECT_EQ(flush["content"]["classify"], "G");
    EXPECT_EQ(flush["content"]["version"], "1.2.1");
    // The file name carries the machine's serial number and the chosen version, so images for two
    // machines don't overwrite each other.
    EXPECT_EQ(flush["content"]["binpath"], (supportDir() + "/firmware_PW2024000002_1.2.1_file.bin").toStdString());

    // The next search shows the new version on that machine only.
    c.deviceItems.clear();
    c.usbSearchDevice();
    ASSERT_TRUE(testutil::waitUntil([&] { return c.deviceItems.size() == 2; }));
    EXPECT_EQ(c.deviceItems[0].fileVersion, Json("1.0.0"));
    EXPECT_EQ(c.deviceItems[1].fileVersion, Json("1.2.1"));
}

TEST_F(StandInTest, AResetSetsTheOffsetsToZero) {
    // Connect the first machine as the search panel would.
    EventSubscription listing = DeviceManager::instance().initSubscription<DeviceConnectEvent>(
        [](const QString&, const std::optional<ActiveDevice>& device) {
            if (device) DeviceManager::instance().cutDeviceListUpdate(DeviceInfoModel::fromActiveDevice(*device));
        });
    DeviceManager::instance().connectDevice(QStringLiteral("usb-PW2024000001"), false);
    ASSERT_TRUE(testutil::waitUntil([] { return !DeviceManager::instance().devices.isEmpty(); }));

    reset = new ResetParametersController();
    reset->onInit();
    reset->updateDeviceType();
    ASSERT_EQ(reset->step, ResetParametersController::ConnectType::resetMachineParameters);
    reset->selectMachineCalibrationValue();
    reset->selectCalibrationValueForCuttingPressure();
    reset->bottomButtonOnPressed();
    ASSERT_TRUE(testutil::waitUntil([&] { return reset->step == ResetParametersController::ConnectType::updateSuccess; }));

    const size_t from = received.size();
    // Sent without values, $CMV asks for the offsets, and the answer arrives as a QueryOffset
    // text. The scenario starts this machine with 0.1, -0.2 and 0.05 among its offsets, so zeros
    // read back come from the reset.
    DeviceManager::instance().deviceCalibration(QStringLiteral("$CMV"), QStringLiteral("usb-PW2024000001"));
    QString offsets;
    ASSERT_TRUE(testutil::waitUntil([&] {
        for (size_t i = from; i < received.size(); ++i)
            if (received[i].contains(QLatin1String("QueryOffset"))) offsets = received[i];
        return !offsets.isEmpty();
    }));
    const Json content = Json::parse(offsets.toStdString())["content"];
    EXPECT_EQ(content["x_offset"].get<double>(), 0.0);
    EXPECT_EQ(content["y_offset"].get<double>(), 0.0);
    EXPECT_EQ(content["z_offset"].get<double>(), 0.0);
}

}  // namespace
