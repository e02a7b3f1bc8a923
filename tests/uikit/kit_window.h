#pragma once
// The application window the kit's routes cover in these tests, with a manual frame clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "support/manual_ticker.h"
#include "widgets/modal_route/modal_route.h"

class KitWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.setGeometry(50, 40, 1000, 700);
        window.show();
        ModalRoute::setMainWindow(&window);
    }
    void TearDown() override {
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        settle();
        ModalRoute::setMainWindow(nullptr);
    }
    // Ends every fade and deletes what was closed.
    void settle() {
        clock.ticker->advance(400);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ManualTickerScope clock;
    QWidget window;
};
