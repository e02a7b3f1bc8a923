// Delays and animations on the frame clock, driven by a manual ticker.
#include <gtest/gtest.h>

#include "platform/ticker.h"
#include "support/manual_ticker.h"

// The clock moves only through advance(), so the limit can be tested exactly: nothing at 99 of
// 100, one call at 100.
TEST(TickerTimer, FiresOnceWhenItsTimeHasPassedAndNotBefore) {
    ManualTickerScope clock;
    TickerTimer timer;
    int fired = 0;
    timer.start(100, [&] { ++fired; });
    clock.ticker->advance(99);
    EXPECT_EQ(fired, 0);
    clock.ticker->advance(1);
    EXPECT_EQ(fired, 1);
    clock.ticker->advance(500);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.isActive());
    // With nothing left to wait for, the ticker itself must stop too.
    EXPECT_FALSE(clock.ticker->running());
}

TEST(TickerTimer, StopAndRestartCancelThePendingCall) {
    ManualTickerScope clock;
    TickerTimer timer;
    int first = 0, second = 0;
    timer.start(50, [&] { ++first; });
    timer.start(80, [&] { ++second; });
    // 60 is past the first deadline of 50 but short of the second at 80, so a call here could only
    // come from the replaced start.
    clock.ticker->advance(60);
    EXPECT_EQ(first, 0);
    timer.stop();
    clock.ticker->advance(100);
    EXPECT_EQ(second, 0);
}

TEST(TickerTimer, DestroyedTimerNeverCalls) {
    ManualTickerScope clock;
    int fired = 0;
    {
        TickerTimer timer;
        timer.start(10, [&] { ++fired; });
    }
    clock.ticker->advance(100);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(clock.ticker->running());
}

TEST(TickerAnimation, RunsLinearlyAndReversesFromWhereItIs) {
    ManualTickerScope clock;
    TickerAnimation a;
    std::vector<TickerAnimation::Status> done;
    QObject::connect(&a, &TickerAnimation::finished, [&](TickerAnimation::Status s) { done.push_back(s); });
    a.forward(200);
    clock.ticker->advance(96);
    // 96 / 200 = 0.48.
    EXPECT_NEAR(a.value(), 0.48, 1e-9);
    // Half of the range back takes half of the time.
    a.reverse(200);
    // The 200 is the time for the full range, so the way back from 0.48 takes 96: after 48 the
    // value is 0.24, after 96 it is 0.
    clock.ticker->advance(48);
    EXPECT_NEAR(a.value(), 0.24, 1e-9);
    clock.ticker->advance(48);
    EXPECT_EQ(a.value(), 0.0);
    // The interrupted forward run reports no finish; only the reverse does.
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], TickerAnimation::Status::dismissed);
    // A zero duration completes inside the call, with no tick needed.
    a.forward(0);
    EXPECT_EQ(a.value(), 1.0);
    EXPECT_EQ(a.status(), TickerAnimation::Status::completed);
}
