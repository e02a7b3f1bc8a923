// How the calibration reads the driver's messages: only the chosen machine's count.
#include "maintenance_fixture.h"

namespace {

// Most tests start from cutting(), which leaves a cut running on a machine that is not first in
// the list. A reaction to the wrong machine, or to the newest one, then shows up as a changed
// step, flag or send.
class CalibrationMessages : public MaintenanceFixture {
protected:
    // Two machines listed, the older one ("usb-1") chosen, a calibration cut of `type` started.
    CalibrationController& cutting(CalibrationType type) {
        addMachine("usb-1", "SN0001");
        addMachine("usb-2", "SN0002");
        CalibrationController& c = makeController();
        c.calibrationType = type;
        // Confirming the connection picks the newest machine, "usb-2", so the older one has to be
        // chosen by name afterwards.
        c.machineConnectSure();
        c.machineChange(CalibrationController::machineNameRender(c.machineList[1]));
        // EXPECT is used because the ASSERT macros need a function that returns void, and this one
        // returns the controller.
        EXPECT_EQ(c.machineSelected.id, QStringLiteral("usb-1"));
        if (type == CalibrationType::print) c.calibrationPrintCutting();
        else c.calibrationPressureCutting();
        EXPECT_TRUE(c.isCutting);
        EXPECT_EQ(c.step, CalibrationStep::calibrationCutting);
        // Drops what the setup sent, so a test sees only the answers to its own messages.
        sent.clear();
        sentText.clear();
        return c;
    }
    // What was sent, less the device manager's own stop of a machine that went (the queue's).
    std::vector<std::string> calibrationSends() const {
        // A stop counts only when a discovery was sent since the last counted stop. The sends
        // "stop, discover, stop usb-1" give "Disp.Dev.Discover" and "Ctrl.Task.Stop usb-1": the
        // first stop has no discovery before it and is left out.
        std::vector<std::string> out;
        bool discovered = false;
        for (const auto& j : sent) {
            const std::string s = j.value("subject", std::string());
            if (s == "Disp.Dev.Discover") discovered = true;
            if (s == "Ctrl.Task.Stop" && !discovered) continue;
            out.push_back(s == "Ctrl.Task.Stop" ? s + " " + j["content"].value("device_id", std::string()) : s);
            if (s == "Ctrl.Task.Stop") discovered = false;
        }
        return out;
    }
};

TEST_F(CalibrationMessages, OwnTaskEventsMoveTheProgressAndTheEndQueriesTheOffsets) {
    CalibrationController& c = cutting(CalibrationType::pressure);
    // A value other than zero makes the reset by the Started event visible.
    c.progress = 0.7;
    event("Event.Task.Started", "usb-1");
    EXPECT_EQ(c.progress, 0);
    // Progress is a fraction: 2 of 4 gives 0.5.
    event("Event.Task.Progress", "usb-1", {{"progress", 2}, {"total", 4}});
    EXPECT_EQ(c.progress, 0.5);
    event("Event.Task.Completed", "usb-1");
    EXPECT_EQ(c.progress, 1);
    EXPECT_FALSE(c.isCutting);
    // The bare command asks for the offsets; the same command followed by values writes them.
    EXPECT_EQ(gcommands(), std::vector<std::string>{"$CMV"});
    EXPECT_EQ(sent.back()["mid"], "usb-1");
}

// Sends each kind of message from "usb-2", which is listed but not chosen, and checks that the
// running cut on "usb-1" does not notice.
TEST_F(CalibrationMessages, AnotherMachinesTextsChangeNothing) {
    CalibrationController& c = cutting(CalibrationType::print);
    event("Event.Task.Progress", "usb-2", {{"progress", 3}, {"total", 4}});
    event("Event.Task.Completed", "usb-2");
    event("Event.Task.RunError", "usb-2");
    disconnection("usb-2");
    event("Event.Dev.ActionResult", "usb-2", {{"active", "SeekMark"}, {"status", false}});
    event("Event.Dev.ActionResult", "usb-2", {{"active", "QueryOffset"}, {"x_offset", 1.0}, {"y_offset", 1.0}, {"z_offset", 1.0}});
    EXPECT_EQ(c.progress, 0);
    EXPECT_TRUE(c.isCutting);
    EXPECT_EQ(c.errorType, ErrorType::normal);
    EXPECT_EQ(c.step, CalibrationStep::calibrationCutting);
    EXPECT_EQ(c.offsetMap["x_offset"], 0.0);
    // The filtered list is used because the disconnection may make the device manager send a stop
    // of its own.
    EXPECT_TRUE(calibrationSends().empty());
}

// A failed cut goes back to the step it was started from, which differs by type: the second step
// for print and the first for pressure.
TEST_F(CalibrationMessages, ARunErrorReturnsToTheCutStepOfItsCalibration) {
    for (auto [type, back] : {std::pair{CalibrationType::print, CalibrationStep::calibrationPrintSecond},
                              std::pair{CalibrationType::pressure, CalibrationStep::calibrationPressureFirst}}) {
        CalibrationController& c = cutting(type);
        event("Event.Task.RunError", "usb-1");
        EXPECT_EQ(c.step, back);
        EXPECT_FALSE(c.isCutting);
        EXPECT_EQ(EasyLoading::currentText(), StringExt::localString("TASK_EXECUTION_ERROR"));
        ControllerRegistry::instance().remove<CalibrationController>();
        delete controller;
        controller = nullptr;
        // The machines go too, because cutting() lists both again and counts on "usb-1" being
        // second.
        DeviceManager::dispose();
    }
}

// The step stays at the cutting page, where the error type marks the lost connection. The flag and
// the progress are reset, so the half-done cut does not linger.
TEST_F(CalibrationMessages, OwnDisconnectionDuringACutStopsItAndShowsTheReconnectTip) {
    CalibrationController& c = cutting(CalibrationType::pressure);
    c.progress = 0.5;
    disconnection("usb-1");
    // The order matters: the search for machines is sent first, then the stop for the lost one.
    EXPECT_EQ(calibrationSends(), (std::vector<std::string>{"Disp.Dev.Discover", "Ctrl.Task.Stop usb-1"}));
    EXPECT_EQ(c.errorType, ErrorType::cutting);
    EXPECT_FALSE(c.isCutting);
    EXPECT_EQ(c.progress, 0);
    EXPECT_EQ(c.step, CalibrationStep::calibrationCutting);
}

// The machine is chosen but no cut has started, so its loss must raise no error and send nothing.
TEST_F(CalibrationMessages, ADisconnectionOutsideACutChangesNothing) {
    addMachine("usb-1", "SN0001");
    CalibrationController& c = makeController();
    choose(c, CalibrationType::print);
    disconnection("usb-1");
    EXPECT_EQ(c.errorType, ErrorType::normal);
    EXPECT_TRUE(calibrationSends().empty());
}

TEST_F(CalibrationMessages, AFailedMarkReadingOffersRecutInThePrintCalibration) {
    CalibrationController& c = cutting(CalibrationType::print);
    event("Event.Dev.ActionResult", "usb-1", {{"active", "SeekMark"}, {"status", false}});
    EXPECT_EQ(c.errorType, ErrorType::seekMark);
    EXPECT_FALSE(c.isCutting);
    // The failure itself sends nothing; only recut() asks for the marks again, and it clears the
    // error as it does so.
    EXPECT_TRUE(sent.empty());
    c.recut();
    EXPECT_EQ(c.errorType, ErrorType::normal);
    EXPECT_EQ(subjects(), std::vector<std::string>{"Ctrl.Action.SeekMark"});
}

// A failed mark reading ends a cut only in the print calibration. The same message during a
// pressure test, or the result of another action, is passed over.
TEST_F(CalibrationMessages, OtherActionResultsDoNotEndThePressureTest) {
    CalibrationController& c = cutting(CalibrationType::pressure);
    event("Event.Dev.ActionResult", "usb-1", {{"active", "SeekMark"}, {"status", false}});
    event("Event.Dev.ActionResult", "usb-1", {{"active", "GoHome"}});
    EXPECT_TRUE(c.isCutting);
    EXPECT_EQ(c.errorType, ErrorType::normal);
}

TEST_F(CalibrationMessages, AMarkReadingWithoutAnswerFailsAfterTheLimit) {
    CalibrationController& c = cutting(CalibrationType::print);
    // The result 1 proves that exactly one live timer with this delay was armed when the cut
    // started.
    ASSERT_EQ(fireTimers(CalibrationController::kDefaultMarkTimeoutMs), 1);
    EXPECT_EQ(c.errorType, ErrorType::seekMark);
    EXPECT_FALSE(c.isCutting);
    // The late answer starts nothing.
    event("Event.Dev.ActionResult", "usb-1", {{"active", "SeekMark"}, {"status", true}});
    EXPECT_TRUE(sent.empty());
}

// A mark reading that arrives in time starts the cut from the SVG, and the limit must then have no
// effect.
TEST_F(CalibrationMessages, MarksReadInTimeStopTheClock) {
    CalibrationController& c = cutting(CalibrationType::print);
    event("Event.Dev.ActionResult", "usb-1", {{"active", "SeekMark"}, {"status", true}, {"x", 1}, {"y", 1}, {"a", 0}, {"xr", 1}, {"yr", 1}});
    EXPECT_EQ(subjects(), std::vector<std::string>{"Ctrl.Task.RunSvg"});
    // The timer callback gives back no handle to cancel by, so the armed limit is fired here on
    // purpose to show that it does nothing once the marks are read.
    fireTimers(CalibrationController::kDefaultMarkTimeoutMs);
    EXPECT_TRUE(c.isCutting);
    EXPECT_EQ(c.errorType, ErrorType::normal);
}

TEST_F(CalibrationMessages, TheMarkTimeLimitIsASetting) {
    // The setting is stored as text and must be in place before cutting() arms the timer.
    GlobalInstance::instance().preferences()->setString(CalibrationController::kMarkTimeoutKey, QStringLiteral("1500"));
    cutting(CalibrationType::print);
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].ms, 1500);
}

// The write is built on the offsets last reported by the machine, so the query's answer must be
// stored before a choice is applied.
TEST_F(CalibrationMessages, TheOffsetQueryUpdatesWhatTheNextWriteUses) {
    addMachine("usb-1", "SN0001");
    CalibrationController& c = makeController();
    choose(c, CalibrationType::print);
    c.setStep(CalibrationStep::calibrationPrintSet);
    event("Event.Dev.ActionResult", "usb-1", {{"active", "QueryOffset"}, {"x_offset", 0.1}, {"y_offset", -0.2}, {"z_offset", 0.3}});
    c.calibrationPrintSet({0, 0, 1, 0});
    // The third choice adds 0.2 to the x offset: 0.1 + 0.2 in doubles prints as
    // 0.30000000000000004, and the text is sent unrounded. The y and z offsets, -0.2 and 0.3, go
    // out as they were reported.
    EXPECT_EQ(gcommands(), std::vector<std::string>{"$CMV 0.30000000000000004,0,-0.2,0,0.3"});
}

// Replies to commands count only while a write is pending, which isSetting tells. A refusal ends
// the write but keeps the step, so the user can try again; "ok" completes the calibration.
TEST_F(CalibrationMessages, TheWriteReplyEndsTheCalibrationOrKeepsTheStep) {
    addMachine("usb-1", "SN0001", "S", true, true);
    CalibrationController& c = makeController();
    choose(c, CalibrationType::print);
    c.setStep(CalibrationStep::calibrationPrintSet);
    // The query's own reply comes while nothing is written: ignored.
    runCmdReply("usb-1", "ok");
    EXPECT_EQ(c.step, CalibrationStep::calibrationPrintSet);
    EXPECT_TRUE(records.empty());

    c.calibrationPrintSet({1, 0, 0, 0});
    runCmdReply("usb-2", "ok");  // another machine's reply
    EXPECT_TRUE(c.isSetting);
    runCmdReply("usb-1", "bad parameters");
    EXPECT_FALSE(c.isSetting);
    EXPECT_EQ(c.step, CalibrationStep::calibrationPrintSet);
    // The machine's own words are shown, not a translated text.
    EXPECT_EQ(EasyLoading::currentText(), QStringLiteral("bad parameters"));

    c.calibrationPrintSet({1, 0, 0, 0});
    runCmdReply("usb-1", "ok");
    EXPECT_EQ(c.step, CalibrationStep::calibrationComplete);
    // One record for the refused write and one for the accepted write. The early reply and the one
    // from "usb-2" leave none.
    ASSERT_EQ(records.size(), 2u);
    // Status 0 records the refusal and 1 the success. The connect type is "1" because this machine
    // was added with BLE; a USB machine gives "0". Comparing the dump also fixes the order of the
    // keys.
    EXPECT_EQ(records[0].dump(),
              R"({"businessCode":"MACHINE_CALIBRATION","connectType":"1","status":0,"testingMaterials":"","deviceSn":"SN0001"})");
    EXPECT_EQ(records[1]["status"], 1);
}

// The record carries the material's id, "m-7", and not its name. A print calibration leaves that
// field empty.
TEST_F(CalibrationMessages, ThePressureRecordNamesItsMaterial) {
    addMachine("usb-1", "SN0001");
    CalibrationController& c = makeController();
    choose(c, CalibrationType::pressure);
    MaterialInfoModel m;
    m.id = QStringLiteral("m-7");
    m.materialName = QStringLiteral("CARDSTOCK");
    c.setMaterialItem(m);
    c.calibrationPressureSet(2);
    runCmdReply("usb-1", "ok");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dump(),
              R"({"businessCode":"PRESSURE_CALIBRATION","connectType":"0","status":1,"testingMaterials":"m-7","deviceSn":"SN0001"})");
}

// The chosen "usb-1" reports no paper while "usb-2" does, so a check of the wrong machine would
// let the cut start.
TEST_F(CalibrationMessages, ACutNeedsTheChosenMachineAndItsMat) {
    addMachine("usb-1", "SN0001", "S", false);
    addMachine("usb-2", "SN0002", "S", true);
    CalibrationController& c = makeController();
    choose(c, CalibrationType::print);
    c.machineChange(CalibrationController::machineNameRender(c.machineList[1]));
    c.setStep(CalibrationStep::calibrationPrintSecond);
    // The other machine's mat does not count.
    c.calibrationPrintCutting();
    EXPECT_EQ(c.step, CalibrationStep::calibrationPrintSecond);
    EXPECT_FALSE(c.isCutting);
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString("PLEASE_PROVIDE_ADVANCED_MATERIALS"));
    // Gone: back to the search, nothing sent to the machine that is left.
    DeviceManager::instance().devices.removeIf([](const DeviceInfoModel& d) { return d.deviceId == QStringLiteral("usb-1"); });
    // Going through the other cut method shows that it also checks for the machine.
    c.calibrationPressureCutting();
    EXPECT_EQ(c.step, CalibrationStep::machineConnect);
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString("DEVICE_DISCONNECTED_PLEASE_TRY_AGAIN"));
    EXPECT_TRUE(sent.empty());
}

// Pressure and speed fall back separately, to 600 and 5. A material with only a pressure of 350
// sends 350 and 5, and when a parameter appears twice the later value wins: 300 then 310 sends
// 310.
TEST_F(CalibrationMessages, ThePressureTestTakesTheMaterialsDefaults) {
    struct Row {
        const char* name;
        std::optional<QString> id;
        QList<std::pair<const char*, const char*>> params;
        const char* pressure;
        const char* speed;
    };
    const Row rows[] = {{"placeholder", QString(), {}, "600", "5"},
                        {"both", QStringLiteral("m1"), {{"pressDefault", "400"}, {"speedDefault", "7"}}, "400", "7"},
                        {"noSpeed", QStringLiteral("m2"), {{"pressDefault", "350"}}, "350", "5"},
                        {"lastWins", QStringLiteral("m3"), {{"pressDefault", "300"}, {"pressDefault", "310"}}, "310", "5"}};
    addMachine("usb-1", "SN0001");
    CalibrationController& c = makeController();
    choose(c, CalibrationType::pressure);
    for (const Row& r : rows) {
        MaterialInfoModel m;
        m.id = r.id;
        m.materialName = QStringLiteral("X");
        QList<MaterialCutVOModel> params;
        for (auto [k, v] : r.params) params.append({QString::fromLatin1(k), QString::fromLatin1(v), std::nullopt});
        // Without parameters the optional list stays unset, which is a different case from an
        // empty list.
        if (!params.isEmpty()) m.materialCutVO = params;
        c.setMaterialItem(m);
        // No event ends the previous row's cut, so the flag is cleared by hand before the next one
        // starts.
        c.isCutting = false;
        sent.clear();
        c.calibrationPressureCutting();
        // The fatal check protects the reads of sent[0] below, and the row name tells which case
        // failed.
        ASSERT_EQ(subjects(), std::vector<std::string>{"Ctrl.Task.RunTest"}) << r.name;
        EXPECT_EQ(sent[0]["content"]["pressure"], r.pressure) << r.name;
        EXPECT_EQ(sent[0]["content"]["speed"], r.speed) << r.name;
        EXPECT_EQ(sent[0]["content"]["test_mode"], "pressure") << r.name;
    }
}

// While a cut runs, closing only shows a notice and the closer is not called. Once the task has
// completed, the same call goes through.
TEST_F(CalibrationMessages, CloseDuringACutIsRefused) {
    CalibrationController& c = cutting(CalibrationType::pressure);
    c.closeDialog();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString("THE_TASK_IS_IN_PROGRESS_DO_NOT_CLOSE_THIS_WINDOW"));
    event("Event.Task.Completed", "usb-1");
    c.closeDialog();
    EXPECT_EQ(closed, 1);
}

TEST_F(CalibrationMessages, FinishingTheCutUnloadsAndOpensTheWriteStep) {
    CalibrationController& c = cutting(CalibrationType::print);
    // The marks have to be read first, because their answer is what starts the cut that the next
    // event completes.
    event("Event.Dev.ActionResult", "usb-1", {{"active", "SeekMark"}, {"status", true}, {"x", 1}, {"y", 1}, {"a", 0}, {"xr", 1}, {"yr", 1}});
    event("Event.Task.Completed", "usb-1");
    c.calibrationCuttingFinished();
    EXPECT_EQ(c.step, CalibrationStep::calibrationPrintSet);
    // The SVG run was sent earlier, so only the last message is checked.
    EXPECT_EQ(subjects().back(), "Ctrl.Action.Unload");
    EXPECT_EQ(sent.back()["content"]["device_id"], "usb-1");
}

}  // namespace
