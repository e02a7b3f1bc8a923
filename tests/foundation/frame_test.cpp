/*
 * Tests the application frame: closing and the quit dialog, the choice of language, the first
 * route after the update check, and screen scaling. QuitTest builds a real window around a frame
 * but replaces process exit, the dialog and the guide with recorders, so a test can ask to close,
 * answer when it likes and then look at what was recorded. The frame, window manager, preferences
 * and logger share global state, which is why several tests depend on what SetUp stored or put a
 * setting back.
 */
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTest>

#include "support/frame_fixture.h"
#include "pages/launch/update_check_widget.h"
#include "pages/main_window/main_window_controller.h"
#include "platform/hardware_keyboard.h"
#include "platform/screen_util.h"
#include "route/app_navigator.h"
#include "route/app_pages.h"
#include "route/app_widget.h"
#include "route/quit_dialog.h"
#include "localization/string_ext.h"
#include "support/test_util.h"

namespace {
class QuitTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        QuitSeams s;
        // Exit only records the code, so control returns to the caller and the test can go on. The
        // store is opened a second time from its file, which shows what was really written and not
        // what is still in memory.
        s.exit = [this](int code) {
            exits.push_back(code);
            // Whatever was stored before the exit is on disk by now.
            Preferences onDisk(paths.preferencesFile());
            // If the key is not on disk this gives an empty string, which fails the later
            // comparison with "kept".
            storedAtExit = onDisk.getString("unsaved").value_or(QString());
        };
        // No dialog is shown. The answer callback is kept so that the test decides when, and with
        // what, the user replies.
        s.openQuitDialog = [this](QWidget*, std::function<void(bool)> answer) {
            ++dialogs;
            pendingAnswer = std::move(answer);
        };
        s.dismissGuide = [this] { ++guideDismissed; };
        window = std::make_unique<AppWindow>(WindowManager::instance(), keyboard);
        frame = new AppWidget(s, window.get());
        // The main window takes ownership of its central widget, so frame is a plain pointer that
        // is valid only while window lives.
        window->setCentralWidget(frame);
        // A marker that is set but not flushed here; the tests look for it on disk to prove that
        // leaving the application saves the store.
        prefs().setString("unsaved", "kept");
    }
    void TearDown() override {
        window.reset();
        FrameTest::TearDown();
    }

    // Declared before the window that is handed this object, so it is destroyed after it.
    HardwareKeyboard keyboard;
    std::unique_ptr<AppWindow> window;
    AppWidget* frame = nullptr;
    std::vector<int> exits;
    int dialogs = 0;
    int guideDismissed = 0;
    QString storedAtExit;
    std::function<void(bool)> pendingAnswer;
};
}  // namespace

TEST_F(QuitTest, WithoutTokenExitsAtOnceWithoutDialog) {
    // The word "absent" means that no token is written. It has to come first, because the second
    // pass leaves an empty token in the store. An unset and an empty token both count as signed
    // out.
    for (const char* token : {"absent", ""}) {
        SCOPED_TRACE(token);
        exits.clear();
        if (QString(token) != "absent") prefs().setString("user_token", token);
        // This frame has no window but shares the recorders, so its exit lands in the same vector.
        AppWidget again(frame->seams());
        again.onWindowClose();
        EXPECT_EQ(exits, std::vector<int>{0});
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(storedAtExit, "kept") << "preferences are flushed before the process ends";
    }
}

TEST_F(QuitTest, WithTokenAsksOnceCancelThenAsksAgainThenExits) {
    prefs().setString("user_token", "t");
    window->show();
    EXPECT_FALSE(window->close()) << "close prevention keeps the window";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(guideDismissed, 1);
    EXPECT_TRUE(frame->quitDialogOpen());

    frame->onWindowClose();  // a second request while the dialog is shown does nothing
    window->close();
    WindowManager::instance().close();  // the menu's EXIT and Ctrl+Q take the same path
    EXPECT_EQ(dialogs, 1);

    // Answering false must also clear the open state, or the next close request would be ignored
    // as a repeat and the dialog count would stay at 1.
    pendingAnswer(false);  // CANCEL
    EXPECT_FALSE(frame->quitDialogOpen());
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(window->isVisible());

    frame->onWindowClose();
    EXPECT_EQ(dialogs, 2);
    pendingAnswer(true);  // EXIT
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(storedAtExit, "kept");
    EXPECT_TRUE(logText().contains(": 退出关闭窗口了..."));
}

TEST_F(QuitTest, NothingHappensWithoutClosePrevention) {
    WindowManager::instance().setPreventClose(false);
    // No token is stored, so with close prevention on this call would exit with 0 at once. The
    // empty vector therefore shows that the setting alone stops it.
    frame->onWindowClose();
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(dialogs, 0);
    // The window manager is shared between tests. The checks above are EXPECTs, which do not leave
    // the test on failure, so this reset still runs.
    WindowManager::instance().setPreventClose(true);
}

TEST_F(QuitTest, SystemExitRequestIsAllowedWithoutDialog) {
    prefs().setString("user_token", "t");
    window->show();
    // With a token stored, a plain close() would raise the dialog. After a system request the
    // window closes unasked, the exit hook is not called, and the preferences are still flushed.
    frame->_handleExitRequest();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(logText().contains(": 应用请求退出...."));
    Preferences onDisk(paths.preferencesFile());
    EXPECT_EQ(onDisk.getString("unsaved"), QString("kept"));
}

TEST(QuitDialog, ButtonsAnswerAndNothingElseClosesIt) {
    for (bool exit : {false, true}) {
        std::vector<bool> answers;
        QuitDialog d([&](bool e) { answers.push_back(e); });
        d.show();
        auto* box = d.findChild<QWidget*>("QuitDialogBox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->size(), QSize(480, 220));
        EXPECT_EQ(d.findChild<QLabel*>("quitText")->text(),
                  StringExt::localString("ARE_YOU_SURE_YOU_WANT_TO_EXIT") + "?");
        // Escape closes an ordinary QDialog. Here it must neither close the dialog nor count as an
        // answer.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(answers.empty());
        EXPECT_TRUE(d.isVisible());
        auto* button = d.findChild<QPushButton*>(exit ? "quitExit" : "quitCancel");
        EXPECT_EQ(button->text(), StringExt::localString(exit ? "EXIT" : "CANCEL"));
        EXPECT_GE(button->width(), 108);
        EXPECT_LE(button->height(), 32);
        button->click();
        // Comparing the whole vector also catches a button that answers twice.
        EXPECT_EQ(answers, std::vector<bool>{exit});
        EXPECT_FALSE(d.isVisible());
    }
}

TEST_F(QuitTest, FrameRebuildKeepsTheFirstApplication) {
    Application* first = Application::instance();
    ASSERT_NE(first, nullptr);
    // The fixture's frame has already registered the Application. A second frame must reuse it and
    // must not add another board.
    AppWidget second(frame->seams());
    EXPECT_EQ(Application::instance(), first);
    EXPECT_EQ(first->getBoards().size(), 1u);
}

TEST_F(QuitTest, KeysHeldInTheWindowFeedTheModifierQueries) {
    window->show();
    // The key goes to the frame while the state is read from the object given to the window, so
    // this covers the path between them.
    QTest::keyPress(frame, Qt::Key_Control);
    EXPECT_TRUE(keyboard.isPressed(Qt::Key_Control));
    QTest::keyRelease(frame, Qt::Key_Control);
    EXPECT_FALSE(keyboard.isPressed(Qt::Key_Control));
}

TEST_F(FrameTest, FrameLocaleIsTheStoredLanguageOrEnglish) {
    // Nothing is stored yet, which gives English just like an unknown code. The lookup wants the
    // bare language code, so "de" becomes de_CH while "de-CH" is not recognised and falls back to
    // en_US.
    EXPECT_EQ(AppWidget::frameLocale().name(), "en_US");
    const std::vector<std::pair<QString, QString>> cases = {
        {"de", "de_CH"}, {"ja", "ja_JP"}, {"zh", "zh_CN"}, {"xx", "en_US"}, {"de-CH", "en_US"}, {"", "en_US"}};
    for (const auto& [stored, want] : cases) {
        prefs().setString("local_selected_language_key", stored);
        EXPECT_EQ(AppWidget::frameLocale().name(), want) << stored.toStdString();
        AppWidget frame(QuitSeams{});
        EXPECT_EQ(frame.locale().name(), want) << "the frame takes the stored language";
    }
    EXPECT_EQ(AppWidget::supportedLocales().size(), 12);
}

TEST(UpdateCheck, NextRouteFollowsTheRememberedSignIn) {
    QTemporaryDir dir;
    const qint64 now = 1'700'000'000'000;
    struct Case {
        const char* name;
        std::optional<QString> token, loginTime;
        QString want;
    };
    // The stored time is an expiry in milliseconds and must lie strictly after now: now + 1 opens
    // the main window, now itself leads to the login page. Text that is not a number counts as
    // expired.
    const std::vector<Case> cases = {
        {"nothing stored", std::nullopt, std::nullopt, AppPages::login},
        {"token only", "t", std::nullopt, AppPages::login},
        {"time only", std::nullopt, QString::number(now + 1), AppPages::login},
        {"valid", "t", QString::number(now + 1), AppPages::mainWindow},
        {"expired now", "t", QString::number(now), AppPages::login},
        {"not a number", "t", "soon", AppPages::login},
    };
    for (const auto& c : cases) {
        // Each case has its own file, so values of one case cannot leak into the next.
        Preferences p(dir.filePath(QString(c.name) + ".json"));
        if (c.token) p.setString("user_token", *c.token);
        if (c.loginTime) p.setString("login-time", *c.loginTime);
        EXPECT_EQ(UpdateCheckController::nextRoute(&p, now), c.want) << c.name;
    }
}

TEST_F(QuitTest, ValidSignInOpensTheMainWindowMaximisedWithItsMinimumSize) {
    prefs().setString("user_token", "t");
    // The frame compares with the real clock here, so the expiry is set one hour ahead (3600000
    // ms).
    prefs().setString("login-time", QString::number(QDateTime::currentMSecsSinceEpoch() + 3600'000));
    AppWidget f(frame->seams());
    ASSERT_TRUE(testutil::waitUntil([&] { return f.navigator()->currentRoute() == AppPages::mainWindow; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return AppNavigator::find<MainWindowController>() != nullptr; }));
    // The controller acts on the attached window.
    WindowManager::instance().attach(window.get());
    AppNavigator::find<MainWindowController>()->setWindowMaxSize();
    EXPECT_EQ(window->minimumSize(), QSize(835, 608));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
}

TEST(ScreenUtil, FactorsFollowTheWindowSize) {
    ScreenUtil s;
    // The factors are relative to 1920 x 1080: 960 / 1920 = 0.5 and 810 / 1080 = 0.75. Both r and
    // sp come out with 0.5 here, so 8 gives 4 and 14 gives 7.
    s.setScreenSize(QSize(960, 810));  // width factor 0.5, height factor 0.75
    EXPECT_DOUBLE_EQ(s.w(100), 50);
    EXPECT_DOUBLE_EQ(s.h(100), 75);
    EXPECT_DOUBLE_EQ(s.r(8), 4);
    EXPECT_DOUBLE_EQ(s.sp(14), 7);
}

TEST_F(QuitTest, FrameResizeUpdatesTheScaling) {
    frame->resize(3840, 1080);
    window->show();
    // Showing the window lays out its central widget and may change the size, hence the second
    // resize. The expected value uses the width the frame really got, not 3840.
    frame->resize(3840, 1080);
    testutil::drainEvents();
    EXPECT_DOUBLE_EQ(ScreenUtil::instance().w(10), 10.0 * frame->width() / 1920);
}

TEST_F(QuitTest, BoardsGetVersionFourIdentifiers) {
    const QString a = Application::instance()->getBoards()[0]->id;
    EXPECT_EQ(a.size(), 36);
    // The text has 32 hex digits and 4 hyphens. Index 14 opens the third group (8 + 1 + 4 + 1
    // characters come before it) and holds the version digit.
    EXPECT_EQ(a[14], '4');
}
