/*
 * Checks how the cutting queue moves tasks of one machine between states on start requests, device
 * events and command replies. Three things are kept apart: the status of a task, the running flag
 * of the machine, and the entry in workTaskMap that names the machine's current task.
 * QueueTest::current sets all three directly, so a test can begin in any state without sending a
 * command. Each test then triggers a change and compares these values, the queue contents and the
 * recorded messages.
 */
#include "cutqueue_fixture.h"

#include "widgets/easy_loading/easy_loading.h"

namespace {
const QString kQd = QStringLiteral("usb-D");
}

class QueueTest : public CutQueueFixture {
public:
    void SetUp() override {
        CutQueueFixture::SetUp();
        addMachine(kQd, QStringLiteral("SN-D"));
        sent.clear();
    }
    // `t` queued and made the machine's current task with the given status.
    CutTaskPtr current(qint64 status, bool running = false, const char* id = "T") {
        auto t = task(kQd, id);
        queue().addCutTaskList({t});
        // Task events find their task through this map; a task that is just queued is not touched
        // by them.
        queue().workTaskMap.insert(kQd, t);
        t->status = status;
        queue().runningMap.insert(kQd, running);
        return t;
    }
};

// The same start request means something different in each state: it cuts from ready or finish,
// pauses from processing or restart, resumes from pause, and repeats the stop from delete.
TEST_F(QueueTest, TransitionsOfTheCurrentTask) {
    using S = CutTaskStatus;
    struct Row {
        const char* name;
        qint64 from;
        bool runningBefore;
        std::function<void(QueueTest&, const CutTaskPtr&)> act;
        qint64 to;
        bool runningAfter;
        const char* subject;  // "" when nothing is sent
    };
    const auto start = [](QueueTest& f, const CutTaskPtr& t) { f.queue().startCuttingTask(t); };
    // The content is captured by value because the rows run long after the temporaries that built
    // them are gone.
    const auto msg = [](const char* subject, Json content = Json::object()) {
        return [subject, content](QueueTest& f, const CutTaskPtr&) { f.event(subject, kQd, content); };
    };
    // After a pause request the status is already pause while the running flag stays true; the
    // suspend event from the machine takes it down. A resume raises the flag at once, without
    // waiting for the recovered event. An unrelated action result sets the task ready but leaves
    // the flag alone.
    const std::vector<Row> rows = {
        {"ready, start", S::ready.number, false, start, S::processing.number, true, "Ctrl.Task.RunSvg"},
        {"finish, start again", S::finish.number, false, start, S::processing.number, true, "Ctrl.Task.RunSvg"},
        {"processing, start request pauses", S::processing.number, true, start, S::pause.number, true, "Ctrl.Task.Pause"},
        {"restart, start request pauses", S::restart.number, true, start, S::pause.number, true, "Ctrl.Task.Pause"},
        {"pause, start request resumes", S::pause.number, false, start, S::restart.number, true, "Ctrl.Task.Unpause"},
        {"delete, start request stops", S::delete_.number, false, start, S::delete_.number, true, "Ctrl.Task.Stop"},
        {"started", S::ready.number, false, msg("Event.Task.Started"), S::processing.number, true, ""},
        {"completed", S::processing.number, true, msg("Event.Task.Completed", {{"task_count", 2}}), S::finish.number, false, ""},
        {"suspend", S::processing.number, true, msg("Event.Task.Suspend"), S::pause.number, false, ""},
        {"recovered", S::pause.number, false, msg("Event.Task.Recovered"), S::restart.number, true, ""},
        {"run error", S::processing.number, true, msg("Event.Task.RunError"), S::ready.number, false, ""},
        {"any action result", S::finish.number, true, msg("Event.Dev.ActionResult", {{"active", "Other"}}), S::ready.number, true, ""},
        {"RunSvg reply code 0", S::ready.number, true,
         [](QueueTest& f, const CutTaskPtr&) {
             // Code 0 at the top level of the reply confirms the cut and moves the task to
             // processing.
             f.inject({{"mid", "r"}, {"reply_subject", "Ctrl.Task.RunSvg"}, {"code", 0}, {"device_id", kQd.toStdString()}});
         },
         S::processing.number, true, ""},
        {"RunSvg reply code 500", S::processing.number, true,
         [](QueueTest& f, const CutTaskPtr&) {
             // An error code lowers the running flag but leaves the status at processing, so the
             // two disagree until a later message changes the task.
             f.inject({{"mid", "r"}, {"reply_subject", "Ctrl.Task.RunSvg"}, {"code", 500}, {"device_id", kQd.toStdString()}});
         },
         S::processing.number, false, ""},
        {"RunSvg reply with the code only inside content", S::ready.number, true,
         [](QueueTest& f, const CutTaskPtr&) {
             // A code inside the content is not read: 500 there changes neither status nor flag,
             // in contrast to the row before.
             f.inject({{"mid", "r"}, {"reply_subject", "Ctrl.Task.RunSvg"}, {"device_id", kQd.toStdString()},
                       {"content", {{"code", 500}}}});
         },
         S::ready.number, true, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Drops the tasks and flags of the previous row. The machine listed in SetUp stays, which
        // the starts need, since without a machine they do nothing.
        queue().resetData();
        sent.clear();
        auto t = current(r.from, r.runningBefore);
        r.act(*this, t);
        testutil::drainEvents();
        EXPECT_EQ(t->status, r.to);
        EXPECT_EQ(queue().isRunning(kQd), r.runningAfter);
        EXPECT_EQ(lastSubject(), r.subject);
        if (std::string(r.subject) == "Ctrl.Task.RunSvg") {
            const Json& c = sent.back()["content"];
            // The message id of the command is the device id, which lets a reply name its machine
            // through reply_mid.
            EXPECT_EQ(sent.back()["mid"], kQd.toStdString());
            EXPECT_EQ(c["device_id"], kQd.toStdString());
            EXPECT_EQ(c["jobid"], "T");
            EXPECT_EQ(c["task_id"], "T");
            EXPECT_EQ(c["repeat"], "1");
            EXPECT_EQ(c["channel"], "2");
            EXPECT_EQ(c["flip_y"], false);
            // Compared as text, so the numbers have to be written with their decimal part.
            EXPECT_EQ(c["dimensions"].dump(), "[100.0,50.0]");
            EXPECT_FALSE(c.contains("origin_offset"));
            EXPECT_EQ(c["tolerance"], "0.1");  // the template's own fields pass
            EXPECT_EQ(t->progress, QStringLiteral("0.0"));
        }
    }
}

// Each added list is put in front of the queue as a block. A, B, C added singly end as C, B, A,
// while the batch X, Y added after A, B gives X, Y, A, B.
TEST_F(QueueTest, GroupsAddedOneByOneStandNewestFirstAndABatchKeepsItsOrder) {
    for (const char* id : {"A", "B", "C"}) queue().addCutTaskList({task(kQd, id)});
    QStringList ids;
    for (const auto& t : queue().cutTaskList) ids << *t->taskId;
    EXPECT_EQ(ids, (QStringList{"C", "B", "A"}));
    queue().resetData();
    queue().addCutTaskList({task(kQd, "A"), task(kQd, "B")});
    queue().addCutTaskList({task(kQd, "X"), task(kQd, "Y")});
    ids.clear();
    for (const auto& t : queue().cutTaskList) ids << *t->taskId;
    EXPECT_EQ(ids, (QStringList{"X", "Y", "A", "B"}));
}

// With no entry for the machine there is no task to describe, so the stop carries nothing but the
// device id. Without a device id nothing can be addressed and nothing is sent.
TEST_F(QueueTest, CommandForAMachineWithoutEntriesIsAStopWithOnlyTheDeviceId) {
    queue().cutTaskTest(kQd);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["subject"], "Ctrl.Task.Stop");
    EXPECT_EQ(sent[0]["content"].dump(), R"({"device_id":"usb-D"})");
    sent.clear();
    queue().cutTaskTest(std::nullopt);
    EXPECT_TRUE(sent.empty());
}

// The progress is reset when the cut is sent; otherwise the repeated task would appear complete
// from its first moment.
TEST_F(QueueTest, FinishedTaskRunsAgainFromZero) {
    auto t = current(CutTaskStatus::finish.number);
    t->progress = QStringLiteral("1");
    queue().startCuttingTask(t);
    EXPECT_EQ(t->progress, QStringLiteral("0.0"));
    EXPECT_EQ(lastSubject(), "Ctrl.Task.RunSvg");
}

// Whether the machine is busy depends on the status of its current task, not just on the running
// flag: the flag is false here, yet the paused first task still blocks the second. Once the first
// is finished, the second takes its place as current task.
TEST_F(QueueTest, BusyWhilePausedButAcceptedWhenFinished) {
    auto first = current(CutTaskStatus::pause.number);
    auto second = task(kQd, "S2");
    queue().addCutTaskList({second});
    queue().startCuttingTask(second);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(queue().workTask(kQd), first);
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("THE_CURRENT_MACHINE_IS_BUSY")));
    first->status = CutTaskStatus::finish.number;
    queue().startCuttingTask(second);
    EXPECT_EQ(queue().workTask(kQd), second);
    EXPECT_EQ(lastSubject(), "Ctrl.Task.RunSvg");
    EXPECT_EQ(sent.back()["content"]["task_id"], "S2");
}

// Three cases in a row: a status that reports no material refuses the start with a toast, a
// machine without any status is not checked and cuts, and an empty device list makes the start do
// nothing.
TEST_F(QueueTest, MissingMaterialRefusesAndADeviceWithoutStatusIsNotChecked) {
    auto t = current(CutTaskStatus::ready.number);
    DeviceManager::instance().devices[0].status = DeviceStatusModel::fromJson(statusJson(kQd, false));
    queue().startCuttingTask(t);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(t->status, 0);
    EXPECT_EQ(EasyLoading::currentText(),
              StringExt::localString(QStringLiteral("PLEASE_USE_THE_ADVANCED_MATERIAL_BEFORE_CUTTING")));
    // Removes the status entirely, which is not the same as a status saying that material is
    // missing.
    DeviceManager::instance().devices[0].status.reset();
    queue().startCuttingTask(t);
    EXPECT_EQ(lastSubject(), "Ctrl.Task.RunSvg");
    // No machine at all: nothing happens.
    DeviceManager::instance().devices.clear();
    sent.clear();
    auto other = task(kQd, "O");
    queue().startCuttingTask(other);
    EXPECT_TRUE(sent.empty());
}

// The rows run against one task in order and build on each other: the last one has no task_count
// and expects the "2" left by the row before.
TEST_F(QueueTest, ProgressTextsAndTheirGuards) {
    auto t = current(CutTaskStatus::processing.number, true);
    // Progress is cut to two decimals, not rounded, hence 0.28 for 29 of 100. A missing progress
    // or a total of 0 gives "0.0", so no division by zero takes place.
    const std::vector<std::tuple<Json, QString, QString>> rows = {
        {{{"progress", 37}, {"total", 100}, {"task_count", 1}}, "0.37", "1"},
        {{{"progress", 100}, {"total", 100}, {"task_count", 2}}, "1.0", "2"},
        {{{"progress", 29}, {"total", 100}, {"task_count", 2}}, "0.28", "2"},  // 0.29 × 100 is 28.999…
        {{{"total", 4}, {"task_count", 2}}, "0.0", "2"},                      // no progress counts 0
        {{{"progress", 3}, {"total", 0}, {"task_count", 2}}, "0.0", "2"},      // total 0
        {{{"progress", 1}, {"total", 4}}, "0.25", "2"},                        // no count keeps the last
    };
    for (const auto& [content, progress, count] : rows) {
        event("Event.Task.Progress", kQd, content);
        EXPECT_EQ(t->progress, progress) << content.dump();
        EXPECT_EQ(t->taskCount, count) << content.dump();
    }
    // With the running flag down a progress event is ignored, so a late one cannot overwrite the
    // value: 0.25 stays although 90 of 100 is reported.
    queue().runningMap.insert(kQd, false);
    event("Event.Task.Progress", kQd, {{"progress", 90}, {"total", 100}, {"task_count", 1}});
    EXPECT_EQ(t->progress, QStringLiteral("0.25"));
    event("Event.Task.Completed", kQd, Json::object());
    // Completion writes "1", while a progress of 100 out of 100 gives "1.0"; code comparing these
    // texts has to expect both. The count, missing from this event, keeps its last value.
    EXPECT_EQ(t->progress, QStringLiteral("1"));
    EXPECT_EQ(t->taskCount, QStringLiteral("2"));
}

// The queued task was never made current, so the events have no task to change. The machine's flag
// still follows them, up on started and down on completed.
TEST_F(QueueTest, TaskEventForAMachineWithoutCurrentTaskOnlyMovesItsRunningFlag) {
    auto idle = task(kQd, "I");
    queue().addCutTaskList({idle});
    event("Event.Task.Started", kQd);
    EXPECT_TRUE(queue().isRunning(kQd));
    EXPECT_EQ(idle->status, 0);
    event("Event.Task.Completed", kQd, {{"task_count", 1}});
    EXPECT_FALSE(queue().isRunning(kQd));
    EXPECT_EQ(idle->status, 0);
}

// While the machine runs, clearing just marks the current task allDelete and asks for a stop. Both
// entries remain until the reply, because the stop has to name the task and the machine is still
// cutting it.
TEST_F(QueueTest, ClearWhileRunningStopsOnceAndRemovesOnTheReply) {
    auto t = current(CutTaskStatus::processing.number, true);
    queue().addCutTaskList({task(kQd, "other")});
    queue().clearCutTaskList(kQd);
    ASSERT_EQ(subjects(), std::vector<std::string>{"Ctrl.Task.Stop"});
    EXPECT_EQ(sent[0]["content"]["task_id"], "T");  // the full content
    EXPECT_EQ(t->status, CutTaskStatus::allDelete.number);
    EXPECT_EQ(queue().tasksOf(kQd).size(), 2);
    stopReply(kQd);
    EXPECT_TRUE(queue().tasksOf(kQd).isEmpty());
    EXPECT_FALSE(queue().workTask(kQd));
    // The removal after the reply must not send a second stop.
    EXPECT_EQ(sent.size(), 1u);
}

// When idle there is no reply to wait for. The entries are removed first and the stop is sent
// afterwards, which is why it holds only the device id.
TEST_F(QueueTest, ClearWhenIdleRemovesAtOnceAndStillSendsAStop) {
    current(CutTaskStatus::finish.number);
    queue().clearCutTaskList(kQd);
    EXPECT_TRUE(queue().tasksOf(kQd).isEmpty());
    EXPECT_FALSE(queue().workTask(kQd));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["content"].dump(), R"({"device_id":"usb-D"})");
}

// A paused task still occupies the machine, so it is marked delete_ and stays queued and current
// until the stop is confirmed.
TEST_F(QueueTest, DeletingAPausedCurrentTaskWaitsForTheStopReply) {
    auto t = current(CutTaskStatus::pause.number);
    queue().deleteTask(t);
    EXPECT_EQ(t->status, CutTaskStatus::delete_.number);
    EXPECT_EQ(lastSubject(), "Ctrl.Task.Stop");
    EXPECT_EQ(queue().tasksOf(kQd).size(), 1);
    // The stop reply names the machine through reply_mid when its content has no id.
    inject({{"mid", "r"}, {"reply_mid", kQd.toStdString()}, {"reply_subject", "Ctrl.Task.Stop"},
            {"content", {{"device_id", ""}}}});
    EXPECT_TRUE(queue().tasksOf(kQd).isEmpty());
    EXPECT_FALSE(queue().workTask(kQd));
}

// A waiting machine whose button is released reruns its current task. After the deletion there is
// none, and the queue must not pick the remaining entry K in its place.
TEST_F(QueueTest, DeletingAFinishedCurrentTaskForgetsItSoTheNextWaitCutsNothing) {
    auto t = current(CutTaskStatus::finish.number);
    auto keep = task(kQd, "K");
    queue().addCutTaskList({keep});
    queue().deleteTask(t);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(queue().workTask(kQd));
    workStatus(kQd, "Wait");
    inject(statusJson(kQd, true, false));
    EXPECT_TRUE(sent.empty());
}

// The rerun needs two things in order: the machine reports Wait, then a status arrives with the
// button no longer held. Starting it sets the stored work status to Ready, so the next identical
// status finds no Wait and cuts nothing.
TEST_F(QueueTest, StartRequestRerunsTheCurrentTaskOncePerWait) {
    auto t = current(CutTaskStatus::finish.number);
    workStatus(kQd, "Wait");
    inject(statusJson(kQd, true, true));  // the button still held: nothing
    EXPECT_TRUE(sent.empty());
    inject(statusJson(kQd, true, false));
    EXPECT_EQ(subjects(), std::vector<std::string>{"Ctrl.Task.RunSvg"});
    EXPECT_EQ(queue().currentDeviceWorkStatusModel(kQd)->content.workStatus, QStringLiteral("Ready"));
    inject(statusJson(kQd, true, false));
    EXPECT_EQ(sent.size(), 1u);
}

// The named machine is not in the list, and the lookup must not fall back to the first entry. kQd
// therefore keeps its loaded material.
TEST_F(QueueTest, AStatusOfAnUnlistedMachineChangesNoOtherMachine) {
    inject(statusJson(QStringLiteral("usb-new"), false));
    const auto& d = DeviceManager::instance().devices[0];
    // Stops the test before the nested optionals are read in the next check.
    ASSERT_TRUE(d.status && d.status->content && d.status->content->status);
    EXPECT_EQ(d.status->content->status->buttonPaper, true);
    // A status without its data clears only the machine it names.
    inject({{"mid", "m"}, {"subject", "Event.Dev.DevStatus"}, {"content", {{"device_id", "usb-new"}}}});
    EXPECT_TRUE(DeviceManager::instance().devices[0].status.has_value());
}

// Losing the connection empties the machine's tasks and calls the page's hook exactly once. A stop
// is still sent, as with clearing an idle machine.
TEST_F(QueueTest, DisconnectClearsTheMachineAndTellsTheOpenPage) {
    current(CutTaskStatus::ready.number);
    int told = 0;
    queue().disconnectCallback = [&] { ++told; };
    inject({{"mid", "c"}, {"subject", "Event.Dev.ConnectStatus"},
            {"content", {{"connect_status", "DisConnection"}, {"device_id", kQd.toStdString()}}}});
    EXPECT_TRUE(queue().tasksOf(kQd).isEmpty());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(lastSubject(), "Ctrl.Task.Stop");
}
