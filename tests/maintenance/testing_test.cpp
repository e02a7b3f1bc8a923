// The new-device test: the machine under test, the instruction pages, the test cut and the device
// texts that move it.
#include <QTemporaryFile>
#include <QTest>

#include "foundation/utils/language_utils.h"
#include "localization/locale_manager.h"
#include "maintenance_fixture.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/machine_choose_view.h"
#include "pages/device/connect/tutorial_carousel.h"
#include "pages/device/testing/device_testing_controller.h"
#include "pages/device/testing/device_testing_view.h"

namespace {

using DtStep = DeviceTestingController::DeviceTestingStep;

// The test drawing's path moved to the origin and scaled to the logo's width, in its document.
const std::string kTestingGoldenDocument =
    R"x(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 864.00 864.00">)x"
    R"x(<g transform="matrix(1,0,0,1,0.00,863.9999999999882) rotate(0)"><path  fill="none"  stroke="#000000" )x"
    R"x(stroke-opacity="1.0" stroke-width="1.0" d="M0 0L388.8 0L388.8 194.4Z"/></g></svg>)x" "\n      ";

// The tests use the fixture in two ways: some drive a controller alone, made by makeTesting or
// atInformation, while two show a DeviceTestingView and use its controller. Device texts are fed
// in through the base fixture, and what the controller sends is read back from `sent`.
class TestingTest : public MaintenanceFixture {
protected:
    void TearDown() override {
        delete testing.data();
        delete view.data();
        testutil::drainEvents();
        MaintenanceFixture::TearDown();
    }
    DeviceTestingController& makeTesting() {
        testing = new DeviceTestingController();
        testing->onInit();
        // Counts the closings instead of closing a window, so a refused close shows as 0.
        testing->closer = [this] { ++closed; };
        return *testing;
    }
    // A controller at the instruction pages with the newest machine chosen.
    DeviceTestingController& atInformation() {
        DeviceTestingController& c = makeTesting();
        // The machine has to be confirmed before the jump to the pages, since the cut goes to the
        // machine selected here.
        c.machineConnectSure();
        c.setStep(DtStep::information);
        return c;
    }
    QString drawing(const char* svg) {
        // The file belongs to `context` and not to this function: a local QTemporaryFile would
        // delete the drawing on return, before the controller reads it.
        auto* f = new QTemporaryFile(dir.filePath(QStringLiteral("drawing-XXXXXX.svg")), &context);
        EXPECT_TRUE(f->open());
        f->write(svg);
        f->close();
        return f->fileName();
    }
    size_t count(const char* subject) const {
        return size_t(std::count_if(sent.begin(), sent.end(), [&](const Json& j) { return j["subject"] == subject; }));
    }

    QPointer<DeviceTestingController> testing;
    QPointer<DeviceTestingView> view;
};

TEST_F(TestingTest, AHundredWideLogoIsScaledToFivePointFourInches) {
    // 5.4 inches at 72 units per inch are 388.8; for a width of 100 that gives a factor of about
    // 3.888.
    EXPECT_DOUBLE_EQ(DeviceTestingController::logoScale(100), 3.887999999999947);
    EXPECT_EQ(DeviceTestingController::logoScale(100), 388.7999999999947 / 100);
}

TEST_F(TestingTest, TheTestCutKeepsTheTemplatesMidAndPage) {
    addMachine("usb-A", "SNA");
    DeviceTestingController& c = atInformation();
    // The path's box starts at 10,20 and is 100 wide and 50 high. Moved to the origin and scaled
    // by 3.888 it becomes 388.8 by 194.4, the corners in the expected document; the 200 by 200
    // viewBox has no part in it.
    c.logoPath = drawing(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200">)"
                         R"(<path d="M10 20 L110 20 L110 70 Z" fill="none" stroke="#000"/></svg>)");
    c.cutting();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(c.step, DtStep::cutting);
    EXPECT_TRUE(c.isCutting);
    const Json& task = sent[0];
    const std::string svg = task["content"]["svg"];
    const std::string head = R"x(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )x"
                             R"x(viewBox="0 0 864.00 864.00"><g transform="matrix(1,0,0,1,0.00,863.9999999999882) rotate(0)">)x";
    // Head and tail are compared on their own first, so that a failure tells whether the page
    // around the path or the path itself is wrong. The tail is 17 characters long: 10 of closing
    // tags, a line break and 6 spaces.
    EXPECT_EQ(svg.substr(0, head.size()), head);
    EXPECT_EQ(svg.substr(svg.size() - 17), "</g></svg>\n      ");
    EXPECT_EQ(svg, kTestingGoldenDocument);
    Json expected = Json::parse(R"({"mid":"986f6981-3e74-4316-8daa-6d71e2d4d819","subject":"Ctrl.Task.RunSvg","content":{)"
                                R"("device_id":"usb-A","jobname":"task_0.33603693853915395","svg":"","pressure":"440",)"
                                R"("speed":"9","channel":"2","jobid":"777854715664089982","job_model":"0",)"
                                R"("dimensions":[863.9999999999882,863.9999999999882],"origin_offset":[8,8,0,1,1],)"
                                R"("repeat":"1","tolerance":"0.1","close_comps":"2","tip_comps":"0.8","mode":"0",)"
                                R"("flip_x":false,"flip_y":false}})");
    expected["content"]["svg"] = svg;
    // Compared as text and not as Json, so the order of the keys and the way numbers are written
    // count too.
    EXPECT_EQ(sentText[0], expected.dump());
}

TEST_F(TestingTest, ADrawingThatCannotBeCutEndsTheCutWithAToast) {
    addMachine("usb-A", "SNA");
    // No path at all, a vertical line and something that isn't SVG. The line has a width of 0, so
    // no factor can scale it to the logo's width.
    const char* drawings[] = {
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"></svg>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><path d="M5 1 L5 9" stroke="#000"/></svg>)",
        "not an svg",
    };
    for (const char* svg : drawings) {
        SCOPED_TRACE(svg);
        // Each drawing gets a fresh controller, and the old one is deleted before atInformation
        // replaces the pointer to it.
        delete testing.data();
        DeviceTestingController& c = atInformation();
        c.logoPath = drawing(svg);
        c.cutting();
        EXPECT_EQ(count("Ctrl.Task.RunSvg"), 0u);
        EXPECT_FALSE(c.isCutting);
        EXPECT_EQ(c.step, DtStep::information);
        EXPECT_EQ(EasyLoading::currentText(), StringExt::localString("TASK_EXECUTION_ERROR"));
        // Closing is refused during a cut, so a close that goes through shows that the failed cut
        // was fully ended.
        c.closeDialog();
        EXPECT_EQ(closed, 1) << "the dialog can close";
        closed = 0;
    }
}

TEST_F(TestingTest, TheCutNeedsTheChosenMachineAndItsMat) {
    addMachine("usb-A", "SNA", "S", false);
    DeviceTestingController& c = atInformation();
    c.cutting();
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString("PLEASE_PROVIDE_ADVANCED_MATERIALS"));
    EXPECT_EQ(c.step, DtStep::information);
    // The selection still names usb-A after the list is emptied, so the lookup fails and the
    // controller goes back to the connect step instead of showing the mat message.
    DeviceManager::instance().devices.clear();
    addMachine("usb-B", "SNB");  // another machine with a mat says nothing about the chosen one
    c.cutting();
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString("DEVICE_DISCONNECTED_PLEASE_TRY_AGAIN"));
    EXPECT_EQ(c.step, DtStep::machineConnect);
    EXPECT_TRUE(sent.empty());
}

TEST_F(TestingTest, OnlyTheMachineUnderTestMovesTheCut) {
    addMachine("usb-A", "SNA");
    addMachine("usb-B", "SNB");
    DeviceTestingController& c = atInformation();
    // The machine added last is the one chosen, which makes usb-A the stranger here.
    ASSERT_EQ(c.machineSelected.id, QStringLiteral("usb-B"));
    c.cutting();
    ASSERT_TRUE(c.isCutting);
    sent.clear();

    // Taken for the machine under test, this would give a progress of 0.75, and each of the three
    // texts after it would end the cut.
    event("Event.Task.Progress", "usb-A", {{"progress", 3}, {"total", 4}});
    event("Event.Task.Completed", "usb-A");
    event("Event.Task.RunError", "usb-A");
    disconnection("usb-A");
    EXPECT_TRUE(c.isCutting) << "another machine's texts";
    EXPECT_EQ(c.progress, 0);
    EXPECT_EQ(c.step, DtStep::cutting);
    EXPECT_EQ(c.errorType, DeviceTestingController::ErrorType::normal);
    // (The cut queue stops the machine that went; the test cut sends nothing for it.)
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const Json& j) { return j["subject"] == "Disp.Dev.Discover"; }), 0);
    sent.clear();

    event("Event.Task.Progress", "usb-B", {{"progress", 1}, {"total", 4}});
    EXPECT_DOUBLE_EQ(c.progress, 0.25);
    event("Event.Task.Completed", "usb-B");
    EXPECT_FALSE(c.isCutting);
    // Completion sets the progress to 1 by itself; the last report was 1 of 4.
    EXPECT_EQ(c.progress, 1);
    EXPECT_EQ(c.step, DtStep::cutting) << "NEXT leads on";
    EXPECT_TRUE(sent.empty()) << "nothing follows a completed test cut";
}

TEST_F(TestingTest, ARunErrorGoesBackToThePages) {
    addMachine("usb-A", "SNA");
    DeviceTestingController& c = atInformation();
    c.cutting();
    event("Event.Task.RunError", "usb-A");
    // An error resets the progress to 0 and leaves the cutting step, unlike a completed cut, which
    // stays there with a progress of 1.
    EXPECT_FALSE(c.isCutting);
    EXPECT_EQ(c.progress, 0);
    EXPECT_EQ(c.step, DtStep::information);
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString("TASK_EXECUTION_ERROR"));
}

TEST_F(TestingTest, TheOwnDisconnectionDuringTheCutSearchesThenStops) {
    addMachine("usb-A", "SNA");
    DeviceTestingController& c = atInformation();
    c.cutting();
    sent.clear();
    c.closeDialog();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString("THE_TASK_IS_IN_PROGRESS_DO_NOT_CLOSE_THIS_WINDOW"));
    disconnection("usb-A");
    // The test's own two messages, in this order (the cut queue stops the machine on its own too).
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0]["subject"], "Disp.Dev.Discover");
    EXPECT_EQ(sent[1], Json::parse(R"({"mid":"usb-A","subject":"Ctrl.Task.Stop","content":{"device_id":"usb-A","task_id":""}})"));
    EXPECT_EQ(c.errorType, DeviceTestingController::ErrorType::cutting);
    EXPECT_EQ(c.step, DtStep::cutting);
    // The cut is over, but the step stays on cutting with the error set until reconnect clears it
    // and leads to the connect step.
    EXPECT_FALSE(c.isCutting);
    c.reconnect();
    EXPECT_EQ(c.step, DtStep::machineConnect);
    EXPECT_EQ(c.errorType, DeviceTestingController::ErrorType::normal);
}

TEST_F(TestingTest, ThePagesStartAtTheFirstEachTimeAndStayInTheOpeningLanguage) {
    addMachine("usb-A", "SNA");
    DeviceTestingController& c = atInformation();
    c.swipeRight();
    c.swipeRight();
    EXPECT_EQ(c.pageIndex(), 2);
    c.setStep(DtStep::machineSure);
    // Entering the pages again must reset the index, or CUT could be offered while the carousel
    // shows the first page.
    c.setStep(DtStep::information);
    EXPECT_EQ(c.pageIndex(), 0) << "carousel and CUT agree on page 1";

    const QString english = c.informationList[0].text;
    EXPECT_EQ(english, QStringLiteral("1. Install the 45° blade into the blade housing and clamp it"));
    LocaleManager::instance().updateLocale(LanguageUtils::getLanguage(QStringLiteral("de")), {}, false);
    const QString german = StringExt::localString(QStringLiteral("ONE_INSTALL_THE_45°_BLADE_INTO_THE_BLADE_HOUSE_AND_CLAMP_IT"));
    LocaleManager::instance().updateLocale(LanguageUtils::getLanguage(QStringLiteral("en")), {}, false);
    EXPECT_NE(german, english);
    EXPECT_EQ(c.informationList[0].text, english);
}

TEST_F(TestingTest, CutIsOfferedOnlyOnTheLastPage) {
    addMachine("usb-A", "SNA");
    view = new DeviceTestingView();
    view->resize(1000, 700);
    view->show();
    testutil::drainEvents();
    DeviceTestingController* c = view->controller();
    c->machineConnectSure();
    c->setStep(DtStep::information);
    testutil::drainEvents();
    // Several widgets can share a name, so hidden ones are passed over; null means that none is
    // shown.
    auto visible = [&](const char* name) -> QWidget* {
        for (auto* w : view->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    };
    auto cut = [&]() -> StepBtnView* {
        for (auto* b : view->findChildren<StepBtnView*>())
            if (b->isVisible() && b->title() == StringExt::localString("CUT")) return b;
        return nullptr;
    };
    // Of the four pages, 0 has no left arrow and 3 has no right one, and CUT is live on 3 alone.
    // The loop therefore clicks three times, from page 0 to 3.
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(cut());
        EXPECT_EQ(cut()->isInert(), page != 3);
        EXPECT_EQ(visible("leftArrow") != nullptr, page > 0);
        EXPECT_EQ(visible("rightArrow") != nullptr, page < 3);
        if (page < 3) {
            QWidget* right = visible("rightArrow");
            QTest::mouseClick(right, Qt::LeftButton, {}, right->rect().center());
            testutil::drainEvents();
            EXPECT_EQ(c->pageIndex(), page + 1);
            // The index changes at once but the carousel may still be sliding, so its page is
            // waited for.
            EXPECT_TRUE(testutil::waitUntil([&] { return view->carousel() && view->carousel()->page() == page + 1; }));
        }
    }
}

TEST_F(TestingTest, TheDialogWalksFromThePickerToTheResult) {
    addMachine("usb-A", "SNA");
    view = new DeviceTestingView();
    view->resize(1000, 700);
    view->show();
    testutil::drainEvents();
    DeviceTestingController* c = view->controller();
    EXPECT_EQ(view->stepView()->objectName(), QStringLiteral("machineChoose"));
    auto* picker = qobject_cast<MachineChooseView*>(view->stepView());
    ASSERT_TRUE(picker);
    QTest::mouseClick(picker->nextButton(), Qt::LeftButton, {}, picker->nextButton()->rect().center());
    testutil::drainEvents();
    EXPECT_EQ(c->step, DtStep::machineConnect);
    c->machineConnectSure();
    c->setStep(DtStep::information);
    // Jumps to the last page, the one where CUT is live, instead of swiping there.
    c->pageIndex.set(3);
    c->cutting();
    testutil::drainEvents();
    EXPECT_EQ(view->stepView()->objectName(), QStringLiteral("cutting"));
    event("Event.Task.Completed", "usb-A");
    testutil::drainEvents();
    StepBtnView* next = nullptr;
    for (auto* b : view->stepView()->findChildren<StepBtnView*>())
        if (b->isVisible()) next = b;
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->isInert());
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    testutil::drainEvents();
    EXPECT_EQ(view->stepView()->objectName(), QStringLiteral("returnMaterial"));
}

}  // namespace
