// The queue and the TASK dialog against the stand-in driver service: jobs move only when the test
// advances them, so every step is awaited on the app's own state.
#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "cutqueue_fixture.h"
#include "core/device/device_message.h"
#include "support/simulated_driver.h"
#include "pages/device/cut_task/cut_task_list_controller.h"
#include "pages/device/cut_task/cut_task_list_view.h"
#include "widgets/dropdown/dropdown_menu_button.h"

namespace {
// The id is "usb-" followed by the serial, so it has to match the SN0001 loaded by the scenarios.
const QString kUsb = QStringLiteral("usb-SN0001");
}

// Runs the app's real sending path against the simulated service. The order of calls matters: load
// a scenario so that machines exist, connect so that the device manager lists them, then add the
// task and open the dialog. From there the tests click widgets and advance the job by hand.
// Messages come back asynchronously, so a state that depends on the machine is awaited, while one
// the app sets by itself is checked right after the click.
class EndToEnd : public CutQueueFixture {
protected:
    void SetUp() override {
        CutQueueFixture::SetUp();
        testdriver::start(_dir.path());
        // Replaces the sender set by the base fixture: texts are still recorded, but now also
        // passed on, and the service's own result is returned so the app sees a failed send.
        Cutterlink::setSender([this](const QString& text) {
            sent.push_back(Json::parse(text.toStdString()));
            return Cutterlink::sendToService(text);
        });
        // What an open device search does with a new connection.
        _connects = DeviceManager::instance().initSubscription<DeviceConnectEvent>(
            [](const QString&, const std::optional<ActiveDevice>& d) {
                // The device manager announces a new connection without listing it. Without this
                // subscriber the list would stay empty and connectUsb would time out.
                if (d) DeviceManager::instance().cutDeviceListUpdate(DeviceInfoModel::fromActiveDevice(*d));
            });
    }
    void TearDown() override {
        // The dialog goes while the application and the device manager it works with still exist,
        // and the service is shut down before the base class removes the sender and disposes of
        // the manager.
        view.reset();
        _connects.cancel();
        EXPECT_TRUE(Cutterlink::shutdown());
        CutQueueFixture::TearDown();
    }

    // One pass takes four ticks, which the progress values in the tests rely on: two ticks make
    // 0.5.
    void scenario(const char* mainctrl, bool paper = true) {
        const std::string s = std::string(R"({"op":"load_scenario","scenario":{"tick_ms":-1,"progress_ticks":4,"machines":[{"sn":"SN0001","product_name":"SimCutter","mainctrl":")") +
                              mainctrl + R"(","paper":)" + (paper ? "true" : "false") + "}]}}";
        ASSERT_EQ(control(s), 0);
    }
    int control(const std::string& json) { return Cutterlink::simControl(QString::fromStdString(json)); }
    // Success only means the command was accepted. The resulting progress arrives as messages, so
    // callers wait for it afterwards.
    void advance(int n) { ASSERT_EQ(control(R"({"op":"advance","count":)" + std::to_string(n) + "}"), 0); }

    void connectUsb() {
        Cutterlink::sendDriverMessage(DeviceMessage::devConnectByUsb(kUsb));
        // Being listed is not enough: the wait also asks for a status, so that a test starts with
        // the machine's paper and button state known.
        ASSERT_TRUE(testutil::waitUntil([] {
            const auto& d = DeviceManager::instance().devices;
            return !d.isEmpty() && d[0].status.has_value();
        }));
    }
    // A two-pass task added as the output page adds it, and the dialog opened on its machine.
    CutTaskPtr addAndOpen(CutTaskPtr t) {
        // Queued before the dialog is built, so the card is there when it opens. A task added
        // later needs the controller to reload its list.
        queue().addCutTaskList({t});
        view = std::make_unique<CutTaskListView>(kUsb);
        // An empty poster drops the job records instead of letting them be posted.
        view->controller()->recordPoster = [](const Json&) {};
        view->resize(1200, 860);
        // Needed for the visibility checks as well as the clicks: a Qt child widget does not count
        // as visible until its window is shown.
        view->show();
        return t;
    }
    // Looks the card up on each call, so no test holds a pointer across a change of the list. It
    // is null when there are no cards, and statusText must not be called then.
    CutTaskCard* card() { return view->cards().isEmpty() ? nullptr : view->cards()[0]; }
    bool waitStatus(const CutTaskPtr& t, const CutTaskStatus& s) {
        return testutil::waitUntil([&] { return t->status == s.number; });
    }
    QString statusText() { return card()->statusLabel()->text(); }
    // Expected texts go through the same lookup as the app's, so the checks hold in whatever
    // language is active.
    static QString key(const char* k) { return StringExt::localString(QString::fromLatin1(k)); }

    std::unique_ptr<CutTaskListView> view;

private:
    QTemporaryDir _dir;
    EventSubscription _connects;
};

TEST_F(EndToEnd, TwoPassTaskRunsPausesResumesAndRerunsFromTheMachinesStartButton) {
    scenario("S");
    connectUsb();
    auto t = addAndOpen(task(kUsb, "two", "2"));
    ASSERT_TRUE(card());
    EXPECT_EQ(statusText(), key("READY"));
    EXPECT_EQ(card()->percentLabel()->text(), "0%");
    QTest::mouseClick(card()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitStatus(t, CutTaskStatus::processing));
    ASSERT_TRUE(testutil::waitUntil([&] { return queue().isRunning(kUsb); }));
    EXPECT_EQ(statusText(), key("IN_PROGRESS"));
    EXPECT_EQ(card()->actionButton()->text(), key("PAUSE"));

    advance(2);
    // Two of four ticks put pass one at 0.5. The label shows the whole job, 0.5 of 2 passes, hence
    // 25%.
    ASSERT_TRUE(testutil::waitUntil([&] { return t->progress == "0.5"; }));
    EXPECT_EQ(card()->percentLabel()->text(), "25%");
    EXPECT_EQ(card()->passesLabel()->text(), "1/2");
    advance(5);
    // Progress alone would be ambiguous, because pass one also goes through 0.75 at its third
    // tick. With the pass count at 2 it can only be tick seven: 1.75 of 2 passes is 87.5%, shown
    // as 88%.
    ASSERT_TRUE(testutil::waitUntil([&] { return t->progress == "0.75" && t->taskCount == "2"; }));
    EXPECT_EQ(card()->percentLabel()->text(), "88%");
    EXPECT_EQ(card()->passesLabel()->text(), "2/2");

    // PAUSE and RECOVERY follow the machine's Suspend and Recovered.
    QTest::mouseClick(card()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return t->status == CutTaskStatus::pause.number && !queue().isRunning(kUsb); }));
    EXPECT_EQ(statusText(), key("PAUSE"));
    EXPECT_EQ(card()->actionButton()->text(), key("RECOVERY"));
    EXPECT_FALSE(view->bladeResetButton()->isEnabled());
    QTest::mouseClick(card()->actionButton(), Qt::LeftButton);
    // A resumed task gets the status restart rather than processing, although both show the same
    // label. Waiting for processing here would time out.
    ASSERT_TRUE(testutil::waitUntil([&] { return t->status == CutTaskStatus::restart.number && queue().isRunning(kUsb); }));
    EXPECT_EQ(statusText(), key("IN_PROGRESS"));

    // Seven of the eight ticks are used, so three are more than enough to finish.
    advance(3);
    ASSERT_TRUE(waitStatus(t, CutTaskStatus::finish));
    EXPECT_EQ(statusText(), key("DONE"));
    EXPECT_EQ(card()->percentLabel()->text(), "100%");
    EXPECT_EQ(card()->actionButton()->text(), key("START"));
    EXPECT_FALSE(queue().isRunning(kUsb));

    // The machine's start button runs the current task again.
    sent.clear();
    ASSERT_EQ(control(R"({"op":"press_start","sn":"SN0001"})"), 0);
    ASSERT_TRUE(waitStatus(t, CutTaskStatus::processing));
    // The clear before the press makes this exact: one press sends one job and nothing else.
    EXPECT_EQ(subjects(), std::vector<std::string>{"Ctrl.Task.RunSvg"});
    EXPECT_EQ(t->progress, "0.0");
}

TEST_F(EndToEnd, PausedTaskDeletedLeavesAtOnceAndIsDroppedOnTheStopReplyThenClear) {
    scenario("S");
    connectUsb();
    auto t = addAndOpen(task(kUsb, "del", "1"));
    queue().addCutTaskList({task(kUsb, "keep", "1")});
    // The second task was queued behind the open dialog's back, so its list is loaded again. The
    // newest task comes first, which puts "keep" at index 0 and "del" at index 1.
    view->controller()->initDevicesAndTaskList();
    ASSERT_EQ(view->cards().size(), 2);
    QTest::mouseClick(view->cards()[1]->actionButton(), Qt::LeftButton);
    // The machine's answers (reply, Started, Suspend) each move the task: wait for the last of them.
    ASSERT_TRUE(testutil::waitUntil([&] { return t->status == CutTaskStatus::processing.number && queue().isRunning(kUsb); }));
    QTest::mouseClick(view->cards()[1]->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return t->status == CutTaskStatus::pause.number && !queue().isRunning(kUsb); }));
    QTest::mouseClick(view->cards()[1]->deleteButton(), Qt::LeftButton);
    // Checked without waiting, since the card goes with the click. The queue keeps the task until
    // the stop reply arrives, which is why the next line has to wait.
    EXPECT_EQ(view->cards().size(), 1);
    ASSERT_TRUE(testutil::waitUntil([&] { return queue().tasksOf(kUsb).size() == 1; }));
    EXPECT_FALSE(queue().workTask(kUsb));
    QTest::mouseClick(view->clearButton(), Qt::LeftButton);
    // Clearing needs no reply from the machine: the queue is empty as soon as the click returns.
    EXPECT_TRUE(queue().tasksOf(kUsb).isEmpty());
    EXPECT_TRUE(view->noDataLabel()->isVisible());
    EXPECT_EQ(lastSubject(), "Ctrl.Task.Stop");
}

TEST_F(EndToEnd, PrintThenCutReadsTheMarksFirstAndSendsTheOffset) {
    for (const char* kind : {"S", "G"}) {
        SCOPED_TRACE(kind);
        // The view goes before the data it shows. Both rounds use the same device id, so leftovers
        // from the first would be taken for the second's.
        view.reset();
        queue().resetData();
        DeviceManager::instance().devices.clear();
        scenario(kind);
        connectUsb();
        // The cast is valid because markTask always builds this type. It is needed to read
        // isSeekMarkRunning, which is checked below.
        auto t = std::static_pointer_cast<CutTaskSeekMarkSvgModel>(markTask(kUsb, kind));
        addAndOpen(t);
        sent.clear();
        QTest::mouseClick(card()->actionButton(), Qt::LeftButton);
        ASSERT_FALSE(subjects().empty());
        EXPECT_EQ(subjects()[0], "Ctrl.Action.SeekMark");
        // The machine's answer waits in the event queue until the test lets it in.
        EXPECT_TRUE(t->isSeekMarkRunning);
        EXPECT_EQ(statusText(), key("READING_MARK"));
        EXPECT_FALSE(card()->actionButton()->isEnabled());
        // The job goes out only once the marks have been read, so its arrival also shows that the
        // reply was handled.
        ASSERT_TRUE(testutil::waitUntil([&] { return lastSubject() == "Ctrl.Task.RunSvg"; }));
        const Json& c = sent.back()["content"];
        // The task was built with 100 by 50, so these dimensions replaced its own. Comparing the
        // dumped text also pins the rounding to one decimal.
        EXPECT_EQ(c["dimensions"].dump(), "[595.3,841.9]");
        // The offset depends on the controller kind, with the last two values 1.0 for S and 300.0
        // for G, so neither branch can stand in for the other.
        const Json expected = std::string(kind) == "S" ? Json::parse("[-12.0,-13.0,0.0,1.0,1.0]")
                                                       : Json::parse("[10.0,10.0,0.0,300.0,300.0]");
        EXPECT_EQ(c["origin_offset"], expected);
        ASSERT_TRUE(waitStatus(t, CutTaskStatus::processing));
        EXPECT_TRUE(card()->actionButton()->isEnabled());
        EXPECT_FALSE(view->errorBanner()->isVisible());
        DeviceManager::instance().disconnectedDevices();
        // Waits for the disconnection to come through; arriving late, it would hit the next
        // round's machine, which has the same id.
        ASSERT_TRUE(testutil::waitUntil([] { return DeviceManager::instance().devices.isEmpty(); }));
    }
}

TEST_F(EndToEnd, AFailedMarkReadingShowsTheBanner) {
    scenario("S");
    connectUsb();
    // A count of 1 makes just the next reading fail.
    ASSERT_EQ(control(R"({"op":"fail_next_seek_mark","count":1})"), 0);
    auto t = addAndOpen(markTask(kUsb, "m"));
    QTest::mouseClick(card()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return view->errorBanner()->isVisible(); }));
    // The task is back at its initial status, so it can be started again, and no job was sent
    // without its marks.
    EXPECT_EQ(t->status, 0);
    EXPECT_EQ(statusText(), key("READY"));
    EXPECT_NE(lastSubject(), "Ctrl.Task.RunSvg");
}

TEST_F(EndToEnd, UnpluggingMidRunClearsTheEntriesAndResetsThePage) {
    scenario("S");
    connectUsb();
    auto t = addAndOpen(task(kUsb, "run", "1"));
    QTest::mouseClick(card()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitStatus(t, CutTaskStatus::processing));
    // One tick of four leaves the pass unfinished, so the cable is pulled in the middle of a job.
    advance(1);
    ASSERT_EQ(control(R"({"op":"unplug_usb","sn":"SN0001"})"), 0);
    // Only the queue is awaited. The checks below run at once, so the device list and the page
    // must have been reset by the same point.
    ASSERT_TRUE(testutil::waitUntil([&] { return queue().tasksOf(kUsb).isEmpty(); }));
    EXPECT_TRUE(DeviceManager::instance().devices.isEmpty());
    EXPECT_FALSE(queue().workTask(kUsb));
    EXPECT_FALSE(view->controller()->selectDeviceId);
    EXPECT_TRUE(view->controller()->taskList.isEmpty());
    EXPECT_TRUE(view->noDataLabel()->isVisible());
    EXPECT_FALSE(view->deviceDropdown());
}

TEST_F(EndToEnd, TheSelectorSwitchesToTheOtherMachineAndBackAfterATaskIsDone) {
    const QString other = QStringLiteral("usb-SN0002");
    // Written out here because scenario() loads a single machine. A pass takes two ticks in this
    // one.
    ASSERT_EQ(control(R"({"op":"load_scenario","scenario":{"tick_ms":-1,"progress_ticks":2,"machines":[)"
                      R"({"sn":"SN0001","product_name":"SimCutter","mainctrl":"S","paper":true},)"
                      R"({"sn":"SN0002","product_name":"SimCutter","mainctrl":"S","paper":true}]}})"),
              0);
    connectUsb();
    Cutterlink::sendDriverMessage(DeviceMessage::devConnectByUsb(other));
    ASSERT_TRUE(testutil::waitUntil([] {
        const auto& d = DeviceManager::instance().devices;
        // connectUsb waited for the first machine only, so both are checked here before the dialog
        // opens.
        return d.size() == 2 && d[0].status && d[1].status;
    }));
    auto t = addAndOpen(task(kUsb, "done", "1"));
    QTest::mouseClick(card()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitStatus(t, CutTaskStatus::processing));
    advance(4);
    ASSERT_TRUE(waitStatus(t, CutTaskStatus::finish));
    // The task's status can change before the card is redrawn, so the label gets a wait of its
    // own.
    ASSERT_TRUE(testutil::waitUntil([&] { return statusText() == key("DONE"); }));

    // Picks the machine's entry in the selector's list with the mouse, as a user does.
    const auto pick = [&](const QString& deviceId) {
        DropdownMenuButton* menu = view->deviceDropdown();
        ASSERT_TRUE(menu);
        const auto& devices = view->controller()->deviceList;
        int index = -1;
        // Newest first would suggest an order, but the row is searched by id so that the test does
        // not depend on it. The controller's list and the popup's rows share the same indexes.
        for (int i = 0; i < devices.size(); ++i)
            if (devices[i].deviceId == deviceId) index = i;
        ASSERT_GE(index, 0);
        QTest::mouseClick(menu, Qt::LeftButton);
        ASSERT_TRUE(testutil::waitUntil([&] { return menu->popupWindow() != nullptr; }));
        QAbstractItemView* list = menu->view();
        // visualRect is in viewport coordinates, so the click below has to go to the viewport and
        // not to the list itself.
        const QPoint cell = list->visualRect(list->model()->index(index, 0)).center();
        // A release just after the list opened counts as the opening click's: click until it closes.
        for (int i = 0; i < 20 && menu->popupWindow(); ++i) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
            testutil::waitUntil([&] { return menu->popupWindow() == nullptr; }, 300);
        }
        ASSERT_TRUE(testutil::waitUntil([&] { return view->controller()->selectDeviceId == deviceId; }));
        testutil::drainEvents();
        // Fetched anew instead of using `menu`, since the selection may have led to a new
        // selector.
        ASSERT_TRUE(view->deviceDropdown());
        EXPECT_EQ(view->deviceDropdown()->currentText(), devices[index].value);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A fatal assertion inside the lambda only leaves the lambda; the wrapper makes it end the
        // test too.
        ASSERT_NO_FATAL_FAILURE(pick(other));
        EXPECT_TRUE(view->controller()->taskList.isEmpty());
        EXPECT_TRUE(view->noDataLabel()->isVisible());
        ASSERT_NO_FATAL_FAILURE(pick(kUsb));
        ASSERT_EQ(view->cards().size(), 1);
        // Compares the task object itself, not its values: switching away and back must show the
        // same finished task, not a rebuilt copy.
        EXPECT_EQ(card()->record(), t);
        EXPECT_EQ(statusText(), key("DONE"));
    }
}
