// The main window's controller: the menu actions, the session rules of the menus, the tab
// listener, the machine types, the quit path and the window's first show.
#include <QSignalSpy>
#include <typeinfo>

#include "core/application/user_interface_session.h"
#include "core/device/device_manager.h"
#include "core/event/canvas_event.h"
#include "core/event/layer_tool_event.h"
#include "core/event/user_interface_event.h"
#include "core/provider/font_provider.h"
#include "foundation/config/global_instance.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "widgets/modal_route/modal_route.h"
#include "main_window_fixture.h"
#include "support/test_util.h"

namespace {

// Reduces a posted event to a short name by trying its known types in turn, so that posts can be
// compared as plain strings. Among the tool bar actions only save has a name of its own. An event
// outside the table comes back as "other" or "other tool bar action", which no row expects, so a
// wrong post fails the comparison instead of going unnoticed.
QString eventName(const UserInterfaceEvent& e) {
    if (dynamic_cast<const CreateCanvasBoardEvent*>(&e)) return QStringLiteral("CreateCanvasBoardEvent");
    if (dynamic_cast<const UploadFileEvent*>(&e)) return QStringLiteral("UploadFileEvent");
    if (auto* a = dynamic_cast<const LayerToolBarActionEvent*>(&e))
        return a->action == LayerToolBarAction::save ? QStringLiteral("save") : QStringLiteral("other tool bar action");
    return QStringLiteral("other");
}

// What one index is expected to cause. An empty string means that nothing of that kind happens,
// and the two flags default to false, so that a row spells out just its own effect.
struct ActionRow {
    int index;
    const char* command;  // posted command, or ""
    const char* dialog;   // dialog class opened, or ""
    bool quits = false;
    bool opensUrl = false;
};

}  // namespace

TEST_F(MainWindowTest, EachActionPostsItsCommandOrOpensItsDialog) {
    const QString helpPage = QStringLiteral("https://help.example/start");
    GlobalInstance::instance().preferences()->setString(QString::fromLatin1(MainWindowController::kHelpPageKey), helpPage);
    QStringList posted, launched;
    controller->commandPoster = [&](const UserInterfaceEvent& e) { posted << eventName(e); };
    controller->urlLauncher = [&](const QString& url) {
        launched << url;
        return true;
    };
    // The indices -1 and 14 lie on either side of those with an effect: both must pass through
    // without a post, a dialog, a quit or a launched address.
    const ActionRow rows[] = {
        {-1, "", ""},
        {0, "CreateCanvasBoardEvent", ""},
        {1, "UploadFileEvent", ""},
        {2, "save", ""},
        {3, "", "", true},
        {4, "", "DeviceConnectWidget"},
        {5, "", "FirmwareUpdateWidget"},
        {6, "", "CalibrationView"},
        {7, "", "ResetParameters"},
        {8, "", "DeviceTestingView"},
        {9, "", ""},  // the guided tour: loads its texts first
        {10, "", "DialogCommonContentWidget"},  // the intro video in the dialog frame
        {11, "", "", false, true},
        {12, "", "ShortcutView"},
        {13, "", "AboutView"},
        {14, "", ""},
    };
    controller->videoPlayers = [] { return std::unique_ptr<VideoPlayer>(); };  // no real player here
    QWidget over;
    for (const ActionRow& row : rows) {
        SCOPED_TRACE(row.index);
        // The records are emptied before each row; otherwise the post of row 0 would still be in
        // the list when row 1 is compared.
        posted.clear();
        launched.clear();
        dialogs.clear();
        quitRequests = 0;
        controller->onItemSelected(row.index, &over);
        // The first character decides: "" starts with the terminating zero and gives an empty
        // list. Comparing whole lists also catches a second post or one from a row that should
        // post nothing.
        EXPECT_EQ(posted, *row.command ? QStringList{QString::fromLatin1(row.command)} : QStringList{});
        // Fatal on a mismatch, because dialogs[0] is read next and must exist.
        ASSERT_EQ(dialogs.size(), *row.dialog ? 1 : 0);
        if (*row.dialog) {
            EXPECT_EQ(dialogs[0].className, QString::fromLatin1(row.dialog));
            EXPECT_EQ(dialogs[0].context, &over);
        }
        EXPECT_EQ(quitRequests, row.quits ? 1 : 0);
        EXPECT_EQ(launched, row.opensUrl ? QStringList{helpPage} : QStringList{});
    }
}

TEST_F(MainWindowTest, TheDefaultOpenerShowsDialogsModalAndNotClosedByAnOutsideClick) {
    // A second controller, without the fixture's recording opener, so that the dialog really goes
    // through the default one and leaves an open route to look at.
    MainWindowController real;
    QWidget over;
    // The window becomes the owner of its central widget. Since this one lives on the stack,
    // takeCentralWidget() at the end hands it back before the scope destroys it.
    window->setCentralWidget(&over);
    window->show();
    real.onItemSelected(CommonToolAction::helpAbout, &over);
    ASSERT_EQ(ModalRoute::openRoutes().size(), 1);
    ModalRoute* route = ModalRoute::openRoutes().first();
    EXPECT_FALSE(route->options().barrierDismissible);
    EXPECT_TRUE(route->isModal());
    EXPECT_STREQ(route->page()->metaObject()->className(), "AboutView");
    window->takeCentralWidget();
}

TEST_F(MainWindowTest, MenusFollowTheSession) {
    struct Row {
        const char* name;
        std::function<std::shared_ptr<UserInterfaceSession>()> make;
        bool design;
    };
    const Row rows[] = {
        {"select", [] { return std::make_shared<SelectToolSession>(); }, true},
        {"pen", [] { return std::make_shared<PenToolSession>(); }, true},
        {"library", [] { return std::make_shared<MaterialLibraySession>(); }, false},
        {"space", [] { return std::make_shared<MySpaceSession>(); }, false},
        {"output", [] { return std::make_shared<CanvasOutputSession>(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The session goes through the dispatcher and the menus are read straight after, with no
        // wait between: the switch has to be complete when the dispatch returns.
        setSession(row.make());
        EXPECT_EQ(controller->isDesignSession(), row.design);
        QList<bool> file, device, help;
        for (const ItemModel& i : controller->fileItems()) file << i.enabled;
        for (const ItemModel& i : controller->deviceItems()) device << i.enabled;
        for (const ItemModel& i : controller->helpItems()) help << i.enabled;
        const bool d = row.design;
        // In the order New, import, Save, Exit, as the shortcuts below show. For "library" d is
        // false, which gives {false, false, false, true}: Exit stays usable in every session
        // tested here.
        EXPECT_EQ(file, (QList<bool>{d, d, d, true}));
        EXPECT_EQ(device, (QList<bool>{true, true, true, true, true}));
        // Of the Help entries just the first depends on the session; the Equipment entries above
        // do not depend on it at all.
        EXPECT_EQ(help, (QList<bool>{d, true, true, true}));
    }
    QStringList shortcuts;
    for (const ItemModel& i : controller->fileItems()) shortcuts << i.shortcut.value_or(QString());
    EXPECT_EQ(shortcuts, (QStringList{"Ctrl + N", "Ctrl + I", "Ctrl + S", "Ctrl + Q"}));
    QList<CommonToolAction> device;
    for (const ItemModel& i : controller->deviceItems()) device << i.action;
    // The order counts as well as the content: the new product test stands second, between
    // connecting and the firmware update.
    EXPECT_EQ(device, (QList<CommonToolAction>{CommonToolAction::deviceConnect, CommonToolAction::deviceNewProductTest,
                                               CommonToolAction::deviceOta, CommonToolAction::deviceCalibration,
                                               CommonToolAction::deviceReset}));
}

TEST_F(MainWindowTest, TheLibraryTabDisablesTheDesignItemsUntilTheReturnToTheCanvas) {
    controller->onReady();
    QObject owner;
    int refreshes = 0;
    // Five values taken at each refresh: the four File entries, then the first Help entry. In the
    // library that reads false, false, false, true, false, the single true being Exit.
    QList<bool> enabled;
    controller->registerRefresh(MainWindowController::kNavigatorMenus, &owner, [&] {
        ++refreshes;
        enabled.clear();
        for (const ItemModel& i : controller->fileItems()) enabled << i.enabled;
        enabled << controller->helpItems().first().enabled;
    });
    controller->selectTab(1);
    ASSERT_TRUE(testutil::waitUntil([&] { return refreshes == 1; }));
    EXPECT_EQ(enabled, (QList<bool>{false, false, false, true, false}));

    controller->selectTab(0);
    EXPECT_EQ(refreshes, 1);  // the menus follow after the session listeners, not at once
    ASSERT_TRUE(testutil::waitUntil([&] { return refreshes == 2; }));
    EXPECT_EQ(enabled, (QList<bool>{true, true, true, true, true}));
}

TEST_F(MainWindowTest, BackToTheCanvasTabGivesTheFolderSelectSessionWhateverToolWasActive) {
    controller->onReady();
    // The pen is active before the tab changes, so a return that merely restored the earlier
    // session would end in the pen and fail the check below.
    setSession(std::make_shared<PenToolSession>());
    controller->selectTab(1);
    EXPECT_TRUE(app->currentSessionType<MaterialLibraySession>());
    controller->selectTab(0);
    // Must hold before the next line, whose static_cast is valid only for a select session.
    ASSERT_TRUE(app->isSelectSession());
    EXPECT_EQ(static_cast<SelectToolSession&>(app->sessionCategory()).target, SelectorTarget::folder);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("onReady() index:1")));
    EXPECT_TRUE(log.contains(QStringLiteral("onReady() index:0")));
    // indexOf() finds the first occurrence, so the comparison also shows that no line for index 0
    // was logged ahead of the first one for index 1.
    EXPECT_LT(log.indexOf(QStringLiteral("onReady() index:1")), log.indexOf(QStringLiteral("onReady() index:0")));
}

TEST_F(MainWindowTest, MachineTypesAreReplacedOnlyBySuccessfulReplies) {
    struct Row {
        const char* name;
        std::optional<devcloud::Fault> fault;
        bool replaced;
    };
    const std::string path = "/software_v2/device/info";
    // Two ways to fail: a reply whose body carries a code other than "200", and a request that
    // fails as such. Neither may touch the list already held.
    devcloud::Fault refused{"GET", path, 0, R"({"code":"500","message":"busy","data":[]})"};
    devcloud::Fault failed{"GET", path, 500, R"({"message":"down"})"};
    const Row rows[] = {{"200", std::nullopt, true}, {"another code", refused, false}, {"failed request", failed, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A list of one recognisable entry, set anew for each row because the successful first row
        // replaces it. Afterwards three entries mean replaced, and one entry named "kept" means
        // left alone.
        DeviceTypeInfoModel marker;
        marker.deviceName = QStringLiteral("kept");
        DeviceManager::instance().deviceTypes = {marker};
        // Without the clearing, the refusal of the second row would still be set when the third
        // row runs.
        server->clearFaults();
        if (row.fault) server->addFault(*row.fault);
        bool done = false;
        // The callback is expected after a failure too; a caller waiting on it must not hang
        // because the list was not replaced.
        controller->fetchDeviceList([&] { done = true; });
        ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
        const auto& types = DeviceManager::instance().deviceTypes;
        if (row.replaced) {
            ASSERT_EQ(types.size(), 3);
            EXPECT_EQ(types[0].deviceName, QStringLiteral("Penwick Cut One"));
            EXPECT_EQ(types[1].type, QStringLiteral("2"));
        } else {
            ASSERT_EQ(types.size(), 1);
            EXPECT_EQ(types[0].deviceName, QStringLiteral("kept"));
        }
    }
}

TEST_F(MainWindowTest, TheFirstShowSetsTheMinimumSizeAndMaximisesOnce) {
    window->resize(1000, 700);
    controller->setWindowMaxSize();
    EXPECT_EQ(window->minimumSize(), QSize(MainWindowController::kMinWidth, MainWindowController::kMinHeight));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMaximized());

    // A window already maximised is not maximised again.
    struct StateChanges : QObject {
        // Counts the window's state changes. Returning false passes each event on, so the window
        // behaves as it would without the filter.
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::WindowStateChange) ++count;
            return false;
        }
    } changes;
    // Installed after the first call, so that only the second one is measured. Draining the events
    // before the check lets a queued state change arrive and be counted.
    window->installEventFilter(&changes);
    controller->setWindowMaxSize();
    testutil::drainEvents();
    EXPECT_EQ(changes.count, 0);
    EXPECT_TRUE(window->isMaximized());
}

TEST_F(MainWindowTest, TheAccountServiceRefreshesTheProfileThroughTheController) {
    auto& hooks = UserInfoManager::instance().hooks;
    ASSERT_TRUE(bool(hooks.refreshMainWindow));
    bool done = false;
    hooks.refreshMainWindow([&] { done = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    controller->onClose();
    EXPECT_FALSE(bool(hooks.refreshMainWindow));
    // onClose() has removed the hook, and TearDown calls onClose() again; initialising once more
    // gives that call an initialised controller to close.
    controller->onInit();
}

TEST_F(MainWindowTest, OnlineFontsAreKeptOnlyFromANonEmptySuccessfulList) {
    Preferences& prefs = *GlobalInstance::instance().preferences();
    const QString key = QString::fromLatin1(FontProvider::kOnlineFontsKey);
    const std::string path = "/software_v2/device/fonts";
    // The two unsuccessful replies come first, while the preference is still absent: after a
    // stored list, has_value() could no longer tell whether a bad reply had been written.
    for (const char* body : {R"({"code":"200","message":"ok","data":[]})", R"({"code":"500","message":"busy"})"}) {
        SCOPED_TRACE(body);
        server->clearFaults();
        server->addFault({"GET", path, 0, body});
        bool done = false;
        controller->fetchOnlineFonts([&] { done = true; });
        ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
        EXPECT_FALSE(prefs.getString(key).has_value());
    }
    server->clearFaults();
    // Called without a callback this time, so the wait is on the stored preference itself.
    controller->fetchOnlineFonts();
    ASSERT_TRUE(testutil::waitUntil([&] { return prefs.getString(key).has_value(); }));
    EXPECT_TRUE(prefs.getString(key)->contains(QStringLiteral("Lobster")));
}
