/*
 * Drives print-then-cut tasks through the queue: a start sends Ctrl.Action.SeekMark, and the
 * Event.Dev.ActionResult that answers it decides whether Ctrl.Task.RunSvg follows. startMarks
 * brings a task to the reading state, seekResult builds the answer, and the tests then look at the
 * sent messages, the recorded callbacks and the task's own fields. The cut command leaves from the
 * event loop, not from the handler, so events are drained before it is expected.
 */
#include "cutqueue_fixture.h"

namespace {
const QString kMd = QStringLiteral("usb-M");
const QString kMe = QStringLiteral("usb-N");

// `extra` is merged last, key by key, so it can add measured values or replace a default. `status`
// is a Json rather than a bool so that a text such as "true" can be passed as well.
Json seekResult(const QString& id, Json status, Json extra = Json::object()) {
    Json c = {{"active", "SeekMark"}, {"status", status}, {"device_id", id.toStdString()}};
    for (auto& [k, v] : extra.items()) c[k] = v;
    return {{"mid", "a"}, {"subject", "Event.Dev.ActionResult"}, {"content", c}};
}
}  // namespace

class MarksTest : public CutQueueFixture {
protected:
    // A print-then-cut task started on a machine of the given kind: the marks are being read.
    std::shared_ptr<CutTaskSeekMarkSvgModel> startMarks(const QString& id, const char* kind, const char* taskId = "M") {
        addMachine(id, QStringLiteral("SN-") + id, kind);
        auto t = std::static_pointer_cast<CutTaskSeekMarkSvgModel>(markTask(id, taskId));
        queue().addCutTaskList({t});
        // Cleared after the machine and task are set up, so subjects() begins with what the start
        // itself sends.
        sent.clear();
        callbacks.clear();
        queue().startCuttingTask(t, [this](std::optional<bool> seekMark) { callbacks.push_back(seekMark); });
        return t;
    }
    // One entry per callback call, shared by the tasks of a test: nullopt while the marks are
    // read, false after a failed reading.
    std::vector<std::optional<bool>> callbacks;
};

TEST_F(MarksTest, ReadingStartsWithTheRequestAndTheTaskShownAsReading) {
    auto t = startMarks(kMd, "S");
    EXPECT_EQ(subjects(), std::vector<std::string>{"Ctrl.Action.SeekMark"});
    EXPECT_EQ(sent[0]["content"]["index"], "1");
    EXPECT_TRUE(t->isSeekMarkRunning);
    EXPECT_EQ(t->status, CutTaskStatus::processing.number);
    EXPECT_TRUE(queue().isRunning(kMd));
    EXPECT_EQ(callbacks, (std::vector<std::optional<bool>>{std::nullopt}));
}

TEST_F(MarksTest, ResultTableByControllerKindAndStatus) {
    struct Kind {
        const char* mainctrl;  // nullptr: the machine has no type
        // Listed as x, y, a, xr, yr; nullopt means the command must not contain origin_offset at
        // all.
        std::optional<std::array<double, 5>> offset;
    };
    // Each machine is given the same measured values 5, 6, 0.5, 300, 301. "G" passes them on, "S"
    // ignores them for its fixed -12, -13, 0, 1, 1, and a machine without a type sends no offset.
    const std::vector<Kind> kinds = {{"S", std::array<double, 5>{-12, -13, 0, 1, 1}},
                                     {"G", std::array<double, 5>{5, 6, 0.5, 300, 301}},
                                     {nullptr, std::nullopt}};
    // Only the JSON value true is a success.
    const std::vector<std::pair<Json, bool>> statuses = {{true, true}, {"true", false}, {false, false}};
    for (const auto& k : kinds) {
        for (const auto& [status, success] : statuses) {
            SCOPED_TRACE(std::string(k.mainctrl ? k.mainctrl : "none") + " " + status.dump());
            // The nine combinations reuse one machine id, so both the queue and the device list
            // must be emptied or a task of the previous round would still occupy the machine.
            queue().resetData();
            DeviceManager::instance().devices.clear();
            auto t = startMarks(kMd, k.mainctrl);
            sent.clear();
            // Handled directly, so the check below sees the moment the handler has returned.
            queue().handlerTask(QString::fromStdString(
                seekResult(kMd, status, {{"x", 5.0}, {"y", 6.0}, {"a", 0.5}, {"xr", 300.0}, {"yr", 301.0}}).dump()));
            // Between the handler's return and the drain the task is back at 0 with nothing sent,
            // even on success. Code that runs in this gap sees a ready task.
            EXPECT_EQ(t->status, 0);
            EXPECT_FALSE(t->isSeekMarkRunning);
            EXPECT_TRUE(sent.empty());
            testutil::drainEvents();
            if (success) {
                ASSERT_EQ(subjects(), std::vector<std::string>{"Ctrl.Task.RunSvg"});
                const Json& c = sent[0]["content"];
                EXPECT_EQ(c["dimensions"].dump(), "[595.3,841.9]");
                if (k.offset) {
                    EXPECT_EQ(c["origin_offset"], Json(std::vector<double>(k.offset->begin(), k.offset->end())));
                } else {
                    EXPECT_FALSE(c.contains("origin_offset"));
                }
                EXPECT_EQ(t->status, CutTaskStatus::processing.number);
                EXPECT_TRUE(queue().isRunning(kMd));
                EXPECT_EQ(callbacks.back(), std::nullopt);
            } else {
                EXPECT_TRUE(sent.empty());
                // A failed reading stores nothing, although its message carried all five numbers;
                // a stored offset would let a later start skip the reading.
                EXPECT_FALSE(t->originOffset);
                EXPECT_FALSE(queue().isRunning(kMd));
                EXPECT_EQ(callbacks.back(), std::optional<bool>(false));
            }
        }
    }
}

TEST_F(MarksTest, MeasuredValuesAreReadFromTextsAndIntegersMissingOnesAsZero) {
    auto t = startMarks(kMd, "G");
    // Covers each way a value can arrive: "3.5" is parsed to 3.5, the integer 2 becomes 2.0, while
    // the text "x", the null and the absent "a" each give 0.0.
    inject(seekResult(kMd, true, {{"x", "3.5"}, {"y", 2}, {"xr", "x"}, {"yr", nullptr}}));
    ASSERT_TRUE(t->originOffset);
    EXPECT_DOUBLE_EQ(t->originOffset->x, 3.5);
    EXPECT_DOUBLE_EQ(t->originOffset->y, 2.0);
    EXPECT_DOUBLE_EQ(t->originOffset->a, 0.0);
    EXPECT_DOUBLE_EQ(t->originOffset->xr, 0.0);
    EXPECT_DOUBLE_EQ(t->originOffset->yr, 0.0);
    EXPECT_DOUBLE_EQ(_safeToDouble(Json(1.25)), 1.25);
    EXPECT_DOUBLE_EQ(_safeToDouble(Json("-7")), -7.0);
}

TEST_F(MarksTest, ASecondStartAfterSuccessSendsAtOnce) {
    auto t = startMarks(kMd, "S");
    inject(seekResult(kMd, true));
    testutil::drainEvents();
    // Frees the machine and moves the task to finish. Without this event the task would still be
    // processing, and the second start would be taken as a request to pause.
    event("Event.Task.Completed", kMd, {{"task_count", 1}});
    sent.clear();
    queue().startCuttingTask(t);
    EXPECT_EQ(subjects(), std::vector<std::string>{"Ctrl.Task.RunSvg"});
    // The offset of the first reading stays on the task, which is why the second start goes
    // straight to the cut without another SeekMark.
    EXPECT_EQ(sent[0]["content"]["origin_offset"].dump(), "[-12.0,-13.0,0.0,1.0,1.0]");
}

TEST_F(MarksTest, AnUnknownResultSetsTheTaskReadyAndCompletesNothing) {
    auto t = startMarks(kMd, "S");
    sent.clear();
    inject({{"mid", "a"}, {"subject", "Event.Dev.ActionResult"},
            {"content", {{"active", "QueryOffset"}, {"device_id", kMd.toStdString()}}}});
    testutil::drainEvents();
    EXPECT_EQ(t->status, 0);
    EXPECT_FALSE(t->isSeekMarkRunning);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(callbacks.size(), 1u);  // only the "reading" call
    // The step is forgotten: a late mark result completes nothing either.
    inject(seekResult(kMd, true));
    testutil::drainEvents();
    EXPECT_TRUE(sent.empty());
}

// An ordinary task has no mark step to complete, so the result has just its general effect: the
// running flag falls and the status returns to 0.
TEST_F(MarksTest, NormalResultAfterAnOrdinaryStartClearsTheRunningFlag) {
    addMachine(kMd, QStringLiteral("SN-O"));
    auto t = task(kMd, "O");
    queue().addCutTaskList({t});
    queue().startCuttingTask(t);
    ASSERT_TRUE(queue().isRunning(kMd));
    inject({{"mid", "a"}, {"subject", "Event.Dev.ActionResult"},
            {"content", {{"active", "NormalResult"}, {"device_id", kMd.toStdString()}}}});
    EXPECT_FALSE(queue().isRunning(kMd));
    EXPECT_EQ(t->status, 0);
}

// The pending step is kept per machine. A success for the first machine must start that task's cut
// and leave the second one reading; a failure for the second must then leave the first one
// processing.
TEST_F(MarksTest, TwoMachinesReadingMarksAtOnceCompleteTheirOwnSteps) {
    auto first = startMarks(kMd, "S", "M1");
    auto second = startMarks(kMe, "G", "M2");
    sent.clear();
    inject(seekResult(kMd, true));
    testutil::drainEvents();
    ASSERT_EQ(subjects(), std::vector<std::string>{"Ctrl.Task.RunSvg"});
    EXPECT_EQ(sent[0]["content"]["device_id"], kMd.toStdString());
    EXPECT_TRUE(second->isSeekMarkRunning);
    inject(seekResult(kMe, false));
    testutil::drainEvents();
    // Still the one RunSvg of the first machine, since a failed reading sends nothing.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(second->status, 0);
    EXPECT_EQ(first->status, CutTaskStatus::processing.number);
    EXPECT_EQ(callbacks.back(), std::optional<bool>(false));
}
