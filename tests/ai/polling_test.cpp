// A generation followed on hand-driven timers: done, failed, a failed query, the time-out, two
// overlapping queries and closing while waiting.
#include "ai/ai_fixture.h"
#include "localization/string_ext.h"

namespace {

using aifx::Json;

// The controller is tested without its dialog, against the test server and with timers that move
// only when a test advances them. script() decides how the server answers, start() brings the
// controller to the waiting state, and each tick() sends one query. Network answers still arrive
// in real time, so tests wait for a state, a log line or a request count after moving the timers.
// A generation that has ended shows as resultMode normal, blocked false and no running timer.
class AiPollingTest : public aifx::AiTest {
protected:
    void SetUp() override {
        aifx::AiTest::SetUp();
        c = makeController();
        // Counts how often the view is told to refresh, so a test can show that a late answer
        // caused no refresh.
        c->registerRefresh(QString::fromLatin1(AiDrawingController::kViewId), &owner, [this] { ++views; });
        c->promptController.setText(QStringLiteral("a red fox"));
    }
    // Starts a generation and waits until its polling runs.
    void start() {
        c->textToImage();
        EXPECT_EQ(c->resultMode, AiResultMode::wait);
        EXPECT_TRUE(c->blocked);
        // Two timers run while waiting, one for polling and one for the time-out. Advancing before
        // both have started would miss a poll.
        EXPECT_TRUE(testutil::waitUntil([&] { return timers->running() == 2; }));
    }
    // One poll tick, waiting for its query to reach the server.
    void tick() {
        // The earlier count tells the new query from those already received. Only its arrival is
        // awaited; the answer may still be on its way when this returns.
        const size_t before = queries().size();
        timers->advance(AiDrawingController::kPollMs);
        EXPECT_TRUE(testutil::waitUntil([&] { return queries().size() > before; }));
    }
    bool waitNormal() { return testutil::waitUntil([&] { return c->resultMode == AiResultMode::normal; }); }

    std::unique_ptr<AiDrawingController> c;
    QObject owner;
    int views = 0;
};

TEST_F(AiPollingTest, DoneAtTheSecondQueryShowsTheResultsFromTheFirst) {
    start();
    EXPECT_TRUE(logHas(QStringLiteral("requestImageList() id=gen-1")));
    tick();
    testutil::drainEvents();
    EXPECT_EQ(c->resultMode, AiResultMode::wait);
    // An index other than 0 is set on purpose, so that the 0 found later proves the reset.
    c->imageIndex = 3;
    tick();
    ASSERT_TRUE(waitNormal());
    EXPECT_FALSE(c->blocked);
    ASSERT_EQ(c->results.size(), 2);
    EXPECT_EQ(c->imageIndex, 0);
    EXPECT_TRUE(c->results[0].picPath->startsWith(QString::fromStdString(server->baseUrl() + "/paint/picture/")));
    EXPECT_GT(*c->results[0].fileSize, 0);
    EXPECT_EQ(timers->running(), 0);
    EXPECT_EQ(queries().size(), 2u);
}

TEST_F(AiPollingTest, AFailedGenerationShowsItsMessageAndKeepsTheEarlierResults) {
    start();
    tick();
    tick();
    ASSERT_TRUE(waitNormal());
    ASSERT_EQ(c->results.size(), 2);
    // Remembers a path from the first, successful generation, to compare after the second one has
    // failed.
    const auto earlier = c->results[0].picPath;
    script(Json{{"outcome", "failed"}, {"message", "The service is busy"}});
    start();
    tick();
    tick();
    ASSERT_TRUE(waitNormal());
    EXPECT_EQ(toasts, QStringList{QStringLiteral("The service is busy")});
    ASSERT_EQ(c->results.size(), 2);
    EXPECT_EQ(c->results[0].picPath, earlier);
}

TEST_F(AiPollingTest, AFailedQueryEndsTheGenerationSilently) {
    start();
    devcloud::Fault f;
    // The fault covers the status query of this generation only, so the start itself has already
    // succeeded.
    f.path = std::string(devcloud::kSoftware) + "/paint/request/gen-1";
    f.status = 500;
    server->addFault(f);
    tick();
    ASSERT_TRUE(waitNormal());
    EXPECT_FALSE(c->blocked);
    // Unlike a generation the server reports as failed, a query that fails shows no toast.
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(timers->running(), 0);
}

TEST_F(AiPollingTest, DoneWithoutImagesEmptiesTheResults) {
    start();
    tick();
    tick();
    ASSERT_TRUE(waitNormal());
    // Finishing without pictures is a success, so it replaces the earlier two results with none,
    // while a failure keeps them.
    script(Json{{"outcome", "noImages"}, {"queriesUntilDone", 1}});
    start();
    tick();
    ASSERT_TRUE(waitNormal());
    EXPECT_TRUE(c->results.isEmpty());
}

TEST_F(AiPollingTest, ANullResultOrOneOfWrongTypesIsStillRunningOrAFailure) {
    script(Json{{"outcome", "nullData"}, {"queriesUntilDone", 1}});
    start();
    tick();
    testutil::drainEvents();
    tick();
    testutil::drainEvents();
    // Two answers with null data leave the generation waiting; the wrongly typed one that follows
    // ends it.
    EXPECT_EQ(c->resultMode, AiResultMode::wait);
    script(Json{{"outcome", "wrongTypes"}, {"queriesUntilDone", 1}});
    tick();
    ASSERT_TRUE(waitNormal());
    EXPECT_TRUE(c->results.isEmpty());
}

TEST_F(AiPollingTest, After70SecondsTheGenerationTimesOut) {
    script(Json{{"outcome", "never"}});
    start();
    // One jump over the whole time-out also fires every poll on the way, which is why 14 queries
    // are out when the generation ends.
    timers->advance(AiDrawingController::kTimeoutMs);
    EXPECT_EQ(c->resultMode, AiResultMode::normal);
    EXPECT_FALSE(c->blocked);
    EXPECT_EQ(toasts, QStringList{StringExt::localString(QStringLiteral("REQUEST_EXCEPTION"))});
    EXPECT_TRUE(logHas(QStringLiteral("requestImageList() id=gen-1 has timeout")));
    EXPECT_EQ(timers->running(), 0);
    // The queries still out change nothing when they come back.
    ASSERT_TRUE(testutil::waitUntil([&] { return queries().size() == 14; }));
    // Each late answer leaves its own log line. Waiting for all 14 makes sure the checks below
    // come after the last one.
    ASSERT_TRUE(testutil::waitUntil([&] {
        int n = 0;
        for (const QString& l : logLines()) n += l.contains(QStringLiteral("answered after its end"));
        return n == 14;
    }));
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_EQ(c->resultMode, AiResultMode::normal);
}

TEST_F(AiPollingTest, OfTwoOverlappingQueriesTheFirstToEndWinsAndTheOtherChangesNothing) {
    // Either query alone would finish the generation, so the order of the answers decides which
    // one does.
    script(Json{{"queriesUntilDone", 1}});
    devcloud::Fault slow;
    slow.path = std::string(devcloud::kSoftware) + "/paint/request/gen-1";
    slow.delayMs = 1500;
    server->addFault(slow);
    start();
    timers->advance(AiDrawingController::kPollMs);  // the slow one
    timers->advance(AiDrawingController::kPollMs);  // answers first
    ASSERT_TRUE(waitNormal());
    ASSERT_EQ(c->results.size(), 2);
    // If the late answer were applied, it would set this index back to 0 and raise the view count.
    c->imageIndex = 1;
    const int viewsAfterEnd = views;
    ASSERT_TRUE(testutil::waitUntil([&] { return logHas(QStringLiteral("requestImageList() id=gen-1 answered after its end")); }));
    EXPECT_EQ(c->imageIndex, 1);
    EXPECT_EQ(views, viewsAfterEnd);
}

TEST_F(AiPollingTest, AfterClosingNoFurtherQueryIsSent) {
    script(Json{{"outcome", "never"}});
    start();
    tick();
    c->onClose();
    EXPECT_EQ(timers->running(), 0);
    // Long enough for several polls if a timer were still running; the one query counted below
    // came from tick().
    timers->advance(30000);
    testutil::drainEvents();
    EXPECT_EQ(queries().size(), 1u);
}

TEST_F(AiPollingTest, AStartAnsweredAfterClosingStartsNoPolling) {
    c->textToImage();
    // Closes before the start's answer has been handled, so the answer meets a closed controller
    // and must not start the timers.
    c->onClose();
    ASSERT_TRUE(waitRequests("/text-to-image", 1));
    testutil::drainEvents();
    timers->advance(30000);
    testutil::drainEvents();
    EXPECT_EQ(timers->running(), 0);
    EXPECT_TRUE(queries().empty());
}

}  // namespace
