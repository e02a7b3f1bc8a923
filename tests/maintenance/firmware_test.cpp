// The firmware update's controller against the cloud stand-in and injected device texts: the
// machine items, the versions, the verified image on disk and the flash result.
#include "firmware_fixture.h"

namespace {

using FwStep = FirmwareUpdateController::ConnectType;

// Drives the controller directly, without a dialog. withMachines brings it to the point where a
// version is preselected, download fetches that image, and the tests then check the flags, the
// support folder, the server's requests and the captured driver texts.
class FirmwareTest : public FirmwareFixture {
protected:
    // A controller past the machine-type picker with the machines of `reply` found, the list in.
    FirmwareUpdateController& withMachines(const Json& reply) {
        // The search is started before the reply is injected, as in real use, and the machines in
        // the reply decide which version list is requested. The landing is checked with EXPECT
        // because a function that returns a value cannot use the ASSERT macros.
        FirmwareUpdateController& c = makeFirmware();
        c.updateDeviceType();
        c.usbSearchDevice();
        discoverReply(reply);
        EXPECT_TRUE(versionsLanded(c));
        return c;
    }
    // Downloads the preselected version to the end.
    void download(FirmwareUpdateController& c) {
        // The press starts a download just while the button says DOWNLOAD. The wait ends on
        // success and on failure alike, so callers still have to check downloaded and
        // downloadFailed.
        c.bottomButtonOnPressed();
        ASSERT_TRUE(testutil::waitUntil([&] { return !c.downloading; }));
    }
    static QByteArray readAll(const QString& path) {
        // A file that cannot be opened reads as empty, which makes the content check fail instead
        // of stopping the test.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(FirmwareTest, PortsAndVersionTypesOfMachineItems) {
    // The port is the part between the first two underscores, so "a_b_c" gives "b". A key without
    // an underscore is taken whole, and an empty one stays empty.
    const std::pair<const char*, const char*> ports[] = {{"usb_COM3", "COM3"}, {"a_b_c", "b"}, {"COM3", "COM3"}, {"", ""}};
    for (const auto& [key, port] : ports)
        EXPECT_EQ(FirmwareUpdateController::portOf(QString::fromLatin1(key)), QString::fromLatin1(port)) << key;
    // An empty controller code and a missing one differ: the first is a machine that reports
    // nothing special and counts as G, the second gives the empty type.
    EXPECT_EQ(FirmwareUpdateController::versionTypeOf(QString()), QStringLiteral("G"));
    EXPECT_EQ(FirmwareUpdateController::versionTypeOf(QStringLiteral("S")), QStringLiteral("S"));
    EXPECT_EQ(FirmwareUpdateController::versionTypeOf(std::nullopt), QString());
}

// Follows one discovery reply from the machine items to the version request, then switches to the
// second machine to see that a new list is requested for it.
TEST_F(FirmwareTest, ADiscoveryFillsTheItemsAndAsksForTheMachinesType) {
    Json noName = usbMachine("PW9", "ttyUSB4", "", "2.0.0", "");
    // The helper writes a type record even for an empty controller code, since "" is not a null
    // pointer. Erasing it makes a machine with no record at all.
    noName.erase("device_type");
    FirmwareUpdateController& c = withMachines(Json::array({usbMachine("PW1", "ttyACM0", "", "1.2.0"), noName}));
    ASSERT_EQ(c.deviceItems.size(), 2);
    EXPECT_EQ(c.deviceItems[0].value, QStringLiteral("SimCutter_PW1(USB)"));
    EXPECT_EQ(c.deviceItems[1].value, QStringLiteral("usb_ttyUSB4_1")) << "an empty product name: the connection key";
    EXPECT_EQ(c.versionType, QStringLiteral("G")) << "an empty controller code counts as G";
    // Port and version come from the first item, which is selected without any user action.
    EXPECT_EQ(c.ports, QStringLiteral("ttyACM0"));
    EXPECT_EQ(c.firmwareVersion, QStringLiteral("1.2.0"));
    const auto lists = server.requestsTo(api("/device/firmware"));
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists.back().query.at("versionType"), "G");
    EXPECT_EQ(lists.back().query.at("fileType"), "BIN");
    EXPECT_EQ(c.upgradeFirmwareVersion, QStringLiteral("1.2.3")) << "the newest version is preselected";
    EXPECT_EQ(c.firmwareId, 2003);
    // The latest version may land later than the list, so it is waited for separately.
    EXPECT_TRUE(testutil::waitUntil([&] { return c.latestVersion == QStringLiteral("1.2.3"); }));

    // The machine without a type record asks with the empty type.
    c.changedDevice(c.deviceItems[1]);
    // The type changes at once, but the request reaches the server later; hence a direct check
    // here and a wait on the newest request below.
    EXPECT_EQ(c.versionType, QString());
    EXPECT_TRUE(testutil::waitUntil([&] {
        const auto all = server.requestsTo(api("/device/firmware"));
        return !all.empty() && all.back().query.at("versionType").empty();
    }));
}

// The machine already runs 1.0.2, and that same version is picked from the list. The press must
// flag it as the current one instead of starting a transfer.
TEST_F(FirmwareTest, TheVersionInUseIsNeverDownloaded) {
    FirmwareUpdateController& c = withMachines(Json::array({usbMachine("PW1", "ttyACM0", "S", "1.0.2")}));
    const SelectValue inUse = c.versionItems[1];
    ASSERT_EQ(inUse.value, QStringLiteral("1.0.2"));
    c.changedFirmwareVersion(inUse);
    ASSERT_EQ(c.buttonTitle(), QStringLiteral("DOWNLOAD"));
    c.bottomButtonOnPressed();
    EXPECT_TRUE(c.isCurrentVersion);
    EXPECT_FALSE(c.downloading);
    // Lets anything the press may have queued run first, so the count of 0 is not just taken too
    // early.
    testutil::drainEvents();
    EXPECT_EQ(requestsTo(api("/device/firmware/download-res")), 0u);
}

// Follows one image through its life: downloaded and named, found again by a new controller, then
// rejected after it was changed on disk.
TEST_F(FirmwareTest, AVerifiedImageIsDownloadedUnderItsNameAndCountsAtOnceNextTime) {
    FirmwareUpdateController& c = withMachines(Json::array({usbMachine("PW1", "ttyACM0", "S", "1.0.0")}));
    ASSERT_EQ(c.buttonTitle(), QStringLiteral("DOWNLOAD"));
    ASSERT_NO_FATAL_FAILURE(download(c));
    ASSERT_TRUE(c.downloaded) << c.downloadFailed;
    // The name joins the serial and the version, so images for different machines or versions do
    // not replace each other.
    const QString path = supportDir() + QStringLiteral("/firmware_PW1_1.0.5_file.bin");
    EXPECT_TRUE(readAll(path).startsWith("PWFW S 1.0.5\n"));
    // Comparing the whole folder listing proves two things at once: the image has its final name,
    // and nothing else was left beside it.
    EXPECT_EQ(QDir(supportDir()).entryList(QDir::Files), QStringList{QStringLiteral("firmware_PW1_1.0.5_file.bin")})
        << "no temporary file left";
    EXPECT_EQ(c.buttonTitle(), QStringLiteral("NEXT"));

    // A new dialog finds the verified file: NEXT at once, no download.
    ControllerRegistry::instance().remove<FirmwareUpdateController>();
    delete firmware.data();
    // Forgets the first download, so the count below covers the second controller alone.
    server.clearRequests();
    FirmwareUpdateController& again = withMachines(Json::array({usbMachine("PW1", "ttyACM0", "S", "1.0.0")}));
    EXPECT_TRUE(again.downloaded);
    EXPECT_EQ(again.buttonTitle(), QStringLiteral("NEXT"));
    again.bottomButtonOnPressed();
    EXPECT_EQ(again.step, FwStep::ready);
    EXPECT_EQ(requestsTo(api("/device/firmware/download-res")), 0u);

    // A file changed on disk no longer counts, also at the flash.
    QFile f(path);
    // One extra byte is enough: the content no longer matches the digest in the version record.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");
    f.close();
    // At the ready step this press would start the flash. The file is checked again first, so the
    // step falls back to the download and no flush is sent.
    again.bottomButtonOnPressed();
    EXPECT_EQ(again.step, FwStep::firmwareDown);
    EXPECT_TRUE(again.downloadFailed);
    EXPECT_EQ(again.buttonTitle(), QStringLiteral("DOWNLOAD"));
    EXPECT_FALSE(std::any_of(sent.begin(), sent.end(), [](const Json& j) { return j["subject"] == "Disp.Firmware.Flush"; }));
    // Looks at the disk again by itself and reaches the same result, so the changed file is not
    // accepted by this path either.
    again.isFirmwareDownSuccess();
    EXPECT_FALSE(again.downloaded);
}

// Two ways a transfer can go wrong, a foreign body and an early end, must both leave the folder
// empty and the button on DOWNLOAD.
TEST_F(FirmwareTest, AWrongOrShortImageIsNeverNamed) {
    struct Case {
        const char* name;
        devcloud::Fault fault;
    };
    devcloud::Fault tampered;
    // The body opens with the proper header line for S 1.0.5, so a check of the header alone would
    // accept it.
    tampered.path = "/firmware/images/1003.bin";
    tampered.body = "PWFW S 1.0.5\nnot the image";
    devcloud::Fault shortened;
    shortened.path = "/firmware/images/1003.bin";
    shortened.cutAfterBytes = 1000;
    for (const Case& k : {Case{"digest mismatch", tampered}, Case{"short transfer", shortened}}) {
        SCOPED_TRACE(k.name);
        // Faults are cleared for each case, so the second one does not still get the body of the
        // first.
        server.clearFaults();
        server.addFault(k.fault);
        // There is no controller yet on the first pass. On the second, the old one has to go
        // before withMachines registers another.
        if (firmware) {
            ControllerRegistry::instance().remove<FirmwareUpdateController>();
            delete firmware.data();
        }
        FirmwareUpdateController& c = withMachines(Json::array({usbMachine("PW1", "ttyACM0", "S", "1.0.0")}));
        ASSERT_NO_FATAL_FAILURE(download(c));
        EXPECT_FALSE(c.downloaded);
        EXPECT_TRUE(c.downloadFailed);
        EXPECT_EQ(c.buttonTitle(), QStringLiteral("DOWNLOAD"));
        EXPECT_TRUE(QDir(supportDir()).entryList(QDir::Files).isEmpty()) << "nothing under the name, no leftovers";
    }
}

TEST_F(FirmwareTest, AnImageOverTheLimitIsRefused) {
    // 96 KiB images against a limit of 64 KiB.
    GlobalInstance::instance().preferences()->setString(QString::fromLatin1(FirmwareImage::kMaxBytesKey), QStringLiteral("65536"));
    FirmwareUpdateController& c = withMachines(Json::array({usbMachine("PW1", "ttyACM0", "S", "1.0.0")}));
    ASSERT_NO_FATAL_FAILURE(download(c));
    EXPECT_TRUE(c.downloadFailed);
    EXPECT_FALSE(c.downloaded);
    EXPECT_TRUE(QDir(supportDir()).entryList(QDir::Files).isEmpty());
}

// Without a digest, the announced length is the one measure of completeness, and it is known
// during the transfer but not afterwards.
TEST_F(FirmwareTest, ARecordWithoutDigestNeedsTheWholeAnnouncedLength) {
    // The list without digests: a complete transfer counts, one without a length does not.
    Json list = Json::array({{{"id", 1003}, {"fileVersion", "1.0.5"}, {"fileType", "BIN"}, {"versionType", "S"}}});
    devcloud::Fault noDigest;
    noDigest.path = api("/device/firmware");
    noDigest.body = Json({{"code", "200"}, {"msg", "success"}, {"data", list}}).dump();
    // Both controllers below request the list, so the answer without digests has to serve more
    // than one request.
    noDigest.times = -1;
    server.addFault(noDigest);
    FirmwareUpdateController& c = withMachines(Json::array({usbMachine("PW1", "ttyACM0", "S", "1.0.0")}));
    ASSERT_NO_FATAL_FAILURE(download(c));
    EXPECT_TRUE(c.downloaded);
    EXPECT_TRUE(c.imageVerified());

    // The same image from an earlier run is not known to be whole: it is fetched again.
    ControllerRegistry::instance().remove<FirmwareUpdateController>();
    delete firmware.data();
    FirmwareUpdateController& again = withMachines(Json::array({usbMachine("PW1", "ttyACM0", "S", "1.0.0")}));
    // The file is still in the folder, but there is no digest to compare it with, so its presence
    // alone does not count.
    EXPECT_FALSE(again.downloaded);
}

TEST_F(FirmwareTest, ARecordWhoseIdIsNotADecimalIntegerIsLeftOut) {
    // Four records go in and two stay. "v-7" is no number and 1.5 is no integer; "1002" is
    // accepted as 1002. The rejected ones carry the highest versions, so keeping one by mistake
    // would change the preselection.
    Json list = Json::array({{{"id", "v-7"}, {"fileVersion", "9.9.9"}, {"versionType", "S"}},
                             {{"id", 1.5}, {"fileVersion", "9.9.8"}, {"versionType", "S"}},
                             {{"id", "1002"}, {"fileVersion", "1.0.2"}, {"versionType", "S"}},
                             {{"id", 1001}, {"fileVersion", "1.0.0"}, {"versionType", "S"}}});
    devcloud::Fault odd;
    odd.path = api("/device/firmware");
    odd.body = Json({{"code", 200}, {"msg", "success"}, {"data", list}}).dump();
    server.addFault(odd);
    FirmwareUpdateController& c = withMachines(Json::array({usbMachine("PW1", "ttyACM0", "S", "1.0.0")}));
    ASSERT_EQ(c.versionItems.size(), 2);
    EXPECT_EQ(c.versionItems[0].value, QStringLiteral("1.0.2"));
    EXPECT_EQ(c.firmwareId, 1002) << "the decimal text counts";
    EXPECT_EQ(c.upgradeFirmwareVersion, QStringLiteral("1.0.2"));
}

// Does not use withMachines, which expects a version list to land; here the server refuses it.
TEST_F(FirmwareTest, ARefusedListToastsAndKeepsTheButtonDisabled) {
    devcloud::Fault refused;
    refused.path = api("/device/firmware");
    refused.body = R"({"code":"500","msg":"down"})";
    server.addFault(refused);
    FirmwareUpdateController& c = makeFirmware();
    c.updateDeviceType();
    c.usbSearchDevice();
    discoverReply(Json::array({usbMachine("PW1", "ttyACM0", "S", "1.0.0")}));
    ASSERT_TRUE(testutil::waitUntil([&] { return EasyLoading::currentText() == StringExt::localString("FAIL_TO_DOWNLOAD"); }));
    // With no version chosen there is nothing to download, so the button must stay off after the
    // message.
    EXPECT_FALSE(c.buttonEnabled());
}

// The flash is reported through task events, and the task id decides whether they count. A failure
// and then a success are played to show that the update can be repeated from the same step.
TEST_F(FirmwareTest, TheFlashResultComesOnlyFromTheFirmwareTask) {
    FirmwareUpdateController& c = withMachines(Json::array({usbMachine("PW1", "ttyACM0", "S", "1.0.0")}));
    ASSERT_NO_FATAL_FAILURE(download(c));
    c.bottomButtonOnPressed();
    ASSERT_EQ(c.step, FwStep::ready);
    // The first press moved to the ready step and this second one starts the flash. The button
    // stays off until a result arrives.
    c.bottomButtonOnPressed();
    ASSERT_TRUE(c.installing);
    ASSERT_FALSE(c.buttonEnabled());
    const Json& flush = sent.back();
    EXPECT_EQ(flush["subject"], "Disp.Firmware.Flush");
    // The flush carries the full path of the checked file, with the type, version and port of the
    // selected machine.
    EXPECT_EQ(flush["content"]["binpath"], (supportDir() + "/firmware_PW1_1.0.5_file.bin").toStdString());
    EXPECT_EQ(flush["content"]["classify"], "S");
    EXPECT_EQ(flush["content"]["version"], "1.0.5");
    EXPECT_EQ(flush["content"]["ports"], "ttyACM0");

    // Carries the right machine but a foreign task id, so it must be ignored. The events that
    // count have an empty device id, which means the match cannot rest on the device.
    event("Event.Task.Completed", "usb-PW1", {{"task_id", "job-7"}});
    EXPECT_TRUE(c.installing) << "another task's completion";
    event("Event.Task.RunError", "", {{"task_id", "firmware_tasks"}});
    EXPECT_FALSE(c.installing);
    EXPECT_TRUE(c.installFailed);
    // After a failure the step stays at ready with the button on, so one press tries again without
    // a new download.
    EXPECT_EQ(c.step, FwStep::ready);
    EXPECT_TRUE(c.buttonEnabled());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["status"], 0);
    EXPECT_EQ(records[0]["businessCode"], "FIRMWARE_UPDATE");

    c.bottomButtonOnPressed();
    event("Event.Task.Completed", "", {{"task_id", "firmware_tasks"}});
    EXPECT_EQ(c.step, FwStep::updateSuccess);
    ASSERT_EQ(records.size(), 2u);
    // The record holds both versions, the one the machine reported (1.0.0) and the one flashed
    // (1.0.5), under the bare serial without the "usb-" prefix.
    EXPECT_EQ(records[1], Json({{"businessCode", "FIRMWARE_UPDATE"}, {"connectType", "0"}, {"status", 1},
                                {"firmwareVersion", "1.0.0"}, {"upgradeFirmwareVersion", "1.0.5"}, {"deviceSn", "PW1"}}));
    EXPECT_EQ(closed, 0);
    // Success does not close the dialog at once; the closing waits for a timer, which the test
    // fires by hand.
    EXPECT_EQ(fireTimers(FirmwareUpdateController::kCloseMs), 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(FirmwareTest, ClosingBeforeTheCloseTimerIsSafe) {
    FirmwareUpdateController& c = withMachines(Json::array({usbMachine("PW1", "ttyACM0", "S", "1.0.0")}));
    ASSERT_NO_FATAL_FAILURE(download(c));
    c.bottomButtonOnPressed();
    c.bottomButtonOnPressed();
    event("Event.Task.Completed", "", {{"task_id", "firmware_tasks"}});
    ASSERT_EQ(c.step, FwStep::updateSuccess);
    // The title bar closes the dialog first: the controller goes, its timer with it.
    ControllerRegistry::instance().remove<FirmwareUpdateController>();
    delete firmware.data();
    // The timer entry keeps its controller in a QPointer, which turned null with the delete. So no
    // timer fires, and the closer is not called for a dialog already gone.
    EXPECT_EQ(fireTimers(FirmwareUpdateController::kCloseMs), 0);
    EXPECT_EQ(closed, 0);
}

// The serial comes from the device and the version from the server, and both end up in a file
// name. The path function is checked first, then the whole download with such serials.
TEST_F(FirmwareTest, SerialsAndVersionsThatAreNotPlainNamesWriteNothing) {
    const char* bad[] = {"../x", "a/b", "a\\b", "..", ".", ""};
    for (const char* part : bad) {
        EXPECT_FALSE(FirmwareImage::filePath(QString::fromLatin1(part), QStringLiteral("1.0.0"))) << part;
        EXPECT_FALSE(FirmwareImage::filePath(QStringLiteral("PW1"), QString::fromLatin1(part))) << part;
    }
    // The zero character is added as a QChar because it would end a plain C string, leaving just
    // "a" to be tested.
    EXPECT_FALSE(FirmwareImage::filePath(QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("1")));
    // The counterpart to the refusals: ordinary names must still give a path, or a function that
    // refuses everything would pass.
    EXPECT_TRUE(FirmwareImage::filePath(QStringLiteral("PW1"), QStringLiteral("1.0.0")));

    for (const char* part : {"../x", "a/b", "a\\b", ".."}) {
        SCOPED_TRACE(part);
        if (firmware) {
            ControllerRegistry::instance().remove<FirmwareUpdateController>();
            delete firmware.data();
        }
        FirmwareUpdateController& c = withMachines(Json::array({usbMachine(part, "ttyACM0", "S", "1.0.0")}));
        ASSERT_NO_FATAL_FAILURE(download(c));
        EXPECT_TRUE(c.downloadFailed);
        EXPECT_FALSE(c.downloaded);
        // The search starts one level above the support folder, so a file that escaped through
        // "../" would be found too.
        EXPECT_TRUE(filesBelowRoot().isEmpty()) << filesBelowRoot().join(QLatin1Char(',')).toStdString();
    }
}

// Needs no machine or version list, as the help is available from the start. The test's launcher
// records the address instead of opening a browser, and just its ending is compared.
TEST_F(FirmwareTest, TheHelpLineOpensTheArticle) {
    FirmwareUpdateController& c = makeFirmware();
    c.openHelp();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_TRUE(launched[0].endsWith(QStringLiteral("/app-help/detail?id=1684826518276067329")));
}

}  // namespace
