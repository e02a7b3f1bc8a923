#pragma once
// The connection screens against the stand-in driver service: one machine with USB and Bluetooth
// ("SimCutter One", controller "S") and one over USB only ("SimCutter Mini", "G"), the texts sent
// to the service still captured. `walkDialog` goes through the connect dialog as a user would,
// with mouse clicks on its widgets.
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "connect_fixture.h"
#include "support/simulated_driver.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_connect_controller.h"
#include "pages/device/connect/device_connect_widget.h"
#include "pages/device/connect/machine_choose_view.h"
#include "widgets/network_image/network_image_view.h"

class SimulatedConnectFixture : public ConnectFixture {
protected:
    void SetUp() override {
        ConnectFixture::SetUp();
        testdriver::start(_driverDir.path());
        capture(true);
        const std::string s = R"({"op":"load_scenario","scenario":{"tick_ms":0,"machines":[)"
                              R"({"sn":"PW2024000001","product_name":"SimCutter One","mainctrl":"S","ble_name":"SimCutter-0001","usb":true,"ble":true},)"
                              R"({"sn":"PW2024000002","product_name":"SimCutter Mini","mainctrl":"G","usb":true,"ble":false}]}})";
        ASSERT_EQ(Cutterlink::simControl(QString::fromStdString(s)), 0);
    }
    void TearDown() override {
        EXPECT_TRUE(Cutterlink::shutdown());
        ConnectFixture::TearDown();
    }

    static void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        // A freshly built widget shows once its layout has had its turn.
        QPointer<QWidget> target(w);
        ASSERT_TRUE(testutil::waitUntil([&] { return !target || target->isVisible(); }));
        ASSERT_FALSE(target.isNull());
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // Type, medium, tutorial, SEARCH, CONNECT1 on the row labelled `label`, CONTINUE. Pictures of
    // each step go to `shotOf` under the names prefix + step.
    void walkDialog(DeviceConnectWidget* dialog, int mediumTile, ConnectMode mode, const QString& label,
                    QWidget* shotOf, const QString& prefix) {
        DeviceConnectController* c = dialog->controller();
        // The dialog may rebuild while it settles: take the picker on screen.
        MachineChooseView* picker = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] {
            picker = qobject_cast<MachineChooseView*>(dialog->stepContent());
            return picker && picker->isVisible() && picker->tiles().size() == 3;
        }));
        shot(shotOf, prefix + "1-type");
        ASSERT_NO_FATAL_FAILURE(click(picker->nextButton()));
        ASSERT_TRUE(testutil::waitUntil([&] { return c->connectType == ConnectType::selectConnectType; }));
        ASSERT_NO_FATAL_FAILURE(click(dialog->mediumTiles()[mediumTile]));
        ASSERT_TRUE(testutil::waitUntil([&] { return c->connectMode == mode; }));
        shot(shotOf, prefix + "2-medium");
        ASSERT_NO_FATAL_FAILURE(click(dialog->bottomButton()));
        ASSERT_TRUE(testutil::waitUntil([&] { return c->connectType == ConnectType::ready; }));
        ASSERT_TRUE(testutil::waitUntil([&] { return !c->tutorialList.isEmpty(); }));
        c->update({DeviceConnectController::kRefreshId});
        ASSERT_TRUE(testutil::waitUntil([&] {
            const auto pictures = dialog->findChildren<NetworkImageView*>(QStringLiteral("picture"));
            return !pictures.isEmpty() && std::none_of(pictures.begin(), pictures.end(),
                                                       [](NetworkImageView* p) { return p->isLoading(); });
        }));
        shot(shotOf, prefix + "3-tutorial");
        ASSERT_NO_FATAL_FAILURE(click(dialog->bottomButton()));
        ASSERT_TRUE(testutil::waitUntil([&] { return c->connectType == ConnectType::scanSuccess; }));
        shot(shotOf, prefix + "4-found");
        QWidget* row = nullptr;
        for (QWidget* r : dialog->stepContent()->findChildren<QWidget*>(QStringLiteral("deviceItem")))
            if (r->findChild<QLabel*>(QStringLiteral("label"))->text() == label) row = r;
        ASSERT_NE(row, nullptr);
        auto* bottom = static_cast<StepBtnView*>(dialog->bottomButton());
        EXPECT_EQ(bottom->isInert(), DeviceManager::instance().devices.isEmpty());
        ASSERT_NO_FATAL_FAILURE(click(row->findChild<QPushButton*>(QStringLiteral("connect"))));
        ASSERT_TRUE(testutil::waitUntil([&] {
            return !static_cast<StepBtnView*>(dialog->bottomButton())->isInert();
        }));
        shot(shotOf, prefix + "5-connected");
        ASSERT_NO_FATAL_FAILURE(click(dialog->bottomButton()));
        ASSERT_TRUE(testutil::waitUntil([&] { return c->connectType == ConnectType::alreadyConnectDevice; }));
        shot(shotOf, prefix + "6-list");
    }

private:
    QTemporaryDir _driverDir;
};
