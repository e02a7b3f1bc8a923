#pragma once
// The real calibration dialog on screen, its video players faked, driven with QTest clicks.
#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "maintenance_fixture.h"
#include "pages/device/calibration/calibration_view.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_status_panels.h"
#include "pages/device/connect/machine_choose_view.h"
#include "pages/device/cut_task/cut_task_list_controller.h"
#include "support/fake_video_player.h"

class CalibrationViewFixture : public MaintenanceFixture {
protected:
    void openDialog(QString clip = QStringLiteral("/nonexistent/calibration.mp4")) {
        dialog = new CalibrationView(players.factory(), clip);
        dialog->resize(1000, 700);
        dialog->show();
        hook(*dialog->controller());
        testutil::drainEvents();
    }
    void TearDown() override {
        delete dialog.data();
        testutil::drainEvents();
        MaintenanceFixture::TearDown();
    }
    CalibrationController& c() { return *dialog->controller(); }

    // The step view on screen, once it is there.
    QWidget* stepView(CalibrationStep step) {
        QWidget* v = nullptr;
        EXPECT_TRUE(testutil::waitUntil([&] {
            v = dialog->stepView();
            return v && v->objectName() == calibrationStepName(step) && v->isVisible();
        })) << calibrationStepName(step).toStdString();
        return v;
    }
    static void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QPointer<QWidget> target(w);
        ASSERT_TRUE(testutil::waitUntil([&] { return !target || target->isVisible(); }));
        ASSERT_FALSE(target.isNull());
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        testutil::drainEvents();
    }
    // The visible child named `name` (a rebuilt part leaves its old widgets until they are deleted).
    static QWidget* visibleChild(QWidget* parent, const char* name) {
        if (!parent) return nullptr;
        for (QWidget* w : parent->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The step button of the view showing `step`, by its text. A part rebuilt when an answer
    // arrives shows its new button only once its layout has had a turn: wait for it.
    StepBtnView* button(CalibrationStep step, const char* key) {
        if (!stepView(step)) return nullptr;
        const QString title = StringExt::localString(QString::fromLatin1(key));
        StepBtnView* found = nullptr;
        EXPECT_TRUE(testutil::waitUntil([&] {
            found = nullptr;
            QWidget* v = dialog->stepView();
            if (!v || v->objectName() != calibrationStepName(step)) return false;
            for (auto* b : v->findChildren<StepBtnView*>())
                if (b->isVisible() && b->title() == title) found = b;
            return found != nullptr;
        })) << key;
        return found;
    }
    QAbstractButton* back(CalibrationStep step) {
        QWidget* v = stepView(step);
        auto* head = v ? v->findChild<StepHeadView*>() : nullptr;
        return head ? head->backButton() : nullptr;
    }

    FakePlayers players;
    QPointer<CalibrationView> dialog;
};
