// The parameter reset: its steps, the two commands and the replies that count.
#include <QLabel>
#include <QTest>

#include "maintenance_fixture.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/reset/reset_parameters.h"
#include "pages/device/reset/reset_parameters_controller.h"

namespace {

using RpStep = ResetParametersController::ConnectType;

// Most tests drive a bare controller from makeReset(); the last one opens the real dialog, which
// brings its own controller.
class ResetTest : public MaintenanceFixture {
protected:
    void TearDown() override {
        // Both are QPointers, so the one a test did not use is null and its deletion does nothing.
        // They go before the base TearDown(), which empties the controller registry.
        delete reset.data();
        delete view.data();
        testutil::drainEvents();
        MaintenanceFixture::TearDown();
    }
    // This controller is not put in the registry, and the fixture's `controller` pointer stays
    // null in these tests.
    ResetParametersController& makeReset() {
        reset = new ResetParametersController();
        reset->onInit();
        reset->closer = [this] { ++closed; };
        return *reset;
    }
    // Counts only the run commands, because other messages may be captured in the same list.
    size_t runCmds() const {
        return size_t(std::count_if(sent.begin(), sent.end(), [](const Json& j) { return j["subject"] == "Ctrl.Action.RunCmd"; }));
    }

    QPointer<ResetParametersController> reset;
    QPointer<ResetParameters> view;
};

TEST_F(ResetTest, AConnectedMachineSkipsTheSearchAndGetsBothCommandsInOrder) {
    addMachine("usb-A", "SNA");
    addMachine("usb-B", "SNB", "G");
    ResetParametersController& c = makeReset();
    c.updateDeviceType();
    ASSERT_EQ(c.step, RpStep::resetMachineParameters);
    ASSERT_EQ(c.deviceItems.size(), 2);
    EXPECT_EQ(c.deviceId, QStringLiteral("usb-B")) << "the newest machine first";
    EXPECT_EQ(c.deviceItems[0].value, QStringLiteral("SimCutter_SNB(USB)"));
    // The older machine is picked so that the commands prove they follow the choice and not the
    // default, which is the newest.
    c.changedDevice(c.deviceItems[1]);
    c.selectMachineCalibrationValue();
    c.selectCalibrationValueForCuttingPressure();
    c.bottomButtonOnPressed();
    ASSERT_EQ(sentText.size(), 2u);
    // The offsets are zeroed first and the cutting pressure second, both addressed to "usb-A". The
    // exact texts also pin the order of the fields.
    EXPECT_EQ(sentText[0], R"({"mid":"usb-A","subject":"Ctrl.Action.RunCmd","content":{"device_type":"2","auto_connect":"1",)"
                           R"("device_id":"usb-A","command":"GCommand","gcommand":"$CMV 0,0,0,0,0"}})");
    EXPECT_EQ(sentText[1], R"({"mid":"usb-A","subject":"Ctrl.Action.RunCmd","content":{"device_type":"2","auto_connect":"1",)"
                           R"("device_id":"usb-A","command":"GCommand","gcommand":"$CZV 0"}})");
}

// With two commands out, the first reply decides nothing, whether it is "ok" or a refusal. The
// result is settled at the second, and one refusal in either place makes it a failure.
TEST_F(ResetTest, SuccessOnlyWhenEveryCommandAnsweredOk) {
    addMachine("usb-A", "SNA");
    struct Case {
        const char* name;
        std::vector<const char*> replies;
        bool success;
    };
    const Case cases[] = {
        {"both ok", {"ok", "ok"}, true},
        {"ok then a refusal", {"ok", "bad parameters"}, false},
        {"a refusal then ok", {"bad parameters", "ok"}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Assigning a new controller would not free the old one, since a QPointer does not own its
        // object. In the first round it is null.
        delete reset.data();
        ResetParametersController& c = makeReset();
        c.updateDeviceType();
        c.selectMachineCalibrationValue();
        c.selectCalibrationValueForCuttingPressure();
        // Calls the reset directly, without going through the button.
        c.restoreDefault();
        runCmdReply("usb-A", k.replies[0]);
        EXPECT_EQ(c.step, RpStep::resetMachineParameters) << "one reply is not the end";
        runCmdReply("usb-A", k.replies[1]);
        EXPECT_EQ(c.step == RpStep::updateSuccess, k.success);
        EXPECT_EQ(c.resetFailed, !k.success);
    }
}

TEST_F(ResetTest, OtherMachinesRepliesAndNonJsonTextsAreIgnored) {
    addMachine("usb-A", "SNA");
    ResetParametersController& c = makeReset();
    c.updateDeviceType();
    // Only one value is ticked, so one command is sent and a single "ok" from the right machine is
    // enough to finish.
    c.selectMachineCalibrationValue();
    c.restoreDefault();
    runCmdReply("usb-Z", "ok");
    // The text holds the words of a command reply but cannot be parsed, so it must be dropped
    // without an effect.
    c.handleMessage(QStringLiteral("Action.RunCmd not json"));
    // A refusal from another machine must not mark this reset as failed.
    runCmdReply("usb-Z", "refused");
    EXPECT_EQ(c.step, RpStep::resetMachineParameters);
    EXPECT_FALSE(c.resetFailed);
    runCmdReply("usb-A", "ok");
    EXPECT_EQ(c.step, RpStep::updateSuccess);
}

// Walks from a press with no machine, which raises the tip and sends nothing, back to the search
// and forward again with a machine listed. The tip outlives the step change, and only the next
// press on the reset step clears it and sends the one ticked command.
TEST_F(ResetTest, NoMachineSendsNothingAndTheNextPressClearsTheTip) {
    ResetParametersController& c = makeReset();
    c.updateDeviceType();
    ASSERT_EQ(c.step, RpStep::selectConnectType);
    c.bottomButtonOnPressed();  // the search panel's NEXT with nothing connected
    ASSERT_EQ(c.step, RpStep::resetMachineParameters);
    c.selectMachineCalibrationValue();
    c.bottomButtonOnPressed();
    EXPECT_TRUE(c.noDevice);
    EXPECT_EQ(runCmds(), 0u);

    // Back to the search, a machine connects, NEXT, and the next press clears the tip.
    c.onBackConnectType();
    EXPECT_EQ(c.step, RpStep::selectConnectType);
    addMachine("usb-A", "SNA");
    // This press belongs to the search step: it only moves on and fills the device list, so no
    // command goes out yet.
    c.bottomButtonOnPressed();
    ASSERT_EQ(c.deviceItems.size(), 1);
    EXPECT_TRUE(c.noDevice) << "the tip stays until the next press";
    c.bottomButtonOnPressed();
    EXPECT_FALSE(c.noDevice);
    EXPECT_EQ(runCmds(), 1u);
}

TEST_F(ResetTest, TheDialogShowsTheStepsTipsAndAButtonThatNeedsATick) {
    addMachine("usb-A", "SNA");
    view = new ResetParameters();
    view->resize(1000, 700);
    view->show();
    testutil::drainEvents();
    ResetParametersController* c = view->controller();
    // The dialog must register the same controller that it uses, so that a lookup by type finds
    // it.
    ASSERT_TRUE(ControllerRegistry::instance().find<ResetParametersController>() == c);
    c->updateDeviceType();
    testutil::drainEvents();
    ASSERT_EQ(view->stepView()->objectName(), QStringLiteral("resetMachineParameters"));
    auto button = [&] { return view->findChild<StepBtnView*>(QStringLiteral("stepButton")); };
    // Looks for the button anew on each call and skips hidden ones, so the test does not keep a
    // pointer to a button that a click may have replaced.
    auto visibleButton = [&]() -> StepBtnView* {
        for (auto* b : view->findChildren<StepBtnView*>(QStringLiteral("stepButton")))
            if (b->isVisible()) return b;
        return nullptr;
    };
    ASSERT_TRUE(button());
    // With nothing ticked there is no command to send, so the button must not respond; one tick is
    // enough to enable it.
    EXPECT_TRUE(visibleButton()->isInert()) << "nothing ticked";
    QWidget* tick = nullptr;
    for (auto* w : view->findChildren<QWidget*>(QStringLiteral("pressureTick")))
        if (w->isVisible()) tick = w;
    ASSERT_TRUE(tick);
    // The click goes through the real tick widget, and the check on the controller shows that the
    // choice reached it.
    QTest::mouseClick(tick, Qt::LeftButton, {}, tick->rect().center());
    testutil::drainEvents();
    EXPECT_TRUE(c->resetPressureValue);
    ASSERT_TRUE(visibleButton());
    EXPECT_FALSE(visibleButton()->isInert());
    QTest::mouseClick(visibleButton(), Qt::LeftButton, {}, visibleButton()->rect().center());
    testutil::drainEvents();
    ASSERT_EQ(runCmds(), 1u);
    // Only the pressure command was sent, so this single refusal settles the reset and the dialog
    // shows the failure tip.
    runCmdReply("usb-A", "refused");
    QLabel* tip = nullptr;
    for (auto* l : view->findChildren<QLabel*>(QStringLiteral("tipsText")))
        if (l->isVisible()) tip = l;
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text(), StringExt::localString("RESET_FAILED"));
}

}  // namespace
