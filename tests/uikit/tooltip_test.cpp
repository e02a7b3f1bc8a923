// The tooltip on the manual frame clock: hover delays, moving between tooltips, keep open on hover,
// placement, dismissal by any press, long press on touch, and destruction.
#include <memory>
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "foundation/tooltip/pel_tooltip.h"
#include "support/manual_ticker.h"

namespace {

// Drives tooltips with synthetic enter, leave, mouse and touch events while a hand-advanced ticker
// supplies the time, so delays are checked to the millisecond. A test builds its tooltips inside
// the fixture window, sends events, advances the clock and then reads visibility, opacity and the
// static list of open tooltips. That list is shared between tooltips, which is how an open one can
// affect the wait of the next. The placement table calls the static position function directly and
// needs neither window nor clock.
class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window sits away from the screen origin, so a tip position left in window
        // coordinates would differ from a global one.
        window.setGeometry(50, 40, 1000, 700);
        window.show();
    }
    // The window is the parent, so a tooltip the test does not delete goes with the window. The
    // default rectangle has its centre at (240, 215), which the window placement test relies on.
    PelTooltip* make(PelTooltip::Options o, QRect at = {200, 200, 80, 30}) {
        auto* t = new PelTooltip(new QLabel(QStringLiteral("child")), std::move(o), &window);
        t->setGeometry(at);
        t->show();
        return t;
    }
    // With the default wait of 0 the tip is visible as soon as the enter event has been handled,
    // with no advance of the clock.
    static PelTooltip::Options message(const QString& m, int waitMs = 0) {
        PelTooltip::Options o;
        o.message = m;
        o.waitDurationMs = waitMs;
        return o;
    }
    // Sent synchronously, so the tooltip has handled the event when this returns, wherever the
    // real cursor is.
    static void enter(QWidget* w) {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(w, &e);
    }
    static void leave(QWidget* w) {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
    void advance(int ms) { clock.ticker->advance(ms); }

    // Declared before the window, so it is destroyed after it: tooltips that die with the window
    // still find the manual ticker in place.
    ManualTickerScope clock;
    QWidget window;
};

}  // namespace

TEST_F(TooltipTest, LeavingBeforeTheWaitShowsNothing) {
    PelTooltip* t = make(message(QStringLiteral("Generate"), 500));
    enter(t);
    // 400 of the 500 ms have passed. The leave below must cancel the pending show, or the advance
    // of 1000 would run past its deadline.
    advance(400);
    EXPECT_FALSE(t->isTipVisible());
    leave(t);
    advance(1000);
    EXPECT_FALSE(t->isTipVisible());
    EXPECT_TRUE(PelTooltip::openTooltips().isEmpty());
    // Staying for the whole wait shows it.
    enter(t);
    // The wait starts from zero again: the earlier 400 ms do not count, so 499 is one short and
    // the next millisecond completes it.
    advance(499);
    EXPECT_FALSE(t->isTipVisible());
    advance(1);
    EXPECT_TRUE(t->isTipVisible());
    // By 150 ms after showing, the fade-in has ended and the opacity is exactly 1.
    advance(150);
    EXPECT_EQ(t->tipOpacity(), 1.0);
}

TEST_F(TooltipTest, MovingStraightToAnotherTooltipSwapsAtOnce) {
    // The two rectangles touch: the first covers x 100 to 179 and the second starts at 180. Only
    // the second has a wait.
    PelTooltip* a = make(message(QStringLiteral("first")), {100, 100, 80, 30});
    PelTooltip* b = make(message(QStringLiteral("second"), 500), {180, 100, 80, 30});
    enter(a);
    advance(150);
    ASSERT_TRUE(a->isTipVisible());
    leave(a);
    // The clock does not move between the leave and this enter, so the second tip cannot owe its
    // showing to elapsed time.
    enter(b);
    EXPECT_TRUE(b->isTipVisible()) << "no wait after another tooltip was dismissed";
    // 75 ms is the fade-out alone. With the 100 ms exit delay in front, the first tip would need
    // 175 ms.
    advance(75);
    EXPECT_FALSE(a->isTipVisible()) << "the first fades out at once, not after the exit delay";
    EXPECT_EQ(PelTooltip::openTooltips(), QList<PelTooltip*>{b});
}

TEST_F(TooltipTest, LeavingFadesAfterTheExitDelayUnlessTheTipKeepsItOpen) {
    // Each pass deletes its tooltip at the end, so no open tip carries over into the next one.
    for (bool keep : {false, true}) {
        PelTooltip::Options o = message(QStringLiteral("pressure"));
        o.keepOpenOnHover = keep;
        o.content = new QLabel(QStringLiteral("A longer explanation"));
        PelTooltip* t = make(o);
        enter(t);
        advance(150);
        ASSERT_TRUE(t->isTipVisible());
        QWidget* tip = t->tipWindow();
        EXPECT_TRUE(tip->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        // A window transparent for input gets no pointer events, so it could not notice the
        // pointer that is meant to keep it open.
        EXPECT_EQ(tip->windowFlags().testFlag(Qt::WindowTransparentForInput), !keep);
        leave(t);
        // Entering the tip before the exit delay ends has to cancel the dismissal that leaving the
        // child scheduled.
        if (keep) enter(tip);
        // One millisecond short of the 100 ms exit delay the fade has not begun. The next advance
        // adds that millisecond and the whole 75 ms fade.
        advance(99);
        EXPECT_EQ(t->tipOpacity(), 1.0);
        advance(1 + 75);
        EXPECT_EQ(t->isTipVisible(), keep) << "keep open on hover " << keep;
        if (keep) {
            leave(tip);
            // Leaving the tip starts the same delay and fade afresh, 175 ms together.
            advance(100 + 75);
            EXPECT_FALSE(t->isTipVisible());
        }
        delete t;
    }
}

// One call of the position function: the tip is centred on the target's x and put 24 below its y.
// For the first row that gives x = 500 - 100 / 2 = 450 and y = 300 + 24 = 324.
struct PlaceRow {
    const char* name;
    QSizeF tip;
    QPointF target;
    // Added after the tip is held at the margin, so it may push the tip beyond it: 10 + 191 = 201
    // on the left, and 890 + 30 = 920 on the right, where a 100 wide tip ends at 1020.
    double hOffset;
    QPointF at;
};
class TooltipPlacement : public ::testing::TestWithParam<PlaceRow> {};

TEST_P(TooltipPlacement, FollowsTheMarginRules) {
    const PlaceRow& r = GetParam();
    // A tip goes above only if below fails and above fits. Target y 660: below would end at 708,
    // past 690, so it goes to 660 - 24 - 24 = 612. If neither fits it stays below, but no lower
    // than 690. A width of 985 exceeds 1000 - 20, so x is (1000 - 985) / 2 = 7.5.
    EXPECT_EQ(PelTooltip::tipPosition({1000, 700}, r.tip, r.target, 24, r.hOffset), r.at);
}

// Overlay 1000 x 700, vertical offset 24, margin 10.
INSTANTIATE_TEST_SUITE_P(
    Rows, TooltipPlacement,
    ::testing::Values(PlaceRow{"below", {100, 24}, {500, 300}, 0, {450, 324}},
                      PlaceRow{"only_above_fits", {100, 24}, {500, 660}, 0, {450, 612}},
                      PlaceRow{"neither_fits_goes_below", {100, 400}, {500, 350}, 0, {450, 374}},
                      PlaceRow{"neither_fits_low_is_held_at_the_margin", {100, 700}, {500, 680}, 0, {450, 690}},
                      PlaceRow{"near_the_left_edge", {100, 24}, {30, 300}, 0, {10, 324}},
                      PlaceRow{"near_the_left_edge_then_the_offset", {100, 24}, {30, 300}, 191, {201, 324}},
                      PlaceRow{"near_the_right_edge", {100, 24}, {990, 300}, 0, {890, 324}},
                      PlaceRow{"near_the_right_edge_then_the_offset", {100, 24}, {990, 300}, 30, {920, 324}},
                      PlaceRow{"wider_than_the_window_less_twenty_is_centred", {985, 24}, {100, 300}, 0, {7.5, 324}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TooltipTest, TheTipIsPlacedInTheWindowBelowItsChild) {
    PelTooltip* t = make(message(QStringLiteral("Generate")), {200, 200, 80, 30});
    enter(t);
    QWidget* tip = t->tipWindow();
    ASSERT_NE(tip, nullptr);
    // The tip is a window of its own with a global position, so it is mapped back before
    // comparing.
    const QPoint inWindow = window.mapFromGlobal(tip->pos());
    EXPECT_EQ(inWindow.y(), 215 + 24);
    // The width depends on the font, so the expected x is worked out from the real width around
    // the child's centre at 240.
    EXPECT_EQ(inWindow.x(), qRound(240 - tip->width() / 2.0));
    EXPECT_GE(tip->height(), 24);
    EXPECT_EQ(t->child()->accessibleDescription(), QStringLiteral("Generate"));
    EXPECT_TRUE(t->child()->toolTip().isEmpty()) << "no second, Qt tip";
}

TEST_F(TooltipTest, AClickAnywhereDismisses) {
    auto* other = new QPushButton(QStringLiteral("elsewhere"), &window);
    other->setGeometry(600, 600, 100, 30);
    other->show();
    PelTooltip* t = make(message(QStringLiteral("hint")));
    enter(t);
    advance(150);
    ASSERT_TRUE(t->isTipVisible());
    // The press lands on a widget that knows nothing of the tooltip. Dismissal starts at once, so
    // the 75 ms fade is enough without the exit delay.
    QTest::mouseClick(other, Qt::LeftButton);
    advance(75);
    EXPECT_FALSE(t->isTipVisible());
    // The hovering was forgotten: a leave now schedules nothing, a new enter shows again.
    leave(t);
    enter(t);
    EXPECT_TRUE(t->isTipVisible());
}

TEST_F(TooltipTest, ALongTouchShowsAtOnceAndHidesAfterTheShowDuration) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int feedback = 0;
    // The callback is static and refers to a local counter, so it has to be cleared before the
    // test returns. The checks after this point do not return early, so the last line is reached.
    PelTooltip::setLongPressFeedback([&] { ++feedback; });
    PelTooltip* t = make(message(QStringLiteral("touch hint"), 500));
    // QTest hands the device over; it is removed with the test.
    const std::unique_ptr<QPointingDevice> touchScreen(QTest::createTouchDevice());
    QPointingDevice* touch = touchScreen.get();
    const QPoint at = t->mapTo(&window, QPoint(10, 10));
    // The temporary event sequence is sent when it is destroyed at the end of the statement, so
    // press and release are separate events.
    QTest::touchEvent(&window, touch).press(0, at);
    // The long press takes 500 ms, the same as this tooltip's wait. Showing at exactly 500 proves
    // that the two are not added up.
    advance(499);
    EXPECT_FALSE(t->isTipVisible());
    advance(1);
    EXPECT_TRUE(t->isTipVisible()) << "no wait duration for a long press";
    EXPECT_EQ(feedback, 1);
    QTest::touchEvent(&window, touch).release(0, at);
    // The 1500 ms show duration counts from the release, and the 75 ms fade follows it.
    advance(1499);
    EXPECT_TRUE(t->isTipVisible());
    advance(1 + 75);
    EXPECT_FALSE(t->isTipVisible());
    PelTooltip::setLongPressFeedback({});
}

TEST_F(TooltipTest, AShortTouchIsTheChildsTap) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* button = new QPushButton(QStringLiteral("Go"));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    auto* t = new PelTooltip(button, message(QStringLiteral("go")), &window);
    t->setGeometry(300, 300, 80, 30);
    t->show();
    // QTest hands the device over; it is removed with the test.
    const std::unique_ptr<QPointingDevice> touchScreen(QTest::createTouchDevice());
    QPointingDevice* touch = touchScreen.get();
    const QPoint at = t->mapTo(&window, QPoint(40, 15));
    QTest::touchEvent(&window, touch).press(0, at);
    // 100 ms is well under the 500 ms long press, so the release completes a tap and the button
    // gets its one click.
    advance(100);
    QTest::touchEvent(&window, touch).release(0, at);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(t->isTipVisible());
}

TEST_F(TooltipTest, ADestroyedTooltipLeavesTheListAndNoTimerFiresIntoIt) {
    PelTooltip* a = make(message(QStringLiteral("a")));
    PelTooltip* b = make(message(QStringLiteral("b"), 500), {400, 200, 80, 30});
    enter(a);
    advance(150);
    leave(a);  // dismissal pending
    enter(b);
    leave(b);
    enter(b);  // show pending
    ASSERT_EQ(PelTooltip::openTooltips().size(), 2);
    delete a;
    delete b;
    EXPECT_TRUE(PelTooltip::openTooltips().isEmpty());
    // Longer than the delays used in these tests, so a timer that outlived its tooltip would fire
    // here into a deleted object.
    advance(2000);
    EXPECT_FALSE(clock.ticker->running()) << "nothing is left waiting for frames";
}
