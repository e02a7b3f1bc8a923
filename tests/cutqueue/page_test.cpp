/*
 * Exercises the cut task dialog, view and controller together, on top of the queue fixture.
 * PageTest::open builds the view and replaces its record poster and link launcher with recorders,
 * while a manual ticker stands in for real time. Tests act through button clicks or controller
 * calls, feed device messages in with inject, and check the sent commands, toasts, cards and error
 * banner. The view hooks itself into the shared queue, so it has to be destroyed before the
 * fixture is torn down.
 */
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "cutqueue_fixture.h"
#include "pages/device/cut_task/cut_task_list_controller.h"
#include "pages/device/cut_task/cut_task_list_view.h"
#include "pages/main_window/main_window_controller.h"
#include <QLabel>
#include "support/manual_ticker.h"
#include "widgets/dropdown/dropdown_menu_button.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {
const QString kPa = QStringLiteral("usb-A");
const QString kPb = QStringLiteral("usb-B");
}  // namespace

TEST(CutTaskCardFigures, ProgressPercentAndPasses) {
    struct Row {
        const char* repeat;
        const char* pass;
        const char* progress;
        const char* percent;
        const char* passes;
    };
    const std::vector<Row> rows = {
        {"2", "2", "0.5", "75%", "2/2"},  {"1", "0", "0.0", "0%", "0/1"},   {"1", "1", "0.37", "37%", "1/1"},
        {"2", "1", "1", "50%", "1/2"},    {"0", "1", "0.5", "0%", "1/0"},   {"x", "1", "0.5", "0%", "1/x"},
        {"3", "2", "0.29", "43%", "2/3"}, {"1", "null", "0.4", "40%", "0/1"},
    };
    for (const auto& r : rows) {
        CutTaskListSvgModel t;
        // Must come before the repeat is set, because a fresh record has no arguments to write
        // into.
        t.cutArgs = CutTaskListArgs{};
        t.cutArgs->repeat = QString::fromLatin1(r.repeat);
        t.taskCount = QString::fromLatin1(r.pass);
        t.progress = QString::fromLatin1(r.progress);
        SCOPED_TRACE(std::string(r.repeat) + " " + r.pass + " " + r.progress);
        EXPECT_EQ(CutTaskListController::progressPercent(t), QString::fromLatin1(r.percent));
        EXPECT_EQ(CutTaskListController::passesText(t), QString::fromLatin1(r.passes));
    }
}

class PageTest : public CutQueueFixture {
protected:
    void SetUp() override {
        CutQueueFixture::SetUp();
        // Created before a view exists, so the waiting times of the page run on the manual clock
        // from the start.
        ticks = std::make_unique<ManualTickerScope>();
    }
    void TearDown() override {
        // The view goes first, while the ticker and the queue it uses are still there.
        view.reset();
        ticks.reset();
        CutQueueFixture::TearDown();
    }
    // Assigning to `view` constructs the new dialog before the old one is destroyed. Closing a
    // dialog clears hooks on the shared queue, so a test that opens twice calls view.reset() in
    // between.
    CutTaskListView& open(std::optional<QString> id = std::nullopt) {
        view = std::make_unique<CutTaskListView>(id);
        view->resize(1200, 860);
        // Both hooks are set after construction and before show(), so anything posted from the
        // constructor would not be recorded here.
        view->controller()->recordPoster = [this](const Json& r) { records.push_back(r["behaviorCode"]); };
        view->controller()->urlLauncher = [this](const QString& url) {
            opened << url;
            return true;
        };
        // Needed by the isVisible() checks: Qt reports a child as hidden as long as its window has
        // not been shown.
        view->show();
        return *view;
    }
    CutTaskListController& ctl() { return *view->controller(); }
    void advance(int ms) { ticks->ticker->advance(ms); }

    std::unique_ptr<ManualTickerScope> ticks;
    std::unique_ptr<CutTaskListView> view;
    std::vector<Json> records;
    QStringList opened;
};

TEST_F(PageTest, OpenedWithoutIdPicksTheMachineThatHasTasks) {
    addMachine(kPa, QStringLiteral("SN-A"));  // listed second
    addMachine(kPb, QStringLiteral("SN-B"));  // listed first, no tasks
    queue().addCutTaskList({task(kPa, "1"), task(kPa, "2")});
    // No id is given and the first listed machine has no tasks, so the page must look past index 0
    // to find kPa at index 1.
    open();
    EXPECT_EQ(ctl().selectDeviceId, kPa);
    EXPECT_EQ(ctl().taskList.size(), 2);
    EXPECT_EQ(view->cards().size(), 2);
    EXPECT_EQ(view->deviceDropdown()->currentText(), CutTaskListController::_getDeviceName(DeviceManager::instance().devices[1]));
    EXPECT_FALSE(view->noDataLabel()->isVisible());
    // The dropdown switches machines.
    ctl().selectDevice(ctl().deviceList[0]);
    EXPECT_EQ(ctl().selectDeviceId, kPb);
    EXPECT_TRUE(view->noDataLabel()->isVisible());
}

TEST_F(PageTest, AMachineWithoutStatusShowsNoData) {
    // The last argument leaves the machine without a status. The queued task is then not shown,
    // and the load button is hidden too, until a first status arrives.
    addMachine(kPa, QStringLiteral("SN-A"), "S", std::nullopt);
    queue().addCutTaskList({task(kPa, "1")});
    open(kPa);
    EXPECT_TRUE(view->noDataLabel()->isVisible());
    EXPECT_FALSE(view->loadButton()->isVisible());
    // A status without material makes the list appear and enables loading, while unloading stays
    // disabled as there is nothing to unload.
    inject(statusJson(kPa, false));
    EXPECT_FALSE(view->noDataLabel()->isVisible());
    EXPECT_TRUE(view->loadButton()->isEnabled());
    EXPECT_FALSE(view->unloadButton()->isEnabled());
}

// Over USB the name ends in the last four characters of the serial number, so SN12345 gives 2345;
// the Bluetooth name carries SN777 in full.
TEST_F(PageTest, DeviceNamesByMedium) {
    addMachine(kPa, QStringLiteral("SN12345"), "S", true, false);
    addMachine(kPb, QStringLiteral("SN777"), "S", true, true);
    const auto& d = DeviceManager::instance().devices;
    EXPECT_EQ(CutTaskListController::_getDeviceName(d[1]), QStringLiteral("SimCutter_2345(USB)"));
    EXPECT_EQ(CutTaskListController::_getDeviceName(d[0]),
              QStringLiteral("SimCutter_Cut-SN777(") + StringExt::localString(QStringLiteral("BLUETOOTH")) + ")");
}

// A load blocks further loads for 2000 ms and a blade reset blocks both loading and unloading for
// 6000 ms. Each limit is probed one millisecond before it, where the call is swallowed, and
// exactly on it, where the call passes.
TEST_F(PageTest, LoadDebounceAndBladeResetBlockOnTheInjectedClock) {
    addMachine(kPa, QStringLiteral("SN-A"), "S", false);
    queue().addCutTaskList({task(kPa, "1")});
    open(kPa);
    QTest::mouseClick(view->loadButton(), Qt::LeftButton);
    QTest::mouseClick(view->loadButton(), Qt::LeftButton);
    EXPECT_EQ(subjects(), std::vector<std::string>{"Ctrl.Action.Load"});
    advance(1999);
    ctl().loadEvent();
    EXPECT_EQ(sent.size(), 1u);
    advance(1);
    ctl().loadEvent();
    EXPECT_EQ(sent.size(), 2u);
    // Lets the block of the second load run out, so the waiting time measured next belongs to the
    // blade reset alone.
    advance(2000);
    sent.clear();
    ctl().goHomeEvent();
    EXPECT_EQ(subjects(), std::vector<std::string>{"Ctrl.Action.GoHome"});
    advance(5999);
    ctl().loadEvent();
    ctl().unloadEvent();
    EXPECT_EQ(sent.size(), 1u);
    advance(1);
    ctl().loadEvent();
    EXPECT_EQ(lastSubject(), "Ctrl.Action.Load");
    // Swallowed calls leave no record: three loads and one reset were accepted, and neither the
    // blocked loads nor the blocked unload appears.
    EXPECT_EQ(records, (std::vector<Json>{"LOADING", "LOADING", "RESET_BLADE", "LOADING"}));
}

// The record is posted for the request itself and does not depend on a command being sent, unlike
// the calls swallowed by the waiting time.
TEST_F(PageTest, UnloadingWithoutMaterialSendsNothingButPostsTheRecord) {
    addMachine(kPa, QStringLiteral("SN-A"), "S", false);
    open(kPa);
    ctl().unloadEvent();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(records, std::vector<Json>{"UNLOADING"});
}

TEST_F(PageTest, RefusalsToastAndSendNothing) {
    open();
    ctl().loadEvent();
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("NO_OUTPUT_MACHINE_SELECTED")));
    // The page was opened with no machine listed, so it is closed and opened again with kPa
    // selected for the next refusals.
    view.reset();
    addMachine(kPa, QStringLiteral("SN-A"), "S", true);
    open(kPa);
    ctl().loadEvent();
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("DO_NOT_LOAD_THE_MATERIALS_REPEATEDLY")));
    // The running flag alone is enough to refuse the reset; no task is queued or current here.
    queue().runningMap.insert(kPa, true);
    ctl().goHomeEvent();
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("THE_DEVICE_IS_PERFORMING_CUTTING_TASKS")));
    EXPECT_TRUE(sent.empty());
}

// The banner belongs to the last operated task. It survives a refused start of another task and
// goes away when the marks are read again, when that task is deleted, or when the list is cleared.
TEST_F(PageTest, BannerFollowsTheMarkStepAndGoesOnStartDeleteOrClear) {
    addMachine(kPa, QStringLiteral("SN-A"), "G", true);
    auto mark = markTask(kPa, "M");
    auto other = task(kPa, "O");
    queue().addCutTaskList({other});
    queue().addCutTaskList({mark});
    open(kPa);
    // The lambda returns nothing because ASSERT_TRUE leaves it by a plain return. A failure in it
    // ends the lambda but not the test around it.
    const auto failReading = [&] {
        ctl().taskSubsetEvent(mark, mark->status);
        inject({{"mid", "a"}, {"subject", "Event.Dev.ActionResult"},
                {"content", {{"active", "SeekMark"}, {"status", false}, {"device_id", kPa.toStdString()}}}});
        testutil::drainEvents();
        ASSERT_TRUE(view->errorBanner()->isVisible());
    };
    failReading();
    // A start refused for missing material leaves the banner.
    DeviceManager::instance().devices[0].status = DeviceStatusModel::fromJson(statusJson(kPa, false));
    ctl().taskSubsetEvent(other, other->status);
    EXPECT_TRUE(view->errorBanner()->isVisible());
    // Material has to be back before the next start, or that one would be refused as well and the
    // banner would stay.
    DeviceManager::instance().devices[0].status = DeviceStatusModel::fromJson(statusJson(kPa, true));
    // An accepted start hides it (the marks are being read again).
    ctl().taskSubsetEvent(mark, mark->status);
    EXPECT_FALSE(view->errorBanner()->isVisible());
    inject({{"mid", "a"}, {"subject", "Event.Dev.ActionResult"},
            {"content", {{"active", "SeekMark"}, {"status", false}, {"device_id", kPa.toStdString()}}}});
    testutil::drainEvents();
    ASSERT_TRUE(view->errorBanner()->isVisible());
    // Deleting the last operated task hides it.
    ctl().taskDelete(mark);
    EXPECT_FALSE(view->errorBanner()->isVisible());
    EXPECT_EQ(view->cards().size(), 1);
    mark = markTask(kPa, "M2");
    queue().addCutTaskList({mark});
    // The new task went straight into the queue, so the page is told to read its machines and
    // tasks again before it is operated.
    ctl().initDevicesAndTaskList();
    failReading();
    QTest::mouseClick(view->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(view->errorBanner()->isVisible());
    EXPECT_TRUE(queue().tasksOf(kPa).isEmpty());
    EXPECT_TRUE(view->noDataLabel()->isVisible());
}

TEST_F(PageTest, HelpLinkOpensTheConfiguredArticle) {
    open();
    ctl().openSeekMarkHelp();
    EXPECT_EQ(opened, QStringList{QString::fromLatin1(CutTaskListController::kDefaultSeekMarkHelp)});
}

// The status decides: a processing task is refused with a toast, a paused one is accepted. After
// an accepted deletion the card disappears at once, but the queue keeps the task until the machine
// has answered the stop.
TEST_F(PageTest, DeletingARunningTaskIsRefusedAndAPausedOneLeavesAtOnce) {
    addMachine(kPa, QStringLiteral("SN-A"));
    auto t = task(kPa, "1");
    queue().addCutTaskList({t});
    open(kPa);
    QTest::mouseClick(view->cards()[0]->actionButton(), Qt::LeftButton);
    ASSERT_EQ(t->status, CutTaskStatus::processing.number);
    QTest::mouseClick(view->cards()[0]->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("TASK_IN_PROGRESS_CANNOT_BE_DELETED")));
    EXPECT_EQ(view->cards().size(), 1);
    // A pause reported by the machine itself, which moves the task out of processing and so makes
    // it deletable.
    event("Event.Task.Suspend", kPa);
    ASSERT_EQ(t->status, CutTaskStatus::pause.number);
    QTest::mouseClick(view->cards()[0]->deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(view->cards().isEmpty());
    // Page and queue differ on purpose here: no card is left while the entry still waits for the
    // stop reply.
    EXPECT_EQ(queue().tasksOf(kPa).size(), 1);
    stopReply(kPa);
    EXPECT_TRUE(queue().tasksOf(kPa).isEmpty());
}

// The start handed the queue a callback that outlives the dialog. When the result arrives after
// closing, that callback must not touch the destroyed view, and the queue must still go on to the
// cut on its own.
TEST_F(PageTest, ClosingTheDialogEndsItsHooksAndTheLateCallbackReachesNothing) {
    addMachine(kPa, QStringLiteral("SN-A"), "S");
    auto mark = markTask(kPa, "M");
    queue().addCutTaskList({mark});
    open(kPa);
    ctl().taskSubsetEvent(mark, mark->status);
    EXPECT_TRUE(queue().refreshCallback);
    view.reset();
    EXPECT_FALSE(queue().refreshCallback);
    EXPECT_FALSE(queue().disconnectCallback);
    inject({{"mid", "a"}, {"subject", "Event.Dev.ActionResult"},
            {"content", {{"active", "SeekMark"}, {"status", true}, {"device_id", kPa.toStdString()}}}});
    testutil::drainEvents();
    EXPECT_EQ(lastSubject(), "Ctrl.Task.RunSvg");
}

TEST_F(PageTest, TheMainWindowsTaskButtonOpensTheDialogWithoutMachineAndKnowsWhileItIsOpen) {
    addMachine(kPa, QStringLiteral("SN-A"));
    queue().addCutTaskList({task(kPa, "1")});
    MainWindowController window;
    window.onInit();
    QPointer<QWidget> body;
    // Replaces the real dialog window and just keeps the body. Nobody owns that widget then, so
    // the test deletes it itself.
    window.dialogOpener = [&](QWidget*, QWidget* b) { body = b; };
    window._onMakingTaskPress(&context);
    auto* dialog = qobject_cast<CutTaskListView*>(body.data());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(window.isTaskListOpen);
    EXPECT_EQ(dialog->controller()->selectDeviceId, kPa);
    EXPECT_EQ(dialog->titleLabel()->text(), StringExt::localString(QStringLiteral("TASK")));
    EXPECT_EQ(dialog->box()->size(), QSize(1050, 776));
    // Destroying the body is what counts as closing; the window's open flag follows from it.
    delete dialog;
    EXPECT_FALSE(window.isTaskListOpen);
    // A newly listed machine rebuilds the window's view (its Equipment menu and task button).
    QObject owner;
    int rebuilds = 0;
    // The callback writes to a local counter, so it must not be called after the test has ended;
    // onClose below stops the notifications.
    window.registerRefresh(MainWindowController::kMainWindowView, &owner, [&] { ++rebuilds; });
    addMachine(kPb, QStringLiteral("SN-B"));
    EXPECT_EQ(rebuilds, 1);
    window.onClose();
    addMachine(kPb, QStringLiteral("SN-B"));
    EXPECT_EQ(rebuilds, 1);
}
