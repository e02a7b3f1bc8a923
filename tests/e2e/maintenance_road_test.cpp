// The maintenance road end to end: on a simulated machine connected through the EQUIPMENT menu, both
// calibrations, a firmware update that the machine then reports, the new-device test cut and the
// parameter reset, each opened from the EQUIPMENT menu and driven only through the dialogs' widgets.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/device/device_manager.h"
#include "core/event/common_tool_action.h"
#include "localization/string_ext.h"
#include "pages/device/calibration/calibration_controller.h"
#include "pages/device/calibration/calibration_view.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_search_widget.h"
#include "pages/device/connect/device_status_panels.h"
#include "pages/device/connect/machine_choose_view.h"
#include "pages/device/firmware/firmware_update_controller.h"
#include "pages/device/firmware/firmware_update_widget.h"
#include "pages/device/firmware/maintenance_kit.h"
#include "pages/device/reset/reset_parameters.h"
#include "pages/device/reset/reset_parameters_controller.h"
#include "pages/device/testing/device_testing_controller.h"
#include "pages/device/testing/device_testing_view.h"
#include "pages/main_window/main_window_widget.h"
#include "road_fixture.h"
#include "support/test_util.h"
#include "widgets/dropdown/dropdown_menu_button.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/button/plain_glyph_button.h"
#include "widgets/num_set_button/num_set_button.h"
#include "widgets/popover/popover_button.h"

namespace {

// The visible widget of type W under `parent` whose title is the translation of `key`.
template <class W>
W* maintTitled(QWidget* parent, const char* key) {
    // A null parent gives null, so a step that failed to show can be passed straight in and the
    // caller sees only a missing widget.
    if (!parent) return nullptr;
    // The search goes through the whole subtree and skips hidden widgets. The title is compared in
    // translated form, so it follows the language the app runs in.
    for (W* b : parent->findChildren<W*>())
        if (b->isVisible() && b->title() == roadText(key)) return b;
    return nullptr;
}

// Finds a descendant by object name, passing over hidden ones, so that a widget of the same name
// that is not showing cannot be picked up. Null when the parent is null or nothing visible
// matches, which lets a poll simply try again.
QWidget* maintVisibleChild(QWidget* parent, const char* name) {
    if (!parent) return nullptr;
    for (QWidget* w : parent->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (w->isVisible()) return w;
    return nullptr;
}

// The offsets a machine answers to "$CMV" alone.
struct MaintOffsets {
    // Zeros are also what machineOffsets() returns when no answer came, so a zero reading counts
    // only together with that method's own expectation.
    double x = 0, y = 0, z = 0;
};

// Fixture for one long scenario. The step methods share state that lives outside them: the offsets
// held by the simulated machine, the mat it has loaded, the job files in the run's directory and
// the usage records on the test server. Later steps check what earlier ones left there, so their
// order matters.
class MaintenanceRoad : public RoadTest {
protected:
    // The visible child named `name` of what `parent` gives, once it is there.
    static QWidget* waitForChild(const std::function<QWidget*()>& parent, const char* name) {
        // The parent is asked for again on each poll, because a dialog may replace its step view
        // in the meantime. After a timeout the result is null and the failure is recorded without
        // stopping the test, as a function returning a value cannot use ASSERT.
        QWidget* w = nullptr;
        EXPECT_TRUE(testutil::waitUntil([&] { return (w = maintVisibleChild(parent(), name)) != nullptr; })) << name;
        return w;
    }

    // Opens the EQUIPMENT menu and chooses the entry of `action`.
    void openFromEquipmentMenu(CommonToolAction action, const QString& shotName) {
        // Routes still open from an earlier step are popped first and the event queue drained, so
        // that the click on the menu button does not meet a leftover dialog.
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        testutil::drainEvents();
        MainWindowWidget* m = mainWindow();
        ASSERT_NE(m, nullptr);
        click(m->equipmentMenu());
        // The popover's route exists only once the click has been handled, so it is polled for
        // rather than read at once.
        ModalRoute* menu = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (menu = m->equipmentMenu()->lastPopover().route()) != nullptr; }));
        MainMenuItem* entry = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] {
            // Entries are matched by their action and not by their text, which keeps the lookup
            // independent of the translation. The loop runs on after a match, so the last visible
            // one is taken.
            for (MainMenuItem* i : menu->findChildren<MainMenuItem*>())
                if (i->item().action == action && i->isVisible()) entry = i;
            return entry != nullptr;
        }));
        shot(shotName);
        click(entry);
    }

    // The machine-type picker of a dialog: its types listed, NEXT.
    void pickMachineType(QWidget* view) {
        // The cast also yields null for a null view, so a picker step that never showed ends here
        // with a fatal failure.
        auto* picker = qobject_cast<MachineChooseView*>(view);
        ASSERT_NE(picker, nullptr);
        // The tiles may arrive after the view does. No tile is clicked: NEXT goes on with whatever
        // type the picker has chosen by itself.
        ASSERT_TRUE(testutil::waitUntil([&] { return !picker->tiles().isEmpty(); }));
        click(picker->nextButton());
    }

    // The machine puts a mat in, as the user does at the machine; the app sees it loaded.
    void loadMat() {
        // A return of 0 means that the simulator accepted the command. The serial is the one the
        // firmware step later expects in its usage record.
        ASSERT_EQ(simControl(R"({"op":"load_paper","sn":"PW2024000001"})"), 0);
        // Acceptance by the simulator is not enough, since the app learns of the mat through a
        // status message. The conditions run from the outside in, so a list, status or content
        // that is still empty means another poll and not a null access.
        ASSERT_TRUE(testutil::waitUntil([&] {
            const auto& devices = DeviceManager::instance().devices;
            return !devices.isEmpty() && devices[0].status && devices[0].status->content &&
                   devices[0].status->content->status && devices[0].status->content->status->buttonPaper == true;
        }));
    }

    // With ticks = 2 this sends {"op":"advance","count":2}. The cuts in this test are four ticks
    // long: two bring them to half, two more to the end.
    void advanceJob(int ticks) { ASSERT_EQ(simControl(R"({"op":"advance","count":)" + std::to_string(ticks) + "}"), 0); }

    // What the machine holds now: "$CMV" alone is answered with its offsets.
    MaintOffsets machineOffsets() {
        // The optional tells "no answer yet" from an answer whose offsets are all zero, which is a
        // valid reading after a reset.
        std::optional<MaintOffsets> got;
        // The subscription is made before the query is sent, so that a quick answer cannot slip by
        // unheard.
        EventSubscription listening = DeviceManager::instance().initSubscription<DeviceEvent>(
            [&got](const QString& text, const std::optional<ActiveDevice>&) {
                // Parsing runs with exceptions off: text that is not JSON gives a discarded value,
                // which is_object() rejects. Other device messages arrive on the same subscription
                // and are dropped by the QueryOffset test.
                const auto j = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
                if (!j.is_object() || !text.contains(QLatin1String("QueryOffset"))) return;
                const auto& c = j["content"];
                // An offset absent from the answer is read as 0.
                got = MaintOffsets{c.value("x_offset", 0.0), c.value("y_offset", 0.0), c.value("z_offset", 0.0)};
            });
        DeviceManager::instance().deviceCalibration(QStringLiteral("$CMV"), deviceId);
        EXPECT_TRUE(testutil::waitUntil([&] { return got.has_value(); }));
        // The listener writes to the local `got` by reference, so it has to be cancelled before
        // this function returns. That is also why the wait above is an expectation and does not
        // leave early.
        DeviceManager::cancelSubscription(&listening);
        return got.value_or(MaintOffsets{});
    }

    // The usage records devcloud received, oldest first.
    std::vector<nlohmann::ordered_json> usageRecords() const {
        std::vector<nlohmann::ordered_json> out;
        for (const devcloud::Request& r : server->requests()) {
            const std::string tail = "/record/sys/recording";
            // Compares the end of the path, so any prefix in front of the endpoint is accepted.
            // The length check comes first because the unsigned subtraction would wrap around on a
            // shorter path.
            if (r.path.size() >= tail.size() && r.path.compare(r.path.size() - tail.size(), tail.size(), tail) == 0)
                out.push_back(nlohmann::ordered_json::parse(r.body, nullptr, false));
        }
        // A body that is not valid JSON still takes up an entry, as a discarded value. The count
        // therefore equals the number of requests, and hasUsageRecord() checks is_object() before
        // it reads fields.
        return out;
    }
    // Searches the records of the whole run, not just the newest. The defaults "" and -1 keep a
    // record without these fields from matching a real code and status.
    bool hasUsageRecord(const char* code, int status) const {
        for (const auto& r : usageRecords())
            if (r.is_object() && r.value("businessCode", std::string()) == code && r.value("status", -1) == status)
                return true;
        return false;
    }

    // The step view named `name` of the open dialog of type D, once it shows.
    template <class D>
    QWidget* shownStep(const QString& name) {
        // Dialog and step view are fetched anew on each poll, as the dialog swaps its view when it
        // moves on. After a timeout `v` is whatever step was last there, possibly another one,
        // with the failure already recorded.
        QWidget* v = nullptr;
        EXPECT_TRUE(testutil::waitUntil([&] {
            D* d = openPage<D>();
            v = d ? d->stepView() : nullptr;
            return v && v->objectName() == name && v->isVisible();
        })) << name.toStdString();
        return v;
    }

    // ---- the calibration dialog ----

    CalibrationView* calibration() const { return openPage<CalibrationView>(); }

    // Many callers ignore the result and use this purely as a wait for the dialog to reach the
    // step.
    QWidget* calibrationStep(CalibrationStep step) { return shownStep<CalibrationView>(calibrationStepName(step)); }

    // Waits for the step, but then looks for the button once and does not ask whether it is
    // enabled. Use it where the button is known to be ready when the step shows.
    StepBtnView* calibrationButton(CalibrationStep step, const char* key) {
        return maintTitled<StepBtnView>(calibrationStep(step), key);
    }

    // From the EQUIPMENT menu to the confirmation of `type`.
    void openCalibration(CalibrationType type, const QString& name) {
        // The assertion wrapper is needed because a fatal failure inside a helper returns from
        // that helper alone. Without it the code would go on without an open dialog.
        ASSERT_NO_FATAL_FAILURE(openFromEquipmentMenu(CommonToolAction::deviceCalibration, name + QStringLiteral("-menu")));
        QWidget* picker = calibrationStep(CalibrationStep::machineChoose);
        shot(name + QStringLiteral("-machine-type"));
        ASSERT_NO_FATAL_FAILURE(pickMachineType(picker));
        QWidget* choose = calibrationStep(CalibrationStep::calibrationChoose);
        click(waitForChild([&] { return choose; }, type == CalibrationType::print ? "printCard" : "pressureCard"));
        // The type decides which confirmation step follows NEXT, so the controller must have taken
        // the card's choice before NEXT is clicked.
        ASSERT_TRUE(testutil::waitUntil([&] { return calibration()->controller()->calibrationType == type; }));
        shot(name + QStringLiteral("-direction"));
        click(calibrationButton(CalibrationStep::calibrationChoose, "NEXT"));
        // The machine connected from the EQUIPMENT menu is listed; the panel's NEXT takes it.
        QWidget* connect = calibrationStep(CalibrationStep::machineConnect);
        auto* panel = connect ? connect->findChild<CustomDeviceSearchWidget*>() : nullptr;
        ASSERT_NE(panel, nullptr);
        if (type == CalibrationType::pressure) {
            // The materials are asked for by the brand and cut mode found first.
            CalibrationController* c = calibration()->controller();
            // Both ids have to be there before the panel's button is clicked. Otherwise the
            // confirmation step could ask for its materials with an empty brand or mode.
            ASSERT_TRUE(testutil::waitUntil([&] {
                return !c->materialParam(QStringLiteral("brandId")).isEmpty() &&
                       !c->materialParam(QStringLiteral("modeId")).isEmpty();
            }));
        }
        shot(name + QStringLiteral("-connect"));
        click(panel->mainButton());
        // The two calibrations have confirmation steps of their own; the pressure one also carries
        // the material dropdown that pressureCalibration() checks.
        const CalibrationStep sure =
            type == CalibrationType::print ? CalibrationStep::machineSurePrint : CalibrationStep::machineSurePressure;
        QWidget* v = calibrationStep(sure);
        ASSERT_NE(v, nullptr);
        // The machine connected is the one confirmed.
        EXPECT_EQ(calibration()->controller()->machineSelected.id, deviceId);
        // The dropdown is filled after the step shows, so its text is polled. The step is looked
        // up again in each round, and a missing dropdown just counts as not ready.
        ASSERT_TRUE(testutil::waitUntil([&] {
            auto* d = qobject_cast<DropdownMenuButton*>(maintVisibleChild(calibrationStep(sure), "machineDropdown"));
            return d && d->currentText() == QStringLiteral("SimCutter One_0001");
        }));
    }

    // Counts the job files directly in the jobs directory, without subdirectories. Callers take
    // the number before CUT and wait for it to grow, so files from earlier cuts do no harm.
    int jobFiles() const {
        int n = 0;
        for (QDirIterator it(run->jobsDir(), {QStringLiteral("job_*.json")}, QDir::Files); it.hasNext(); it.next()) ++n;
        return n;
    }

    // The cut started by CUT runs to its end, the bar following; NEXT then leads to the write step.
    // The print cut reaches the machine as a job once the marks were read; the pressure test at once.
    void runCalibrationCut(const QString& name, int jobsBefore) {
        // The controller pointer is kept for the whole cut, which holds as long as the same dialog
        // stays open.
        CalibrationController* c = calibration()->controller();
        calibrationStep(CalibrationStep::calibrationCutting);
        EXPECT_TRUE(c->isCutting);
        // A negative count skips this wait, as the pressure test does with -1. For the print cut
        // the job must have arrived before the machine is advanced; with 0 files before CUT, the
        // wait ends at 1.
        if (jobsBefore >= 0) {
            ASSERT_TRUE(testutil::waitUntil([&] { return jobFiles() > jobsBefore; }));
        }
        // Reads the bar afresh each time and gives an empty string while it is not showing. That
        // matches none of the expected percentages, so the polls simply go on.
        auto progressText = [&] {
            auto* bar = qobject_cast<DeviceCuttingView*>(
                maintVisibleChild(calibrationStep(CalibrationStep::calibrationCutting), "progress"));
            return bar ? bar->text() : QString();
        };
        // No tick has been sent yet, so the bar has to stand at 0% and NEXT has to be inert. Both
        // checks belong before the first advance.
        EXPECT_EQ(progressText(), QStringLiteral("0%"));
        EXPECT_TRUE(maintTitled<StepBtnView>(calibrationStep(CalibrationStep::calibrationCutting), "NEXT")->isInert());
        // Two of the job's four ticks: 2 / 4 gives the 50% awaited next. The second pair brings
        // 100%, at which the controller must also have dropped its cutting flag.
        ASSERT_NO_FATAL_FAILURE(advanceJob(2));
        ASSERT_TRUE(testutil::waitUntil([&] { return progressText() == QStringLiteral("50%"); })) << progressText().toStdString();
        shot(name + QStringLiteral("-cutting"));
        ASSERT_NO_FATAL_FAILURE(advanceJob(2));
        ASSERT_TRUE(testutil::waitUntil([&] { return progressText() == QStringLiteral("100%"); })) << progressText().toStdString();
        EXPECT_FALSE(c->isCutting);
        shot(name + QStringLiteral("-cut-done"));
        click(calibrationButton(CalibrationStep::calibrationCutting, "NEXT"));
    }

    // CALIBRATION writes; the machine answers "ok"; CLOSE ends the dialog.
    void writeAndClose(CalibrationStep writeStep, const char* record, const QString& name) {
        // Taken before the click, so that the record this write causes shows up as growth over the
        // ones already received.
        const size_t recordsBefore = usageRecords().size();
        click(calibrationButton(writeStep, "CALIBRATION"));
        QWidget* done = calibrationStep(CalibrationStep::calibrationComplete);
        ASSERT_NE(done, nullptr);
        bool told = false;
        for (QLabel* l : done->findChildren<QLabel*>())
            if (l->text() == roadText("YOUR_CALIBRATION_HAS_BEEN_COMPLETED")) told = true;
        EXPECT_TRUE(told);
        shot(name + QStringLiteral("-complete"));
        // The cloud got the usage record of the write.
        ASSERT_TRUE(testutil::waitUntil([&] { return usageRecords().size() > recordsBefore; }));
        // The wait above only proves that some record came in. This looks for the one with the
        // right code and status 1.
        EXPECT_TRUE(hasUsageRecord(record, 1));
        // The QPointer turns null if the dialog is deleted, so the wait below accepts both ways of
        // closing, destroyed or merely hidden, without touching a dead widget.
        QPointer<CalibrationView> guard(calibration());
        click(calibrationButton(CalibrationStep::calibrationComplete, "CLOSE"));
        ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
    }

    // ---- the steps of the road ----

    void printCalibration() {
        // Runs first among the calibrations and starts from a machine whose offsets are zero. The
        // values it writes are checked again by the pressure step and cleared by the reset.
        ASSERT_NO_FATAL_FAILURE(openCalibration(CalibrationType::print, QStringLiteral("print")));
        click(calibrationButton(CalibrationStep::machineSurePrint, "NEXT"));
        QWidget* chart = calibrationStep(CalibrationStep::calibrationPrintFirst);
        shot(QStringLiteral("print-chart"));
        // The chart is printed already: NEXT.
        click(waitForChild([&] { return chart; }, "nextButton"));
        calibrationStep(CalibrationStep::calibrationPrintSecond);
        shot(QStringLiteral("print-load-chart"));
        // Counted before CUT is clicked; counted afterwards, a job that came in quickly would be
        // included and the wait for a new one would not end.
        const int jobsBefore = jobFiles();
        click(calibrationButton(CalibrationStep::calibrationPrintSecond, "CUT"));
        ASSERT_NO_FATAL_FAILURE(runCalibrationCut(QStringLiteral("print"), jobsBefore));
        // The offsets of the machine were read after the cut; A two up, C one down.
        QWidget* set = calibrationStep(CalibrationStep::calibrationPrintSet);
        ASSERT_NE(set, nullptr);
        // A stepper at index 3 proves that at least four are showing. From the top, index 0 is A
        // and index 2 is C.
        ASSERT_NE(visibleNumSet(set, 3), nullptr);
        click(visibleNumSet(set, 0)->plusButton());
        // The first step is waited for before the second click, which shows that one click is
        // worth 1.0 and that the field follows it.
        ASSERT_TRUE(testutil::waitUntil([&] { return fieldsOf(set, 0) == QStringLiteral("1.0"); })) << fieldsOf(set, 0).toStdString();
        click(visibleNumSet(set, 0)->plusButton());
        click(visibleNumSet(set, 2)->minusButton());
        ASSERT_TRUE(testutil::waitUntil([&] { return fieldsOf(set, 0) == QStringLiteral("2.0") && fieldsOf(set, 2) == QStringLiteral("-1.0"); }))
            << fieldsOf(set, 0).toStdString() << " " << fieldsOf(set, 2).toStdString();
        shot(QStringLiteral("print-offsets"));
        ASSERT_NO_FATAL_FAILURE(writeAndClose(CalibrationStep::calibrationPrintSet, "MACHINE_CALIBRATION", QStringLiteral("print")));
        // The machine keeps what was written: x moved by C / 5, y by A / 5.
        const MaintOffsets o = machineOffsets();
        // C went from 0 to -1, so x is -1 / 5 = -0.2. A went from 0 to 2, so y is 2 / 5 = 0.4. No
        // stepper here moves z.
        EXPECT_DOUBLE_EQ(o.x, -0.2);
        EXPECT_DOUBLE_EQ(o.y, 0.4);
        EXPECT_DOUBLE_EQ(o.z, 0.0);
    }

    // The `index`-th visible offset stepper from the top, and its field's text.
    static NumSetButton* visibleNumSet(QWidget* set, int index) {
        QList<NumSetButton*> fields;
        for (NumSetButton* n : set->findChildren<NumSetButton*>())
            if (n->isVisible()) fields << n;
        // findChildren() follows the object tree, which need not match the layout, so the steppers
        // are ordered by their height on screen. Global coordinates make those with different
        // parents comparable.
        std::sort(fields.begin(), fields.end(), [](NumSetButton* a, NumSetButton* b) {
            return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
        });
        // An index past the end gives null, which fieldsOf() turns into an empty string so that
        // polls on the text can go on.
        return index < fields.size() ? fields[index] : nullptr;
    }
    static QString fieldsOf(QWidget* set, int index) {
        NumSetButton* n = visibleNumSet(set, index);
        return n ? n->field()->text() : QString();
    }

    void pressureCalibration() {
        // The print calibration's NEXT sent the mat out: the user loads the next one.
        ASSERT_NO_FATAL_FAILURE(loadMat());
        ASSERT_NO_FATAL_FAILURE(openCalibration(CalibrationType::pressure, QStringLiteral("pressure")));
        CalibrationController* c = calibration()->controller();
        // The loading flag alone could be read as false before loading has begun; a filled list
        // shows that it has really finished. The dropdown is then expected to offer the first
        // entry.
        ASSERT_TRUE(testutil::waitUntil([&] { return !c->materialLoading && !c->materialTypeList.isEmpty(); }));
        ASSERT_TRUE(testutil::waitUntil([&] {
            auto* d = qobject_cast<DropdownMenuButton*>(
                maintVisibleChild(calibrationStep(CalibrationStep::machineSurePressure), "materialDropdown"));
            return d && d->currentText() == CalibrationController::materialName(c->materialTypeList.first());
        }));
        shot(QStringLiteral("pressure-machine-material"));
        click(calibrationButton(CalibrationStep::machineSurePressure, "NEXT"));
        calibrationStep(CalibrationStep::calibrationPressureFirst);
        shot(QStringLiteral("pressure-place-material"));
        click(calibrationButton(CalibrationStep::calibrationPressureFirst, "CUT"));
        // -1 leaves out the wait for a job file, as this test cut is not awaited as one.
        ASSERT_NO_FATAL_FAILURE(runCalibrationCut(QStringLiteral("pressure"), -1));
        // After the cut the dialog read what the print calibration wrote.
        ASSERT_TRUE(testutil::waitUntil([&] { return c->offsetMap.value(QStringLiteral("y_offset")) != 0; }));
        EXPECT_DOUBLE_EQ(c->offsetMap.value(QStringLiteral("x_offset")), -0.2);
        EXPECT_DOUBLE_EQ(c->offsetMap.value(QStringLiteral("y_offset")), 0.4);
        QWidget* set = calibrationStep(CalibrationStep::calibrationPressureSet);
        NumSetButton* step = visibleNumSet(set, 0);
        ASSERT_NE(step, nullptr);
        click(step->plusButton());
        // The stepper is looked up again for the second click, in case the first one rebuilt the
        // view.
        click(visibleNumSet(set, 0)->plusButton());
        ASSERT_TRUE(testutil::waitUntil([&] { return fieldsOf(set, 0) == QStringLiteral("2.0"); })) << fieldsOf(set, 0).toStdString();
        shot(QStringLiteral("pressure-value"));
        ASSERT_NO_FATAL_FAILURE(writeAndClose(CalibrationStep::calibrationPressureSet, "PRESSURE_CALIBRATION", QStringLiteral("pressure")));
        // Two steps of 0.12 deeper; the print offsets stay.
        const MaintOffsets o = machineOffsets();
        // The field stands at 2.0, and 2 x 0.12 = 0.24. The x and y checks after it make sure that
        // writing the pressure did not overwrite the print offsets with zeros.
        EXPECT_DOUBLE_EQ(o.z, 0.24);
        EXPECT_DOUBLE_EQ(o.x, -0.2);
        EXPECT_DOUBLE_EQ(o.y, 0.4);
    }

    // ---- the firmware dialog ----

    FirmwareUpdateWidget* firmware() const { return openPage<FirmwareUpdateWidget>(); }

    QWidget* firmwareStep(FirmwareUpdateController::ConnectType step) {
        return shownStep<FirmwareUpdateWidget>(firmwareStepName(step));
    }

    // Waits until the button is showing and active. So asking for NEXT right after clicking
    // DOWNLOAD also waits for the download to make it available.
    MaintenanceStepButton* firmwareButton(const char* key) {
        MaintenanceStepButton* b = nullptr;
        EXPECT_TRUE(testutil::waitUntil([&] {
            b = firmware() ? maintTitled<MaintenanceStepButton>(firmware(), key) : nullptr;
            return b && b->isActive();
        })) << key;
        return b;
    }

    // Contains a wait of its own for the firmwareDown step and records a failure if another step
    // is showing, so call it only while the dialog is there. A missing label reads as an empty
    // string.
    QString firmwareLabel(const char* name) {
        auto* l = qobject_cast<QLabel*>(maintVisibleChild(firmwareStep(FirmwareUpdateController::ConnectType::firmwareDown), name));
        return l ? l->text() : QString();
    }

    // From the EQUIPMENT menu to the machine found on the USB ports, its current version shown.
    void searchForFirmware(const QString& current, const QString& name) {
        ASSERT_NO_FATAL_FAILURE(openFromEquipmentMenu(CommonToolAction::deviceOta, name + QStringLiteral("-menu")));
        ASSERT_NO_FATAL_FAILURE(pickMachineType(firmwareStep(FirmwareUpdateController::ConnectType::selectDeviceType)));
        firmwareStep(FirmwareUpdateController::ConnectType::firmwareDown);
        // Before the search only the placeholder is listed.
        auto* none = qobject_cast<DropdownMenuButton*>(waitForChild([&] { return firmware(); }, "machineDropdown"));
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->currentText(), QStringLiteral("-"));
        click(waitForChild([&] { return firmware(); }, "searchButton"));
        // Built as the label shows it, with the translated caption, a colon and the version, for
        // instance 1.0.0 on the first visit and 1.0.5 after the update.
        const QString shown = roadText("CURRENT_VERSION") + QStringLiteral(": ") + current;
        ASSERT_TRUE(testutil::waitUntil([&] {
            auto* d = qobject_cast<DropdownMenuButton*>(maintVisibleChild(firmware(), "machineDropdown"));
            // Machine and version are tested in the same poll, so a dropdown that is already
            // filled beside a version still unread does not pass. The "(USB)" suffix matches the
            // way the test connected the machine.
            return d && d->currentText() == QStringLiteral("SimCutter One_0001(USB)") && firmwareLabel("currentVersion") == shown;
        })) << firmwareLabel("currentVersion").toStdString();
        ASSERT_TRUE(testutil::waitUntil([&] {
            return firmwareLabel("latestVersion") == roadText("LATEST_VERSION") + QStringLiteral(": 1.0.5");
        })) << firmwareLabel("latestVersion").toStdString();
        // The newest version is offered first.
        ASSERT_TRUE(testutil::waitUntil([&] {
            auto* d = qobject_cast<DropdownMenuButton*>(maintVisibleChild(firmware(), "versionDropdown"));
            return d && d->currentText() == QStringLiteral("1.0.5");
        }));
        shot(name + QStringLiteral("-found"));
    }

    void firmwareUpdate() {
        ASSERT_NO_FATAL_FAILURE(searchForFirmware(QStringLiteral("1.0.0"), QStringLiteral("firmware")));
        click(firmwareButton("DOWNLOAD"));
        // The image lands in the support folder, then NEXT.
        click(firmwareButton("NEXT"));
        // The path is optional, so it is checked with a fatal assertion before it is dereferenced.
        // The file name holds the machine's serial and the version chosen, not the one installed.
        const auto image = firmware()->controller()->imagePath();
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(QFileInfo(*image).isFile()) << image->toStdString();
        EXPECT_EQ(QFileInfo(*image).fileName(), QStringLiteral("firmware_PW2024000001_1.0.5_file.bin"));
        firmwareStep(FirmwareUpdateController::ConnectType::ready);
        shot(QStringLiteral("firmware-instructions"));
        // Taken before UPDATE because the dialog closes by itself after success; fetched later, it
        // might already be gone.
        QPointer<FirmwareUpdateWidget> guard(firmware());
        click(firmwareButton("UPDATE"));
        firmwareStep(FirmwareUpdateController::ConnectType::updateSuccess);
        shot(QStringLiteral("firmware-updated"));
        // The record may reach the server a little after the success page shows, so a first look
        // that finds nothing is followed by a wait.
        EXPECT_TRUE(hasUsageRecord("FIRMWARE_UPDATE", 1) ||
                    testutil::waitUntil([&] { return hasUsageRecord("FIRMWARE_UPDATE", 1); }));
        for (const auto& r : usageRecords())
            if (r.value("businessCode", std::string()) == "FIRMWARE_UPDATE") {
                // The record must name the version the machine had before the update, 1.0.0,
                // beside the new one, 1.0.5, although the machine is already updated by now.
                EXPECT_EQ(r.value("firmwareVersion", std::string()), "1.0.0");
                EXPECT_EQ(r.value("upgradeFirmwareVersion", std::string()), "1.0.5");
                EXPECT_EQ(r.value("deviceSn", std::string()), "PW2024000001");
            }
        // The dialog closes itself a moment later.
        ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
        // Opened again, the machine reports the new version: nothing newer to install.
        ASSERT_NO_FATAL_FAILURE(searchForFirmware(QStringLiteral("1.0.5"), QStringLiteral("firmware-again")));
        // DOWNLOAD stays active even though 1.0.5 is installed. Clicking it brings up the tip
        // instead of leading on to the update.
        click(firmwareButton("DOWNLOAD"));
        ASSERT_TRUE(testutil::waitUntil([&] {
            auto* tip = maintVisibleChild(firmware(), "tipsText");
            auto* l = qobject_cast<QLabel*>(tip);
            return l && l->text() == roadText("THE_FIRMWARE_VERSION_CURRENTLY_IN_USE");
        }));
        EXPECT_TRUE(firmware()->controller()->isCurrentVersion);
        shot(QStringLiteral("firmware-current"));
        QPointer<FirmwareUpdateWidget> again(firmware());
        // This visit ends without an update, so the dialog does not close by itself and its route
        // is popped here.
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        ASSERT_TRUE(testutil::waitUntil([&] { return again.isNull() || !again->isVisible(); }));
    }

    // ---- the new-device test ----

    DeviceTestingView* testing() const { return openPage<DeviceTestingView>(); }

    // Finds the step by object name inside the dialog, where shownStep() asks the dialog for its
    // current step. Visibility must be tested as well, because a view can exist without being
    // shown.
    QWidget* testingStep(device_testing::DeviceTestingStep step) {
        QWidget* v = nullptr;
        EXPECT_TRUE(testutil::waitUntil([&] {
            DeviceTestingView* d = testing();
            v = d ? d->findChild<QWidget*>(deviceTestingStepName(step)) : nullptr;
            return v && v->isVisible();
        })) << deviceTestingStepName(step).toStdString();
        return v;
    }

    // Unlike calibrationButton(), this also waits until the button is no longer inert, so it suits
    // buttons that unlock late, such as CUT on the last page.
    StepBtnView* testingButton(device_testing::DeviceTestingStep step, const char* key) {
        StepBtnView* b = nullptr;
        EXPECT_TRUE(testutil::waitUntil([&] {
            b = maintTitled<StepBtnView>(testingStep(step), key);
            return b && !b->isInert();
        })) << key;
        return b;
    }

    void testCut() {
        using Step = device_testing::DeviceTestingStep;
        // The mat must be loaded, and known to the app, before the dialog is opened and a cut is
        // started.
        ASSERT_NO_FATAL_FAILURE(loadMat());
        ASSERT_NO_FATAL_FAILURE(openFromEquipmentMenu(CommonToolAction::deviceNewProductTest, QStringLiteral("test-menu")));
        ASSERT_NO_FATAL_FAILURE(pickMachineType(testingStep(Step::machineChoose)));
        auto* panel = testingStep(Step::machineConnect)->findChild<CustomDeviceSearchWidget*>();
        ASSERT_NE(panel, nullptr);
        shot(QStringLiteral("test-connect"));
        click(panel->mainButton());
        testingStep(Step::machineSure);
        EXPECT_EQ(testing()->controller()->machineSelected.id, deviceId);
        click(testingButton(Step::machineSure, "NEXT"));
        // Four pages; CUT waits for the last.
        QWidget* info = testingStep(Step::information);
        EXPECT_TRUE(maintTitled<StepBtnView>(info, "CUT")->isInert());
        // The page index starts at 0, so three clicks lead over 1 and 2 to 3, the fourth page.
        // Waiting after each click keeps one from being lost while the page is still changing.
        for (int page = 1; page < 4; ++page) {
            click(waitForChild([&] { return testingStep(Step::information); }, "rightArrow"));
            ASSERT_TRUE(testutil::waitUntil([&] { return testing()->controller()->pageIndex() == page; }));
        }
        shot(QStringLiteral("test-last-page"));
        const int jobsBefore = jobFiles();
        click(testingButton(Step::information, "CUT"));
        testingStep(Step::cutting);
        // The logo went to the machine as the test job.
        QString job;
        // Waits for more files than before CUT, then takes the last by name. This relies on job
        // names that sort in the order of their creation.
        ASSERT_TRUE(testutil::waitUntil([&] {
            QStringList files;
            for (QDirIterator it(run->jobsDir(), {QStringLiteral("job_*.json")}, QDir::Files); it.hasNext();) files << it.next();
            files.sort();
            if (files.size() <= jobsBefore) return false;
            job = files.last();
            return true;
        }));
        QFile f(job);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const auto saved = nlohmann::ordered_json::parse(f.readAll().toStdString(), nullptr, false);
        ASSERT_TRUE(saved.is_object());
        // The job carries the pressure as a string, so it is compared as text; a numeric field
        // would not match.
        EXPECT_EQ(saved.value("pressure", std::string()), "440");
        // dump() without an indent writes no spaces, so the whole array can be compared as one
        // string, order included.
        EXPECT_EQ(saved["origin_offset"].dump(), "[8,8,0,1,1]");
        const QString svg = QString::fromStdString(saved.value("svg", std::string()));
        EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 864.00 864.00\""))) << svg.left(200).toStdString();
        EXPECT_TRUE(svg.contains(QStringLiteral("<path")));
        DeviceTestingController* c = testing()->controller();
        EXPECT_TRUE(c->isCutting);
        advanceJob(2);
        // Progress is read from the controller as a fraction, so 0.5 here is what the calibration
        // bar shows as 50%. It is reached after two of the four ticks.
        ASSERT_TRUE(testutil::waitUntil([&] { return c->progress >= 0.5; })) << c->progress;
        shot(QStringLiteral("test-cutting"));
        advanceJob(2);
        // Both conditions are polled together, because the flag may drop slightly after the
        // progress reaches 1.
        ASSERT_TRUE(testutil::waitUntil([&] { return c->progress >= 1 && !c->isCutting; }));
        click(testingButton(Step::cutting, "NEXT"));
        testingStep(Step::returnMaterial);
        shot(QStringLiteral("test-unload"));
        click(testingButton(Step::returnMaterial, "NEXT"));
        testingStep(Step::complete);
        shot(QStringLiteral("test-result"));
        QPointer<DeviceTestingView> guard(testing());
        click(testingButton(Step::complete, "CLOSE"));
        ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
    }

    // ---- the parameter reset ----

    ResetParameters* reset() const { return openPage<ResetParameters>(); }

    // Waits for a step of the reset dialog by its object name, the same way testingStep() does for
    // the test dialog.
    QWidget* resetStep(const char* name) {
        QWidget* v = nullptr;
        EXPECT_TRUE(testutil::waitUntil([&] {
            ResetParameters* d = reset();
            v = d ? d->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
            return v && v->isVisible();
        })) << name;
        return v;
    }

    void resetParameters() {
        ASSERT_NO_FATAL_FAILURE(openFromEquipmentMenu(CommonToolAction::deviceReset, QStringLiteral("reset-menu")));
        ASSERT_NO_FATAL_FAILURE(pickMachineType(resetStep("selectDeviceType")));
        // The connected machine is offered at once.
        QWidget* v = resetStep("resetMachineParameters");
        ASSERT_TRUE(testutil::waitUntil([&] {
            auto* d = qobject_cast<DropdownMenuButton*>(maintVisibleChild(reset(), "machineDropdown"));
            return d && d->currentText() == QStringLiteral("SimCutter One_0001(USB)");
        }));
        ASSERT_NE(v, nullptr);
        // Nothing ticked, nothing to restore.
        StepBtnView* restore = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] {
            return (restore = maintTitled<StepBtnView>(reset(), "RESTORE_DEFAULT")) != nullptr;
        }));
        // With no box ticked the button has to be visible but inert; the same button is expected
        // to unlock once both are ticked below.
        EXPECT_TRUE(restore->isInert());
        for (const char* tick : {"machineTick", "pressureTick"}) {
            click(waitForChild([&] { return reset(); }, tick));
            // The tick is confirmed through the row's "ticked" property before the next click, so
            // a click without effect is reported under the name of its box.
            ASSERT_TRUE(testutil::waitUntil([&] {
                QWidget* row = maintVisibleChild(reset(), tick);
                return row && row->property("ticked").toBool();
            })) << tick;
        }
        shot(QStringLiteral("reset-ticked"));
        // The button is looked up again instead of using the earlier pointer, since the dialog may
        // have rebuilt its content after the ticks.
        ASSERT_TRUE(testutil::waitUntil([&] {
            restore = maintTitled<StepBtnView>(reset(), "RESTORE_DEFAULT");
            return restore && !restore->isInert();
        }));
        click(restore);
        QWidget* done = resetStep("updateSuccess");
        ASSERT_NE(done, nullptr);
        bool told = false;
        // The success page is recognised by its translated message, not merely by the step's name.
        for (QLabel* l : done->findChildren<QLabel*>())
            if (l->text() == roadText("RESET_PARAMETERS_SUCCESSFUL")) told = true;
        EXPECT_TRUE(told);
        shot(QStringLiteral("reset-done"));
        QPointer<ResetParameters> guard(reset());
        StepBtnView* close = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (close = maintTitled<StepBtnView>(reset(), "CLOSE")) != nullptr; }));
        click(close);
        ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
        // Both calibrations are undone on the machine.
        const MaintOffsets o = machineOffsets();
        // Before the reset the machine held -0.2, 0.4 and 0.24. A missing answer would read as
        // zeros too, but machineOffsets() then records a failure, so silence cannot pass for a
        // reset.
        EXPECT_EQ(o.x, 0.0);
        EXPECT_EQ(o.y, 0.0);
        EXPECT_EQ(o.z, 0.0);
    }
};

// The steps build on one another: the pressure step needs the print offsets, and the reset needs
// both to have something to undo. A fatal failure in one ends the test there, while a failed
// EXPECT is recorded and the road goes on.
TEST_F(MaintenanceRoad, calibratesUpdatesTestsAndResetsAMachine) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(connectMachine(ConnectMode::usb));
    ASSERT_NO_FATAL_FAILURE(printCalibration());
    ASSERT_NO_FATAL_FAILURE(pressureCalibration());
    ASSERT_NO_FATAL_FAILURE(firmwareUpdate());
    ASSERT_NO_FATAL_FAILURE(testCut());
    ASSERT_NO_FATAL_FAILURE(resetParameters());
}

}  // namespace
