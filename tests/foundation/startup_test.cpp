/*
 * Tests the start-up sequence from the first step to the visible frame, and how a failing step is
 * reported. StartupTest hands Startup a set of hooks that record their calls in place of touching
 * the network, driver, database or process exit. Some hooks also check the state at the moment
 * they run, since the order of the steps, such as opening the store before config.ini is read, is
 * part of what is tested.
 */
#include <QDir>

#include "support/frame_fixture.h"
#include "route/app_navigator.h"
#include "route/app_pages.h"
#include "route/startup.h"
#include "foundation/utils/app_utils.h"
#include "support/test_util.h"

namespace {
class StartupTest : public FrameTest {
protected:
    StartupSeams seams() {
        StartupSeams s;
        s.paths = paths;
        s.quit.exit = [this](int code) { exits.push_back(code); };
        s.quit.openQuitDialog = [](QWidget*, std::function<void(bool)>) {};
        s.showFatalError = [this](const QString&, const QString& text) { fatal << text; };
        // The checks in this hook and the next run in the middle of start-up, where the order can
        // still be seen; once run() has returned, the store and config.ini are both loaded.
        s.configureHttpClient = [this](const AppPaths& p) {
            seen << "http";
            // The store is open; config.ini is not read yet.
            EXPECT_NE(GlobalInstance::instance().preferences(), nullptr);
            EXPECT_FALSE(prefs().containsKey("seeded"));
            EXPECT_EQ(p.cacheDir, paths.cacheDir);
        };
        s.initLocale = [this] {
            seen << "locale";
            // By now config.ini has been copied into the store and the logger knows its folder, so
            // the locale can depend on both.
            EXPECT_EQ(prefs().getString("seeded"), QString("yes"));
            EXPECT_EQ(LoggerManager::instance().cacheDir(), paths.cacheDir);
        };
        s.startDriverService = [this](const QString& res, const QString& cache) {
            seen << "driver";
            driverArgs = {res, cache};
        };
        s.initDatabase = [this] { seen << "database"; };
        s.installHttpOverrides = [this] { seen << "overrides"; };
        s.readAppVersion = [] { return QStringLiteral("1.2.3"); };
        return s;
    }
    void writeIni(const QByteArray& text) {
        QDir().mkpath(paths.executableDir);
        QFile f(paths.executableDir + "/config.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QStringList seen;
    QStringList fatal;
    QStringList driverArgs;
    std::vector<int> exits;
};
}  // namespace

TEST_F(StartupTest, RunsEveryStepInOrderAndShowsTheFrame) {
    writeIni("seeded=yes\n");
    Startup startup(seams());
    ASSERT_TRUE(startup.run());
    EXPECT_EQ(startup.completedSteps(),
              QStringList({"window manager", "preferences", "cache folder", "http client", "config.ini", "logger",
                           "translations", "device link", "version", "database", "http overrides", "root"}));
    // Only the hooked steps appear here, in the order in which they were called.
    EXPECT_EQ(seen, QStringList({"http", "locale", "driver", "database", "overrides"}));
    EXPECT_EQ(driverArgs, QStringList({QDir::currentPath() + "/Resources", paths.cacheDir}));
    EXPECT_TRUE(WindowManager::instance().isPreventClose());
    EXPECT_EQ(appVersion(), "1.2.3");
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(fatal.isEmpty());

    ASSERT_NE(startup.window(), nullptr);
    EXPECT_TRUE(startup.window()->isVisible());
    EXPECT_NE(Application::instance(), nullptr) << "the frame's first build registers the Application";
    ASSERT_NE(startup.frame()->navigator(), nullptr);
    EXPECT_EQ(startup.frame()->navigator()->routeNames(), QStringList({AppPages::updateCheck}));
    // Nobody is signed in: the update check goes on to the sign-in page.
    ASSERT_TRUE(testutil::waitUntil([&] { return startup.frame()->navigator()->currentRoute() == AppPages::login; }));
    // The login page replaces the update check, so the stack still holds one route and there is
    // nothing to go back to.
    EXPECT_EQ(startup.frame()->navigator()->routeNames().size(), 1);
    // The window is deleted here, while the fixture members that its hooks refer to are still
    // alive.
    delete startup.window();
}

TEST_F(StartupTest, FailingStepIsLoggedShownAndExitsNonZero) {
    struct Case {
        const char* step;
        // Changes one hook so that the step named in step throws.
        std::function<void(StartupSeams&)> breakIt;
    };
    const std::vector<Case> cases = {
        {"http client", [](StartupSeams& s) { s.configureHttpClient = [](const AppPaths&) { throw std::runtime_error("no network stack"); }; }},
        {"translations", [](StartupSeams& s) { s.initLocale = [] { throw std::runtime_error("no translations"); }; }},
        {"device link", [](StartupSeams& s) {
             s.startDriverService = [](const QString&, const QString&) { throw std::runtime_error("cutterlink missing"); };
         }},
        {"database", [](StartupSeams& s) { s.initDatabase = [] { throw std::runtime_error("no sqlite"); }; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        fatal.clear();
        exits.clear();
        LoggerManager::instance().setCacheDir(QString());  // also before the logger step the failure is kept
        StartupSeams s = seams();
        // The default hooks expect the seeded key from config.ini, which this test does not write,
        // so they are cleared. This must happen before breakIt, which puts a throwing hook in one
        // of the same places.
        s.configureHttpClient = nullptr;
        s.initLocale = nullptr;
        c.breakIt(s);
        Startup startup(s);
        EXPECT_FALSE(startup.run());
        // A step is listed only after it succeeds, and the sequence stops at the failure, so
        // "root" is not reached and no window exists.
        EXPECT_FALSE(startup.completedSteps().contains(c.step));
        EXPECT_FALSE(startup.completedSteps().contains("root"));
        EXPECT_EQ(startup.window(), nullptr);
        // The exit hook only records the code, so run() comes back and returns false.
        EXPECT_EQ(exits, std::vector<int>{1});
        ASSERT_EQ(fatal.size(), 1);
        EXPECT_TRUE(fatal[0].contains(c.step));
        EXPECT_TRUE(logText().contains(QStringLiteral("start-up step \"%1\" failed: ").arg(c.step)));
    }
}

TEST_F(StartupTest, StoreOpenedEarlierIsKept) {
    Preferences* early = GlobalInstance::instance().preferences();
    StartupSeams s = seams();
    s.configureHttpClient = nullptr;
    s.initLocale = nullptr;
    Startup startup(s);
    ASSERT_TRUE(startup._setup());
    // Comparing the pointers shows that set-up reused the open store and did not replace it with a
    // new one on the same file.
    EXPECT_EQ(GlobalInstance::instance().preferences(), early);
}

TEST_F(StartupTest, PreferenceSaveFailuresAreLogged) {
    // The settings folder lies under a regular file, so the store can never be written.
    QFile blocker(dir.filePath("blocker"));
    // A regular file now stands where a parent folder would be needed, so creating
    // "blocker/settings" has to fail, whatever rights the user running the test has.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StartupSeams s = seams();
    s.configureHttpClient = nullptr;
    s.initLocale = nullptr;
    s.paths.settingsDir = dir.filePath("blocker/settings");
    // Set-up keeps a store that is already open. Without this reset it would go on using the
    // fixture's writable one, and the save would succeed.
    GlobalInstance::instance().setPreferences(nullptr);
    Startup startup(s);
    ASSERT_TRUE(startup._setup());
    prefs().setString("k", "v");
    // The failure is reported twice: as the return value to the caller, and as a log entry through
    // the handler that set-up connected.
    EXPECT_FALSE(prefs().flush());
    EXPECT_TRUE(logText().contains(": preferences could not be saved: "));
}

TEST_F(StartupTest, LoggingIntoAFolderThatCannotBeMadeNeverThrows) {
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto& log = LoggerManager::instance();
    log.setCacheDir(dir.filePath("file/cache"));
    // Repeated so that the calls after the first failed write are covered too, not only the first
    // attempt to make the folder.
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(log.error("still going"));
    EXPECT_NO_THROW(log.flush());
}
