// Both calibrations on the real dialog against the stand-in driver service, as a user clicks them.
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include "support/simulated_driver.h"
#include "pages/device/calibration/calibration_set_controllers.h"
#include "view_fixture.h"
#include "widgets/num_set_button/num_set_button.h"
#include "widgets/slider/custom_slider.h"

namespace {

// The driver lists these machines by bare serial and the app by "usb-" plus that serial, so a
// constant here and the "sn" used in control texts must name the same machine.
const std::string kS = "usb-PW2024000001";
const std::string kG = "usb-PW2024000002";

// Runs the real dialog and controller against a simulated driver that each test steers with JSON
// texts. A test connects machines, clicks through the steps, advances the jobs by hand and
// compares the screen, the captured commands and the posted records with what the scenario
// implies.
class CalibrationEndToEnd : public CalibrationViewFixture {
protected:
    // The order matters: the base fixture comes first, then the driver has to run before a
    // scenario can be loaded into it. In "offsets", the first, third and fifth values come back as
    // x_offset, y_offset and z_offset. With progress_ticks 4, one advance is a quarter of a job.
    void SetUp() override {
        CalibrationViewFixture::SetUp();
        testdriver::start(driverDir.path());
        capture(true);
        // Jobs move only when the test advances them; actions answer at once.
        const std::string s = R"({"op":"load_scenario","scenario":{"tick_ms":-1,"progress_ticks":4,"machines":[)"
                              R"({"sn":"PW2024000001","product_name":"SimCutter One","mainctrl":"S","usb":true,"ble":false,"paper":true,)"
                              R"("offsets":[0.1,0,-0.2,0,0.05]},)"
                              R"({"sn":"PW2024000002","product_name":"SimCutter Mini","mainctrl":"G","usb":true,"ble":false,"paper":true,)"
                              R"("offsets":[0,0,0,0,0.1]}]}})";
        ASSERT_EQ(control(s), 0);
    }
    // The dialog goes first and its pending events are drained, so nothing of it is still at work
    // when the driver shuts down. driverDir is a member and outlives this call, so its folder
    // still exists during the shutdown.
    void TearDown() override {
        delete dialog.data();
        testutil::drainEvents();
        EXPECT_TRUE(Cutterlink::shutdown());
        CalibrationViewFixture::TearDown();
    }
    // Sends one JSON text to the simulator; 0 means it was accepted, and the callers assert on
    // that.
    static int control(const std::string& s) { return Cutterlink::simControl(QString::fromStdString(s)); }
    // Moves the running jobs n ticks and then delivers the queued events. With four ticks to a
    // job, advance(2) takes a fresh job to 0.5.
    static void advance(int n) {
        ASSERT_EQ(control(R"({"op":"advance","count":)" + std::to_string(n) + "}"), 0);
        testutil::drainEvents();
    }
    // Connects a machine over USB and waits until it is listed with a mat loaded.
    void connectMachine(const std::string& id, const std::string& sn) {
        // The search panel lists what connects; here the test does.
        EventSubscription listing = DeviceManager::instance().initSubscription<DeviceConnectEvent>(
            [](const QString&, const std::optional<ActiveDevice>& device) {
                // The optional is empty when there is no active device to report, and such an
                // event adds nothing to the list.
                if (device) DeviceManager::instance().cutDeviceListUpdate(DeviceInfoModel::fromActiveDevice(*device));
            });
        DeviceManager::instance().connectDevice(QString::fromStdString(id), false);
        // The wait ends when the callback above has put the machine into the list; connectDevice
        // itself gives no result to check here.
        ASSERT_TRUE(testutil::waitUntil([&] {
            for (const auto& d : DeviceManager::instance().devices)
                if (d.deviceId == QString::fromStdString(id)) return true;
            return false;
        }));
        // Status is requested after the machine is listed, and the second wait needs both the
        // matching id and a status on that entry. The later steps look at the mat, which they
        // could not judge without it.
        ASSERT_EQ(control(R"({"op":"status","sn":")" + sn + R"("})"), 0);
        ASSERT_TRUE(testutil::waitUntil([&] {
            for (const auto& d : DeviceManager::instance().devices)
                if (d.deviceId == QString::fromStdString(id) && d.status) return true;
            return false;
        }));
    }
    // From the machine-type picker to the confirmation step of `type`.
    void walkToConfirmation(CalibrationType type) {
        QWidget* v = stepView(CalibrationStep::machineChoose);
        auto* picker = qobject_cast<MachineChooseView*>(v);
        ASSERT_NE(picker, nullptr);
        ASSERT_NO_FATAL_FAILURE(click(picker->nextButton()));
        v = stepView(CalibrationStep::calibrationChoose);
        // The two cards are told apart by object name. The choice also decides which confirmation
        // step the walk must end on, since print and pressure each have their own.
        ASSERT_NO_FATAL_FAILURE(
            click(v->findChild<QWidget*>(type == CalibrationType::print ? "printCard" : "pressureCard")));
        ASSERT_NO_FATAL_FAILURE(click(button(CalibrationStep::calibrationChoose, "NEXT")));
        v = stepView(CalibrationStep::machineConnect);
        // The material query takes the brand and mode as they stand: let them arrive first.
        if (type == CalibrationType::pressure) {
            ASSERT_TRUE(testutil::waitUntil([&] { return !c().materialParam("brandId").isEmpty() && !c().materialParam("modeId").isEmpty(); }));
        }
        ASSERT_NO_FATAL_FAILURE(click(visibleChild(v, "mainButton")));
        stepView(type == CalibrationType::print ? CalibrationStep::machineSurePrint : CalibrationStep::machineSurePressure);
    }
    // Asks the machine for its offsets; the dialog reads the answer.
    void queryOffsets(const std::string& id) {
        // A bare $CMV reads the offsets, while $CMV followed by five values writes them. The
        // answer lands in the controller's offsetMap, so callers wait on that map afterwards.
        DeviceManager::instance().deviceCalibration(QStringLiteral("$CMV"), QString::fromStdString(id));
        testutil::drainEvents();
    }
    // An empty string stands for "no command yet", so a comparison fails readably instead of
    // calling back() on an empty list.
    std::string lastGcommand() const { auto g = gcommands(); return g.empty() ? std::string() : g.back(); }

    QTemporaryDir driverDir;
};

// Runs a print calibration on the S machine while the G machine has a job of its own, to prove
// that progress, completion and offsets are taken from the selected machine. It also covers a
// refused write and the retry after it.
TEST_F(CalibrationEndToEnd, PrintCalibrationOfAnSMachineWhileAnotherOneCuts) {
    connectMachine(kG, "PW2024000002");
    connectMachine(kS, "PW2024000001");
    openDialog();
    ASSERT_NO_FATAL_FAILURE(walkToConfirmation(CalibrationType::print));
    EXPECT_EQ(c().machineSelected.id, QString::fromStdString(kS));
    ASSERT_NO_FATAL_FAILURE(click(button(CalibrationStep::machineSurePrint, "NEXT")));
    ASSERT_NO_FATAL_FAILURE(click(visibleChild(stepView(CalibrationStep::calibrationPrintFirst), "nextButton")));
    // Another machine cutting meanwhile, one step ahead, touches nothing.
    DeviceManager::instance().pressureCutting(QString::fromStdString(kG), QStringLiteral("600"), QStringLiteral("5"));
    // Puts the G job at 1 of 4 ticks before the S job exists. From here on the two jobs report
    // different progress, so a mix-up would show.
    advance(1);
    ASSERT_NO_FATAL_FAILURE(click(button(CalibrationStep::calibrationPrintSecond, "CUT")));
    stepView(CalibrationStep::calibrationCutting);

    // The marks were read at once: the pattern is cut from the S machine's fixed origin.
    ASSERT_TRUE(testutil::waitUntil([&] { return !subjects().empty() && subjects().back() == "Ctrl.Task.RunSvg"; }));
    // The job is read back from the driver's folder, which checks what arrived there and not just
    // what the dialog meant to send. Comparing dump() texts also pins how the numbers are written.
    QFile job(driverDir.path() + "/cache/cutterlink_jobs/job_000001.json");
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    const Json saved = Json::parse(job.readAll().toStdString());
    EXPECT_EQ(saved["origin_offset"].dump(), "[-12,-13,0,1,1]");
    EXPECT_EQ(saved["svg"], asset(":/assets/svg/deviceCalibration.svg").toStdString());
    EXPECT_EQ(saved["dimensions"].dump(), "[595.3,841.9]");

    advance(2);
    // Two of four ticks give 0.5 for the S machine, while the G job stands at 3 of 4. Draining
    // once more and checking again catches a late 0.75 that would overwrite the value.
    ASSERT_TRUE(testutil::waitUntil([&] { return c().progress == 0.5; }));
    testutil::drainEvents();
    EXPECT_EQ(c().progress, 0.5);
    EXPECT_TRUE(c().isCutting);
    advance(2);
    ASSERT_TRUE(testutil::waitUntil([&] { return c().progress == 1 && !c().isCutting; }));
    // The offsets arrive apart from the completion, so this waits for z_offset first; x and y come
    // in the same answer and can then be compared directly.
    ASSERT_TRUE(testutil::waitUntil([&] { return c().offsetMap["z_offset"] == 0.05; }));
    EXPECT_EQ(c().offsetMap["x_offset"], 0.1);
    EXPECT_EQ(c().offsetMap["y_offset"], -0.2);
    EXPECT_EQ(stepView(CalibrationStep::calibrationCutting)->findChild<DeviceCuttingView*>("progress")->text(), "100%");

    ASSERT_NO_FATAL_FAILURE(click(button(CalibrationStep::calibrationCutting, "NEXT")));
    QWidget* v = stepView(CalibrationStep::calibrationPrintSet);
    // NEXT on the cutting step also sends the mat out, so the unload is the last command captured.
    EXPECT_EQ(subjects().back(), "Ctrl.Action.Unload");
    // The sliders share one object name and are told apart by position: index 0 is A, 1 is B, 2 is
    // C. A change in their creation order would shift the meaning of these indexes.
    const auto sliders = v->findChildren<CustomSlider*>("slider");
    ASSERT_EQ(sliders.size(), 4);
    sliders[0]->setValue(2);   // A
    sliders[1]->setValue(4);   // B: written nowhere
    sliders[2]->setValue(-1);  // C

    // A refused write keeps the step.
    ASSERT_EQ(control(R"({"op":"fail_next_runcmd"})"), 0);
    ASSERT_NO_FATAL_FAILURE(click(button(CalibrationStep::calibrationPrintSet, "CALIBRATION")));
    ASSERT_TRUE(testutil::waitUntil([&] { return !c().isSetting; }));
    EXPECT_EQ(c().step, CalibrationStep::calibrationPrintSet);
    EXPECT_EQ(EasyLoading::currentText(), QStringLiteral("command rejected"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["status"], 0);

    // Just one command was set to fail, so the same click now succeeds. It adds a second record,
    // with status 1, beside the failed one.
    ASSERT_NO_FATAL_FAILURE(click(button(CalibrationStep::calibrationPrintSet, "CALIBRATION")));
    stepView(CalibrationStep::calibrationComplete);
    // One slider unit is worth 0.2, and the sliders cross over: C feeds x and A feeds y. With C at
    // -1, x is 0.1 - 0.2 = -0.1; with A at 2, y is -0.2 + 0.4 = 0.2. z goes back unchanged as
    // 0.05.
    const double x = 0.1 + -1.0 / 5, y = -0.2 + 2.0 / 5;
    EXPECT_EQ(lastGcommand(), ("$CMV " + NumberText::shortest(x) + ",0," + NumberText::shortest(y) + ",0,0.05").toStdString());
    ASSERT_EQ(records.size(), 2u);
    // Comparing the dumped text fixes the order of the keys and the value types as well:
    // connectType is the text "0", status the number 1.
    EXPECT_EQ(records[1].dump(),
              R"({"businessCode":"MACHINE_CALIBRATION","connectType":"0","status":1,"testingMaterials":"","deviceSn":"PW2024000001"})");
    // The machine reports what was written.
    c().offsetMap.clear();
    queryOffsets(kS);
    ASSERT_TRUE(testutil::waitUntil([&] { return c().offsetMap.contains("x_offset"); }));
    EXPECT_DOUBLE_EQ(c().offsetMap["x_offset"], x);
    EXPECT_DOUBLE_EQ(c().offsetMap["y_offset"], y);
    EXPECT_DOUBLE_EQ(c().offsetMap["z_offset"], 0.05);
    ASSERT_NO_FATAL_FAILURE(click(button(CalibrationStep::calibrationComplete, "CLOSE")));
    EXPECT_EQ(closed, 1);
}

// Two rounds in one dialog show that the second correction starts from the offset the first one
// wrote, and not from the scenario's 0.1.
TEST_F(CalibrationEndToEnd, TwoPressureCalibrationsOfAGMachineBuildOnEachOther) {
    connectMachine(kG, "PW2024000002");
    openDialog();
    ASSERT_NO_FATAL_FAILURE(walkToConfirmation(CalibrationType::pressure));
    ASSERT_TRUE(testutil::waitUntil([&] { return !c().materialLoading && !c().materialTypeList.isEmpty(); }));
    // Remembered before the first round, since the record of each round must name this same
    // material.
    const QString material = c().materialItem.id.value_or(QString());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(click(button(CalibrationStep::machineSurePressure, "NEXT")));
        ASSERT_NO_FATAL_FAILURE(click(button(CalibrationStep::calibrationPressureFirst, "CUT")));
        stepView(CalibrationStep::calibrationCutting);
        EXPECT_EQ(sent.back()["subject"], "Ctrl.Task.RunTest");
        // The test cut asks for the same pressure in both rounds; the correction lives in the
        // machine's z offset and is not added to this value.
        EXPECT_EQ(sent.back()["content"]["pressure"], "400");
        advance(4);
        ASSERT_TRUE(testutil::waitUntil([&] { return c().progress == 1; }));
        // One slider unit is worth 0.12. Round 0 starts at 0.1 and adds 3 units, giving 0.46;
        // round 1 starts there and adds 1 unit, giving 0.58. The sums are spelled out in this
        // order because they are compared exactly, and rounding depends on the order.
        const double z = round == 0 ? 0.1 : 0.1 + 0.36;
        ASSERT_TRUE(testutil::waitUntil([&] { return c().offsetMap["z_offset"] == z; }));
        ASSERT_NO_FATAL_FAILURE(click(button(CalibrationStep::calibrationCutting, "NEXT")));
        QWidget* v = stepView(CalibrationStep::calibrationPressureSet);
        v->findChild<CustomSlider*>("slider")->setValue(round == 0 ? 3 : 1);
        ASSERT_NO_FATAL_FAILURE(click(button(CalibrationStep::calibrationPressureSet, "CALIBRATION")));
        stepView(CalibrationStep::calibrationComplete);
        // The long decimal is the shortest text that reads back as the double 0.1 + 0.36, which
        // lies just below 0.46. Rounding it before sending would break this check.
        EXPECT_EQ(lastGcommand(), round == 0 ? std::string("$CZV 0.45999999999999996")
                                             : "$CZV " + NumberText::shortest(0.1 + 0.36 + 0.12).toStdString());
        EXPECT_EQ(records.back()["testingMaterials"], material.toStdString());
        // The mat went out with NEXT: load it again for the next round.
        ASSERT_EQ(control(R"({"op":"load_paper","sn":"PW2024000002"})"), 0);
        // The next round's confirmation step needs a mat, so the step is set back after the
        // controller has seen the paper.
        ASSERT_TRUE(testutil::waitUntil([&] { return c().devicePaperStatus(); }));
        c().setStep(CalibrationStep::machineSurePressure);
    }
    queryOffsets(kG);
    ASSERT_TRUE(testutil::waitUntil([&] { return c().offsetMap["z_offset"] == 0.1 + 0.36 + 0.12; }));
}

// Covers the mark reading that never answers: the cutting step has to end its wait by the time
// limit and offer another try.
TEST_F(CalibrationEndToEnd, ADroppedMarkResultEndsInRecutAfterTheTimeLimit) {
    connectMachine(kS, "PW2024000001");
    openDialog();
    choose(c(), CalibrationType::print);
    c().setStep(CalibrationStep::calibrationPrintSecond);
    // Armed before CUT, because that click starts the mark reading whose result is to be lost.
    ASSERT_EQ(control(R"({"op":"drop_next_seek_mark"})"), 0);
    ASSERT_NO_FATAL_FAILURE(click(button(CalibrationStep::calibrationPrintSecond, "CUT")));
    stepView(CalibrationStep::calibrationCutting);
    testutil::drainEvents();
    EXPECT_TRUE(c().isCutting);
    // The test holds the timers, so no real time passes. A count of 1 says exactly one timer of
    // this length was waiting.
    EXPECT_EQ(fireTimers(CalibrationController::kDefaultMarkTimeoutMs), 1);
    StepBtnView* recut = button(CalibrationStep::calibrationCutting, "RECUT");
    ASSERT_NE(recut, nullptr);
    // The tips bar is 25 high while the failure is shown and returns to 20 once the new attempt
    // runs.
    EXPECT_EQ(dialog->tipsBar()->height(), 25);
    ASSERT_NO_FATAL_FAILURE(click(recut));
    // One result was dropped, so the second reading succeeds and the cut is sent.
    ASSERT_TRUE(testutil::waitUntil([&] { return subjects().back() == "Ctrl.Task.RunSvg"; }));
    EXPECT_EQ(dialog->tipsBar()->height(), 20);
}

}  // namespace

// Covers typing into the offset fields instead of moving the sliders. The fixture's unnamed
// namespace is closed above, but its names stay visible in the rest of the file.
TEST_F(CalibrationEndToEnd, OffsetsTypedAndLeftByTabOrEnterAreClampedShownAndWritten) {
    connectMachine(kS, "PW2024000001");
    openDialog();
    // A widget gets keyboard focus only in an active window, so without this the hasFocus() waits
    // below would never be met.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    ASSERT_NO_FATAL_FAILURE(walkToConfirmation(CalibrationType::print));
    // The offsets the machine holds, as a calibration cut would have read them.
    queryOffsets(kS);
    ASSERT_TRUE(testutil::waitUntil([&] { return c().offsetMap["z_offset"] == 0.05; }));
    c().setStep(CalibrationStep::calibrationPrintSet);
    QWidget* v = stepView(CalibrationStep::calibrationPrintSet);
    const auto sliders = v->findChildren<CustomSlider*>("slider");
    const auto fields = v->findChildren<NumSetButton*>("field");
    ASSERT_EQ(sliders.size(), 4);
    ASSERT_EQ(fields.size(), 4);

    struct Row {
        int item;  // A 0, C 2
        const char* typed;
        Qt::Key leave;
        int expected;
    };
    // The fields stop at -10 and 10: "12" becomes 10 and shows one decimal, "-12" becomes -10. Tab
    // and Return are both tried because either can end the editing.
    for (const Row& row : {Row{0, "12", Qt::Key_Tab, 10}, Row{2, "-12", Qt::Key_Return, -10}}) {
        SCOPED_TRACE(row.typed);
        QLineEdit* field = fields[row.item]->field();
        click(field);
        ASSERT_TRUE(testutil::waitUntil([&] { return field->hasFocus(); }));
        // Selects the present text, so the typed number replaces it instead of being added to it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromLatin1(row.typed));
        QTest::keyClick(field, row.leave);
        EXPECT_FALSE(field->hasFocus());
        EXPECT_EQ(field->text(), NumberText::fixed(row.expected, 1));
        EXPECT_EQ(sliders[row.item]->value(), row.expected);
        // Return must end the editing without also pressing a button of the dialog and moving it
        // on.
        EXPECT_EQ(c().step, CalibrationStep::calibrationPrintSet);
    }

    // CALIBRATION writes what the fields and sliders show, and the machine keeps it.
    ASSERT_NO_FATAL_FAILURE(click(button(CalibrationStep::calibrationPrintSet, "CALIBRATION")));
    stepView(CalibrationStep::calibrationComplete);
    // The clamped values count, not the typed ones: C at -10 gives x = 0.1 - 2 = -1.9, and A at 10
    // gives y = -0.2 + 2 = 1.8.
    const double x = 0.1 + -10.0 / 5, y = -0.2 + 10.0 / 5;
    EXPECT_EQ(lastGcommand(), ("$CMV " + NumberText::shortest(x) + ",0," + NumberText::shortest(y) + ",0,0.05").toStdString());
    c().offsetMap.clear();
    queryOffsets(kS);
    ASSERT_TRUE(testutil::waitUntil([&] { return c().offsetMap.contains("x_offset"); }));
    EXPECT_DOUBLE_EQ(c().offsetMap["x_offset"], x);
    EXPECT_DOUBLE_EQ(c().offsetMap["y_offset"], y);
}
