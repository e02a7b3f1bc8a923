// The barrier window of modal routes: covers the application window, pops on the barrier when
// dismissible, fades on the frame clock and reports its close once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "support/manual_ticker.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// A page with a panel in its middle that takes presses, as dialog boxes do.
class Panel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Accepting the press keeps Qt from handing it on to the page behind the panel. QWidget's own
    // handler ignores presses, so without this override a click on the panel would travel up and
    // count as one on the barrier.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

// Each test starts with its own shown 800 x 600 window. Members are destroyed in reverse order, so
// the window, with any route still parented to it, goes before the clock does.
struct RouteFixture : ::testing::Test {
    void SetUp() override {
        window.setGeometry(100, 80, 800, 600);
        window.show();
    }
    // A full-size page with a 200 x 100 panel at (300, 250).
    QWidget* makePage() {
        // The page is made without a parent, and the test hands it to a route. Each call points
        // `panel` at the newest page's panel, so it is usable only while that page lives.
        auto* page = new QWidget;
        panel = new Panel(page);
        panel->setGeometry(300, 250, 200, 100);
        return page;
    }
    ManualTickerScope clock;
    QWidget window;
    Panel* panel = nullptr;
};

}  // namespace

TEST_F(RouteFixture, CoversTheApplicationWindowAndFollowsItsSize) {
    QWidget* page = makePage();
    ModalRoute* route = ModalRoute::push(&window, page);
    EXPECT_TRUE(route->isWindow());
    EXPECT_EQ(route->parentWidget(), &window);
    EXPECT_TRUE(route->isModal());
    // The route is a window of its own, so its geometry is in screen coordinates and has to be
    // compared with the mapped origin. The page inside it starts at (0, 0).
    EXPECT_EQ(route->geometry(), QRect(window.mapToGlobal(QPoint(0, 0)), QSize(800, 600)));
    EXPECT_EQ(page->geometry(), QRect(0, 0, 800, 600));
    window.resize(1000, 700);
    EXPECT_EQ(route->size(), QSize(1000, 700));
    EXPECT_EQ(page->size(), QSize(1000, 700));
    route->pop();
}

TEST_F(RouteFixture, WithoutOpenerItCoversTheMainWindowOrElseTheActiveOne) {
    QWidget other;
    other.setGeometry(950, 80, 300, 200);
    other.show();
    // The main window is static state shared by all tests. Setting it back to null below makes the
    // second push fall through to the active window, and leaves no pointer to this fixture's
    // window behind.
    ModalRoute::setMainWindow(&window);
    ModalRoute* onMain = ModalRoute::push(nullptr, new QWidget);
    EXPECT_EQ(onMain->coveredWindow(), &window);
    EXPECT_EQ(onMain->geometry(), QRect(window.mapToGlobal(QPoint(0, 0)), window.size()));
    onMain->pop();
    ModalRoute::setMainWindow(nullptr);
    QApplication::setActiveWindow(&other);
    // Activation can pass through the window system, so the push has to wait until `other` really
    // is the active window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
    ModalRoute* onActive = ModalRoute::push(nullptr, new QWidget);
    EXPECT_EQ(onActive->coveredWindow(), &other);
    EXPECT_EQ(onActive->geometry(), QRect(other.mapToGlobal(QPoint(0, 0)), other.size()));
    onActive->pop();
}

TEST_F(RouteFixture, ARouteOpenedFromARouteIsItsChildAndCoversTheSameWindow) {
    ModalRoute* outer = ModalRoute::push(&window, makePage());
    // The opener is the panel inside the outer route's page. The inner route therefore becomes a
    // child of the outer route, while the window it covers is still the application's.
    QPointer<ModalRoute> inner = ModalRoute::push(panel, new QWidget);
    EXPECT_EQ(inner->parentWidget(), outer);
    EXPECT_EQ(inner->coveredWindow(), &window);
    EXPECT_EQ(ModalRoute::openRoutes(), (QList<ModalRoute*>{outer, inner.data()}));
    inner->pop();
    outer->pop();
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
}

TEST_F(RouteFixture, PressesOnTheBarrierPopOnlyWhenDismissible) {
    for (bool dismissible : {true, false}) {
        ModalRouteOptions o;
        o.barrierDismissible = dismissible;
        QPointer<ModalRoute> route = ModalRoute::push(&window, makePage(), o);
        QSignalSpy popped(route.data(), &ModalRoute::popped);
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(popped.count(), 0) << "a press the panel takes never pops";
        // (20, 20) lies outside the panel, which starts at (300, 250), so this press does reach
        // the page.
        QTest::mouseClick(route->page(), Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(popped.count(), dismissible ? 1 : 0);
        if (dismissible) {
            EXPECT_FALSE(popped.at(0).at(0).value<std::optional<QVariant>>().has_value());
        }
        // In the dismissible pass the count is already 1 and must not grow. In the other pass
        // Escape must not pop the route either.
        QTest::keyClick(route.data(), Qt::Key_Escape);
        EXPECT_EQ(popped.count(), dismissible ? 1 : 0);
        if (route) route->pop();
        // Deferred deletions wait for the event loop, which does not run here, so they are carried
        // out by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(route.isNull());
    }
}

TEST_F(RouteFixture, PoppingFromInsideGivesTheValueOnceThenFadesAndGoes) {
    ModalRouteOptions o;
    o.transitionMs = 200;
    QPointer<ModalRoute> route = ModalRoute::push(&window, makePage(), o);
    // 100 of the 200 ms gives exactly half of the fade, and the next 100 complete it.
    clock.ticker->advance(100);
    EXPECT_NEAR(route->animationValue(), 0.5, 1e-9);
    clock.ticker->advance(100);
    EXPECT_EQ(route->animationValue(), 1.0);

    QSignalSpy popped(route.data(), &ModalRoute::popped);
    QSignalSpy closed(route.data(), &ModalRoute::closed);
    EXPECT_TRUE(ModalRoute::popOf(panel, QVariant(7)));
    // The first pop wins: a later one returns false and its 8 is never delivered.
    EXPECT_FALSE(ModalRoute::popOf(panel, QVariant(8)));
    route->pop();
    ASSERT_EQ(popped.count(), 1);
    EXPECT_EQ(popped.at(0).at(0).value<std::optional<QVariant>>(), std::optional<QVariant>(QVariant(7)));
    // The route leaves the open list as soon as it is popped, although it stays visible until its
    // fade has ended.
    EXPECT_FALSE(ModalRoute::openRoutes().contains(route.data()));
    clock.ticker->advance(150);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(route->isVisible());
    // 150 + 50 makes up the 200 ms of the fade out, and only then is `closed` sent.
    clock.ticker->advance(50);
    EXPECT_EQ(closed.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(route.isNull());
}

TEST_F(RouteFixture, AKitDialogIsShownThroughTheRoute) {
    auto* body = new QLabel(QStringLiteral("body"));
    ModalRoute* route = showKitDialog(&window, body);
    EXPECT_EQ(ModalRoute::of(body), route);
    EXPECT_EQ(body->size(), window.size());
    // An alpha of 0x8A is 138 of 255, a black that covers a little over half.
    EXPECT_EQ(route->options().barrierColor, QColor(0, 0, 0, 0x8A));
    route->pop();
}

TEST_F(RouteFixture, ARouteGoingWithItsWindowReportsTheCloseOnce) {
    auto* other = new QWidget;
    other->setGeometry(200, 200, 400, 300);
    other->show();
    ModalRoute* route = ModalRoute::push(other, new QWidget);
    int closes = 0;
    bool empty = false;
    QObject::connect(route, &ModalRoute::popped, [&](const std::optional<QVariant>& r) {
        ++closes;
        empty = !r.has_value();
    });
    // The route is a child of `other` and is destroyed with it, so `popped` has to be sent on the
    // way. `route` dangles after this line, which is why the checks read only the captured locals.
    delete other;
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(empty);
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
}
