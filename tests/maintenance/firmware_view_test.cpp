// The firmware update dialog on screen, walked with clicks from the picker to the success picture.
#include <QLabel>
#include <QTest>

#include "firmware_fixture.h"
#include "pages/device/connect/machine_choose_view.h"
#include "pages/device/connect/tutorial_carousel.h"
#include "pages/device/firmware/firmware_update_widget.h"
#include "pages/device/firmware/maintenance_kit.h"

namespace {

// Drives the real dialog with mouse clicks, finding its child widgets by object name or by class.
// Both lookups skip hidden widgets, so a non-null result also proves that the widget is on screen,
// and a null result proves that it is not.
class FirmwareViewTest : public FirmwareFixture {
protected:
    void TearDown() override {
        // The QPointer is null if the test never made a dialog or the dialog is already gone, and
        // deleting null does nothing. The dialog goes first and pending events run next, while the
        // base fixture is still up.
        delete dialog.data();
        testutil::drainEvents();
        FirmwareFixture::TearDown();
    }
    QWidget* visible(const char* name) {
        // The search covers the whole widget tree, and the first visible match wins.
        for (auto* w : dialog->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    }
    MaintenanceStepButton* button() {
        for (auto* b : dialog->findChildren<MaintenanceStepButton*>())
            if (b->isVisible()) return b;
        return nullptr;
    }
    void click(QWidget* w) {
        // A fatal assertion here leaves only this helper, so callers wrap click() in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        testutil::drainEvents();
    }
    // Gives an empty string when no tip label is visible, so a comparison fails cleanly instead of
    // following a null pointer.
    QString tip() {
        auto* l = qobject_cast<QLabel*>(visible("tipsText"));
        return l ? l->text() : QString();
    }
    QPointer<FirmwareUpdateWidget> dialog;
};

TEST_F(FirmwareViewTest, FromThePickerToTheSuccessPicture) {
    dialog = new FirmwareUpdateWidget();
    dialog->resize(1000, 700);
    dialog->show();
    FirmwareUpdateController* c = dialog->controller();
    hookFirmware(*c);
    testutil::drainEvents();
    ASSERT_EQ(dialog->stepView()->objectName(), QStringLiteral("selectDeviceType"));
    auto* picker = qobject_cast<MachineChooseView*>(dialog->stepView());
    ASSERT_TRUE(picker);
    ASSERT_NO_FATAL_FAILURE(click(picker->nextButton()));
    ASSERT_EQ(dialog->stepView()->objectName(), QStringLiteral("firmwareDown"));
    ASSERT_NO_FATAL_FAILURE(click(visible("searchButton")));
    EXPECT_TRUE(visible("searching"));
    EXPECT_EQ(sent.back()["subject"], "Disp.Dev.DiscoverAllComm");
    // The discovery reply lists one USB machine. The wait that follows is needed because the
    // versions arrive later, and the DOWNLOAD button is only looked for after them.
    discoverReply(Json::array({usbMachine("PW1", "ttyACM0", "S", "1.0.0")}));
    ASSERT_TRUE(versionsLanded(*c));
    testutil::drainEvents();
    EXPECT_FALSE(visible("searching"));
    ASSERT_TRUE(button());
    EXPECT_EQ(button()->title(), StringExt::localString("DOWNLOAD"));
    EXPECT_TRUE(button()->isActive());
    ASSERT_NO_FATAL_FAILURE(click(button()));
    // The download runs on its own time, so the test polls the controller's flag and then drains
    // events to let the button change from DOWNLOAD to NEXT.
    ASSERT_TRUE(testutil::waitUntil([&] { return !c->downloading; }));
    testutil::drainEvents();
    ASSERT_EQ(button()->title(), StringExt::localString("NEXT"));
    ASSERT_NO_FATAL_FAILURE(click(button()));

    ASSERT_EQ(dialog->stepView()->objectName(), QStringLiteral("ready"));
    // The guide is walked from page 0 to page 1: the first page offers only the right arrow and
    // the second only the left.
    EXPECT_FALSE(visible("leftArrow"));
    ASSERT_TRUE(visible("rightArrow"));
    ASSERT_NO_FATAL_FAILURE(click(visible("rightArrow")));
    EXPECT_EQ(c->guidePage, 1);
    // The controller's page number changes with the click, but the carousel may reach that page
    // later, so this check waits.
    EXPECT_TRUE(testutil::waitUntil([&] { return dialog->carousel() && dialog->carousel()->page() == 1; }));
    EXPECT_TRUE(visible("leftArrow"));
    EXPECT_FALSE(visible("rightArrow"));
    auto* guideTip = qobject_cast<QLabel*>(visible("guideTip"));
    ASSERT_TRUE(guideTip);
    // The label's text starts with a space, which the comparison must include.
    EXPECT_EQ(guideTip->text(),
              QStringLiteral(" ") + StringExt::localString("STEP_3_RELEASE_THE_BUTTON_AFTER_THE_SYSTEM_PROMPTS_THE_UPDATE_IS_FINISHED"));
    EXPECT_EQ(button()->title(), StringExt::localString("UPDATE"));
    ASSERT_NO_FATAL_FAILURE(click(button()));
    EXPECT_EQ(tip(), StringExt::localString("DO_NOT_RELEASE_THE_POWER_BUTTON_DURING_THE_UPDATE_TO_AVOID_MACHINE_CRASHES"));
    EXPECT_FALSE(button()->isActive());
    EXPECT_TRUE(button()->isBusy());
    // A failed run leaves the dialog on the same step with an error tip, and the same button
    // starts the update again. The Completed event after that second click opens the success step.
    event("Event.Task.RunError", "", {{"task_id", "firmware_tasks"}});
    EXPECT_EQ(tip(), StringExt::localString("FIRMWARE_UPDATE_FAILED"));
    ASSERT_NO_FATAL_FAILURE(click(button()));
    event("Event.Task.Completed", "", {{"task_id", "firmware_tasks"}});
    ASSERT_EQ(dialog->stepView()->objectName(), QStringLiteral("updateSuccess"));
    auto* picture = dialog->stepView()->findChild<QLabel*>(QStringLiteral("picture"));
    ASSERT_TRUE(picture);
    // A pixmap does not tell where it came from, so the path is read from the label's "source"
    // property, and a separate check shows that the image really loaded.
    EXPECT_EQ(picture->property("source").toString(), QStringLiteral(":/assets/images/device/firmware_update_suc.jpg"));
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_EQ(button()->title(), StringExt::localString("CLOSE"));
}

TEST_F(FirmwareViewTest, TheDownloadTipsFollowTheFlags) {
    dialog = new FirmwareUpdateWidget();
    dialog->resize(1000, 700);
    dialog->show();
    FirmwareUpdateController* c = dialog->controller();
    hookFirmware(*c);
    c->updateDeviceType();
    // Both flags are set at once to show which tip wins: the failed download hides the current
    // version notice, and clearing that flag alone brings the notice out.
    c->downloadFailed = true;
    c->isCurrentVersion = true;
    // The flags were written directly on the controller, so the test asks for the refresh itself.
    c->update({FirmwareUpdateController::kRefreshId});
    testutil::drainEvents();
    EXPECT_EQ(tip(), StringExt::localString("FAIL_TO_DOWNLOAD"));
    EXPECT_EQ(visible("tipsStrip")->property("kind").toInt(), int(MaintenanceKit::TipKind::error));
    c->downloadFailed = false;
    c->update({FirmwareUpdateController::kRefreshId});
    testutil::drainEvents();
    EXPECT_EQ(tip(), StringExt::localString("THE_FIRMWARE_VERSION_CURRENTLY_IN_USE"));
    EXPECT_EQ(visible("tipsStrip")->property("kind").toInt(), int(MaintenanceKit::TipKind::info));
}

}  // namespace
