// Every press of the application reaches the route once, whatever widget it lands on.
#include <memory>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "platform/pointer_route.h"

// Sends clicks and touches to small windows and reads what the application-wide route reports for
// them. The route is a single shared instance, so each test attaches its spy only after its window
// is set up and then counts from zero. A report carries the place, the receiving widget, the
// button and the kind of device.
TEST(PointerRoute, EachPressIsReportedOnceWithItsPlace) {
    QWidget window;
    auto* lay = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("text"), &window);  // ignores presses: they travel up
    auto* button = new QPushButton(QStringLiteral("ok"), &window);
    lay->addWidget(label);
    lay->addWidget(button);
    window.resize(200, 120);
    window.show();
    QSignalSpy spy(&PointerRoute::instance(), &PointerRoute::pressed);

    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(6, 6));
    ASSERT_EQ(spy.count(), 3);
    const auto first = spy.at(0).at(0).value<PointerPress>();
    EXPECT_EQ(first.globalPosition.toPoint(), label->mapToGlobal(QPoint(5, 5)));
    // The label ignores the press and Qt offers it to the window too, yet there is one report, and
    // it names the label that was hit first.
    EXPECT_EQ(first.receiver, label);
    EXPECT_EQ(spy.at(2).at(0).value<PointerPress>().button, Qt::RightButton);
}

TEST(PointerRoute, ATouchIsReportedOnceAsATouch) {
    QWidget window;
    window.resize(200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // QTest hands the device over; it is removed with the test.
    const std::unique_ptr<QPointingDevice> touchScreen(QTest::createTouchDevice());
    QPointingDevice* touch = touchScreen.get();
    QSignalSpy spy(&PointerRoute::instance(), &PointerRoute::pressed);
    QTest::touchEvent(&window, touch).press(0, QPoint(20, 20));
    QTest::touchEvent(&window, touch).release(0, QPoint(20, 20));
    // Qt can also turn a touch that no widget takes into mouse events. Such a follow-up press must
    // not be reported as a second one, and the release adds none.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<PointerPress>().deviceType, QInputDevice::DeviceType::TouchScreen);
}
