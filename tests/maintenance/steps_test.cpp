// The dialog's steps as a user walks them, the input steps, the video and the printed chart.
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "foundation/utils/language_utils.h"
#include "localization/locale_manager.h"
#include "pages/device/calibration/calibration_print.h"
#include "pages/device/calibration/calibration_set_controllers.h"
#include "pages/device/calibration/my_video.h"
#include "view_fixture.h"
#include "widgets/slider/custom_slider.h"
#include "widgets/num_set_button/num_set_button.h"
#include "support/build_paths.h"
#include "support/test_util.h"

namespace {

// The fixture adds nothing to its base; it gives these tests a suite name of their own. They move
// the dialog by clicking its buttons, jump with setStep where the walk itself isn't the point, and
// feed device texts in through event().
class CalibrationSteps : public CalibrationViewFixture {};

TEST_F(CalibrationSteps, TheStepTableForwardAndBack) {
    addMachine("usb-1", "SN0001");
    openDialog();
    EXPECT_EQ(dialog->box()->size(), QSize(900, 580));
    c().setStep(CalibrationStep::calibrationChoose);
    click(visibleChild(dialog->stepView(), "pressureCard"));
    EXPECT_EQ(c().calibrationType, CalibrationType::pressure);
    // Print is clicked last, so the walk below takes the print branch: machineSurePrint, then
    // calibrationPrintFirst and calibrationPrintSecond.
    click(visibleChild(dialog->stepView(), "printCard"));
    EXPECT_EQ(c().calibrationType, CalibrationType::print);
    click(back(CalibrationStep::calibrationChoose));
    stepView(CalibrationStep::machineChoose);
    c().setStep(CalibrationStep::calibrationChoose);
    click(button(CalibrationStep::calibrationChoose, "NEXT"));
    QWidget* connect = stepView(CalibrationStep::machineConnect);
    ASSERT_NE(connect, nullptr);
    auto* next = visibleChild(connect, "mainButton");
    ASSERT_NE(next, nullptr);
    click(next);
    stepView(CalibrationStep::machineSurePrint);
    EXPECT_EQ(c().machineSelected.id, QStringLiteral("usb-1"));
    click(button(CalibrationStep::machineSurePrint, "NEXT"));
    stepView(CalibrationStep::calibrationPrintFirst);
    click(button(CalibrationStep::calibrationPrintFirst, "PRINT"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], asset(":/assets/svg/deviceCalibrationPreview.svg"));
    EXPECT_EQ(c().step, CalibrationStep::calibrationPrintFirst);
    click(visibleChild(stepView(CalibrationStep::calibrationPrintFirst), "nextButton"));
    stepView(CalibrationStep::calibrationPrintSecond);
    click(back(CalibrationStep::calibrationPrintSecond));
    stepView(CalibrationStep::calibrationPrintFirst);
    click(back(CalibrationStep::calibrationPrintFirst));
    stepView(CalibrationStep::machineSurePrint);
    click(back(CalibrationStep::machineSurePrint));
    stepView(CalibrationStep::machineConnect);
}

TEST_F(CalibrationSteps, CuttingLocksBackAndCloseAndNextWaitsForTheEnd) {
    addMachine("usb-1", "SN0001");
    openDialog();
    choose(c(), CalibrationType::print);
    c().setStep(CalibrationStep::calibrationPrintSecond);
    click(button(CalibrationStep::calibrationPrintSecond, "CUT"));
    stepView(CalibrationStep::calibrationCutting);
    EXPECT_TRUE(button(CalibrationStep::calibrationCutting, "NEXT")->isInert());
    // Back in step 6 does nothing while cutting.
    c().setStep(CalibrationStep::calibrationPrintSecond);
    click(back(CalibrationStep::calibrationPrintSecond));
    EXPECT_EQ(c().step, CalibrationStep::calibrationPrintSecond);
    c().setStep(CalibrationStep::calibrationCutting);
    click(dialog->closeButton());
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(dialog->isVisible());
    // CUT first has the machine seek the printed marks, so a successful SeekMark answer is fed in
    // before any task progress.
    event("Event.Dev.ActionResult", "usb-1", {{"active", "SeekMark"}, {"status", true}, {"x", 1}, {"y", 1}, {"a", 0}, {"xr", 1}, {"yr", 1}});
    event("Event.Task.Progress", "usb-1", {{"progress", 1}, {"total", 4}});
    auto* bar = stepView(CalibrationStep::calibrationCutting)->findChild<DeviceCuttingView*>("progress");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("25%"));
    event("Event.Task.Completed", "usb-1");
    StepBtnView* next = button(CalibrationStep::calibrationCutting, "NEXT");
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->isInert());
    click(next);
    stepView(CalibrationStep::calibrationPrintSet);
}

TEST_F(CalibrationSteps, CutWithoutAMatStaysWithAToast) {
    // The last argument leaves the machine without a mat, which CUT checks before it changes the
    // step.
    addMachine("usb-1", "SN0001", "S", false);
    openDialog();
    choose(c(), CalibrationType::pressure);
    c().setStep(CalibrationStep::calibrationPressureFirst);
    click(button(CalibrationStep::calibrationPressureFirst, "CUT"));
    EXPECT_EQ(c().step, CalibrationStep::calibrationPressureFirst);
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString("PLEASE_PROVIDE_ADVANCED_MATERIALS"));
}

TEST_F(CalibrationSteps, TheTipsBarShowsTheErrorsAndItsLinks) {
    addMachine("usb-1", "SN0001");
    openDialog();
    EXPECT_EQ(dialog->tipsBar()->height(), 20);
    choose(c(), CalibrationType::print);
    c().setStep(CalibrationStep::calibrationPrintSecond);
    click(button(CalibrationStep::calibrationPrintSecond, "CUT"));
    // Fires the timeout by hand: no SeekMark answer was fed in, so the search for the marks fails
    // without a real wait.
    fireTimers(CalibrationController::kDefaultMarkTimeoutMs);
    ASSERT_TRUE(testutil::waitUntil([&] { return dialog->tipsBar()->height() == 25; }));
    EXPECT_TRUE(dialog->tipsBar()->findChild<QLabel*>("tipsText")->text().startsWith(
        StringExt::localString("FAIL_TO_READ_REGISTRATION_MARKS")));
    QStringList opened;
    // Replaces the launcher so that the click is recorded and no browser opens.
    c().urlLauncher = [&](const QString& url) { opened << url; return true; };
    click(visibleChild(dialog->tipsBar(), "tipsLink"));
    EXPECT_EQ(opened, QStringList{QString::fromLatin1(CutTaskListController::kDefaultSeekMarkHelp)});
    // RECUT clears the error and starts over with the search for the marks, as the last message
    // sent shows.
    click(button(CalibrationStep::calibrationCutting, "RECUT"));
    EXPECT_EQ(c().errorType, ErrorType::normal);
    EXPECT_EQ(subjects().back(), "Ctrl.Action.SeekMark");

    // The recut is still running, so losing the machine counts as a cutting error. The same link
    // then leads to the connect step instead of the help page, and following it clears the error.
    disconnection("usb-1");
    ASSERT_EQ(c().errorType, ErrorType::cutting);
    EXPECT_TRUE(button(CalibrationStep::calibrationCutting, "NEXT")->isInert());
    click(visibleChild(dialog->tipsBar(), "tipsLink"));
    stepView(CalibrationStep::machineConnect);
    EXPECT_EQ(c().errorType, ErrorType::normal);
    EXPECT_EQ(dialog->tipsBar()->height(), 20);
}

TEST_F(CalibrationSteps, TheMaterialStepWaitsForItsList) {
    addMachine("usb-1", "SN0001");
    openDialog();
    c().calibrationType = CalibrationType::pressure;
    // For the pressure type, confirming the machine also starts loading the materials, and NEXT
    // stays inert until they are there.
    c().machineConnectSure();
    StepBtnView* next = button(CalibrationStep::machineSurePressure, "NEXT");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isInert());
    ASSERT_TRUE(testutil::waitUntil([&] { return !c().materialLoading; }));
    // The rebuilt button shows once the layout has had its turn.
    ASSERT_TRUE(testutil::waitUntil([&] {
        // Fetched anew in each poll, because the rebuild replaces the button; null in between just
        // means another poll.
        next = button(CalibrationStep::machineSurePressure, "NEXT");
        return next && !next->isInert();
    }));
    click(next);
    stepView(CalibrationStep::calibrationPressureFirst);
    click(back(CalibrationStep::calibrationPressureFirst));
    stepView(CalibrationStep::machineSurePressure);
}

TEST_F(CalibrationSteps, TheOffsetStepsInstructionNamesItsButtonInEveryLanguage) {
    // Puts English back when the test ends, also when an ASSERT returns early in the middle of the
    // loop.
    testutil::EnglishAfterwards restore;
    for (const auto& [code, locale] : LanguageUtils::languageCodeToLocaleMap()) {
        SCOPED_TRACE(locale.tag().toStdString());
        LocaleManager::instance().updateLocale(locale, {}, false);
        // The dialog is rebuilt for each language, so that its texts come from the locale just
        // set.
        delete dialog.data();
        openDialog();
        c().setStep(CalibrationStep::calibrationPrintSet);
        QWidget* v = stepView(CalibrationStep::calibrationPrintSet);
        ASSERT_NE(v, nullptr);
        StepBtnView* button = v->findChild<StepBtnView*>();
        ASSERT_NE(button, nullptr);
        const QString instruction = StringExt::localString(QStringLiteral("THREE_CALIBRATE"));
        QLabel* line = nullptr;
        for (QLabel* l : v->findChildren<QLabel*>())
            if (l->text() == instruction) line = l;
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->text().contains(button->title()))
            << line->text().toStdString() << " does not name " << button->title().toStdString();
    }
}

TEST_F(CalibrationSteps, SliderAndFieldAgreeAndClamp) {
    openDialog();
    c().setStep(CalibrationStep::calibrationPrintSet);
    QWidget* v = stepView(CalibrationStep::calibrationPrintSet);
    auto* set = ControllerRegistry::instance().find<CalibrationPrintSetController>();
    ASSERT_NE(set, nullptr);
    // 20 divisions span -10 to 10 in steps of 1, and this is the range the values below are
    // clamped to.
    EXPECT_EQ(set->divisions, 20);
    const auto sliders = v->findChildren<CustomSlider*>("slider");
    const auto fields = v->findChildren<NumSetButton*>("field");
    ASSERT_EQ(sliders.size(), 4);
    ASSERT_EQ(fields.size(), 4);
    // Slider, item and field must follow each other whichever one is changed: 3 on the slider
    // gives the item 3 and the field 3.0.
    sliders[2]->setValue(3);
    EXPECT_EQ(set->items[2].value, 3);
    EXPECT_EQ(fields[2]->field()->text(), QStringLiteral("3.0"));
    fields[0]->increment();
    EXPECT_EQ(sliders[0]->value(), 1);
    EXPECT_EQ(fields[0]->field()->text(), QStringLiteral("1.0"));
    // The value comes before the index: 25 for item 1 is cut to 10. The typed -40 for item 3 ends
    // at -10 in the same way.
    set->onChanged(25, 1);
    EXPECT_EQ(sliders[1]->value(), 10);
    EXPECT_EQ(fields[1]->field()->text(), QStringLiteral("10.0"));
    set->items[3].textController->setText(QStringLiteral("-40"));  // typed, then the field is left
    set->onChanged(fields[3]->currentValue(), 3);
    EXPECT_EQ(set->items[3].value, -10);
    EXPECT_EQ(sliders[3]->value(), -10);
    // Cleared so that the command list below holds just what the click sends.
    sent.clear();
    c().machineSelected.id = QStringLiteral("usb-1");
    click(button(CalibrationStep::calibrationPrintSet, "CALIBRATION"));
    // The items now hold 1, 10, 3 and -10. The command has five numbers, so the items aren't
    // passed on one for one but turned into offsets first.
    EXPECT_EQ(gcommands(), std::vector<std::string>{"$CMV 0.6,0,0.2,0,0.0"});

    c().setStep(CalibrationStep::calibrationPressureSet);
    v = stepView(CalibrationStep::calibrationPressureSet);
    EXPECT_TRUE(testutil::waitUntil([] { return !ControllerRegistry::instance().find<CalibrationPrintSetController>(); }));
    auto* pressure = ControllerRegistry::instance().find<CalibrationPressureSetController>();
    ASSERT_NE(pressure, nullptr);
    EXPECT_EQ(pressure->divisions, 10);
    EXPECT_EQ(pressure->textController->text(), QStringLiteral("0.0"));
    auto* slider = v->findChild<CustomSlider*>("slider");
    auto* field = v->findChild<NumSetButton*>("field");
    slider->setValue(-4);
    EXPECT_EQ(field->field()->text(), QStringLiteral("-4.0"));
    field->decrement();
    // 10 divisions make the range -5 to 5, so from -4 the first decrement gives -5 and the second,
    // already at the limit, changes nothing.
    field->decrement();
    EXPECT_EQ(pressure->value, -5);
    EXPECT_EQ(slider->value(), -5);
    click(button(CalibrationStep::calibrationPressureSet, "CALIBRATION"));
    // The earlier $CMV is still in the list, so only the last command is compared.
    EXPECT_EQ(gcommands().back(), "$CZV -0.6");
}

TEST_F(CalibrationSteps, TheVideoLoopsOnStepSixAndGoesWithIt) {
    // The fake player needs no more than a file that exists, so a picture from the assets serves
    // as the clip.
    openDialog(build_paths::sourceDir() + QStringLiteral("/assets/images/device/calibration3.jpg"));
    c().setStep(CalibrationStep::calibrationPrintSecond);
    stepView(CalibrationStep::calibrationPrintSecond);
    ASSERT_EQ(players.records.size(), 1);
    EXPECT_TRUE(players.records[0]->loop);
    EXPECT_TRUE(players.records[0]->opened.endsWith("calibration3.jpg"));
    auto* video = dialog->stepView()->findChild<MyVideo*>();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->size(), QSize(618, 352));
    c().setStep(CalibrationStep::calibrationPrintFirst);
    // The player may be destroyed a little after the step changes, so this is waited for. Its
    // record outlives it and can still be read: disposed must be exactly 1, neither left out nor
    // done twice.
    ASSERT_TRUE(testutil::waitUntil([&] { return players.records[0]->destroyed; }));
    EXPECT_EQ(players.records[0]->disposed, 1);
    c().setStep(CalibrationStep::calibrationPrintSecond);
    stepView(CalibrationStep::calibrationPrintSecond);
    EXPECT_EQ(players.records.size(), 2);
}

TEST_F(CalibrationSteps, TheCompleteStepClosesTheDialog) {
    openDialog();
    c().setStep(CalibrationStep::calibrationComplete);
    click(button(CalibrationStep::calibrationComplete, "CLOSE"));
    EXPECT_EQ(closed, 1);
}

TEST(CalibrationChart, ThePdfIsOneA4PageWithoutMargins) {
    QFile f(":/assets/svg/deviceCalibrationPreview.svg");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = CalibrationChartPrint::chartPdf(f.readAll());
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // The character after /Page keeps the /Pages tree node out of the count.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), 1);
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const auto m = box.match(QString::fromLatin1(pdf));
    ASSERT_TRUE(m.hasMatch());
    // A4 is 210 by 297 mm; at 72 points per inch that is 595.3 by 841.9, rounded here to 595 and
    // 842.
    EXPECT_EQ(qRound(m.captured(1).toDouble()), 595);
    EXPECT_EQ(qRound(m.captured(2).toDouble()), 842);
    EXPECT_TRUE(CalibrationChartPrint::chartPdf("not a drawing").isEmpty());
}

TEST(CalibrationChart, TheChartIsCentredAndFittedOnThePage) {
    // A square drawing fills the width of a portrait page and sits in its middle.
    const QByteArray square = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10"/></svg>)";
    QImage page(595, 842, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        // The painter must have ended before the pixels are read, so it lives in a block of its
        // own.
        QPainter p(&page);
        ASSERT_TRUE(CalibrationChartPrint::paintChart(p, QRectF(0, 0, 595, 842), square));
    }
    int top = -1, bottom = -1;
    // Scans the middle column for the first and last dark row. The square is 595 high on a page of
    // 842, so the white above it is 247 / 2, which is 123 in whole numbers, and the last dark row
    // is 718 - 1 = 717.
    for (int y = 0; y < page.height(); ++y) {
        if (qGray(page.pixel(297, y)) < 128) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    EXPECT_NEAR(top, (842 - 595) / 2, 1);
    EXPECT_NEAR(bottom, (842 + 595) / 2 - 1, 1);
    EXPECT_LT(qGray(page.pixel(1, 421)), 128);
    EXPECT_LT(qGray(page.pixel(593, 421)), 128);
    // The chart itself is a whole A4 page: it fills the page.
    const QRectF r = CalibrationChartPrint::fittedRect(QSizeF(595.3, 841.9), QRectF(0, 0, 595, 842));
    EXPECT_NEAR(r.width(), 595, 0.5);
    EXPECT_NEAR(r.height(), 842, 1.0);
    EXPECT_NEAR(r.center().y(), 421, 0.01);
}

}  // namespace

namespace {

// A bare file name and a path to nothing are refused before anything is noted in the record; the
// content isn't looked at, so a picture passes as a clip.
TEST(CalibrationVideoFile, OnlyAnExistingClipGivenByItsFullPathOpens) {
    auto record = std::make_shared<FakePlayerRecord>();
    FakeVideoPlayer player(record);
    EXPECT_FALSE(player.openFile(QStringLiteral("calibration.mp4")));
    EXPECT_FALSE(player.openFile(QStringLiteral("/nonexistent/calibration.mp4")));
    EXPECT_TRUE(record->opened.isEmpty());
    const QString clip = build_paths::sourceDir() + QStringLiteral("/assets/images/device/calibration3.jpg");
    EXPECT_TRUE(player.openFile(clip));
    EXPECT_EQ(record->opened, clip);
}

}  // namespace
