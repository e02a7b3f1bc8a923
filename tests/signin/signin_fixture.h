/*
 * Builds a complete sign-in environment for each test and takes it down again. SetUp starts the
 * server first, because its address goes into the preferences from which HttpApi reloads its
 * roots; then it prepares the log, the account and the shared HTTP client, and last the window
 * with its navigator. A test calls open(), drives the form through the helpers, and reads the
 * outcome from the page, its controller, the server's list of requests and the log. Much of this
 * state sits in process-wide singletons, so TearDown has to undo it before the next test.
 */
#pragma once
// The sign-in page over a devcloud on a free port: a window with the frame's navigator whose
// sign-in route builds the real page, a light stand-in for the main window's route, a manual frame
// clock for the page's delays and a secret store in memory.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "devcloud.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"
#include "foundation/network/sign_in_dialogs.h"
#include "foundation/utils/aes_cipher.h"
#include "localization/string_ext.h"
#include "pages/login_register/login_widget.h"
#include "route/app_navigator.h"
#include "route/app_pages.h"
#include "support/app_fixture.h"
#include "support/manual_ticker.h"
#include "support/memory_secret_store.h"
#include "support/test_util.h"
#include "widgets/login_dialog/login_form_parts.h"

// Stands in the global namespace because QString does: googletest looks the function up by its
// argument's type and would not find it inside signin.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace signin {

// Taken from the server's own constants, so the tests and the accounts it knows cannot drift
// apart.
inline const QString kDemoEmail = QString::fromLatin1(devcloud::Server::kDemoEmail);
inline const QString kDemoPassword = QString::fromLatin1(devcloud::Server::kDemoPassword);
inline const QString kOldEmail = QString::fromLatin1(devcloud::Server::kOldEmail);
inline const QString kOldPassword = QString::fromLatin1(devcloud::Server::kOldPassword);
inline const std::string kLoginPath = "/software_v2/user/login";
inline const std::string kRegisterPath = "/software_v2/user/register";
inline const std::string kOldUserPath = "/software_v2/user/pwd/oldUser";
inline const std::string kCaptchaPath = "/software_v2/user/captcha";
inline const std::string kUserInfoPath = "/software_v2/user/userinfo";


inline void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
// Looks for the error colour in the field's style sheet, so a change of that colour in the page
// has to be made here too.
inline bool red(QLineEdit* e) { return e->styleSheet().contains(QStringLiteral("#D32029")); }
// Translates through the same lookup table, so expected texts are given as keys and not tied to
// one language.
inline QString tr(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

class SignInPageTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        server = std::make_unique<devcloud::Server>();
        // A failed ASSERT here ends SetUp and googletest skips the test body but still runs
        // TearDown; window is then null, and deleting null does nothing.
        ASSERT_GT(server->start(), 0);
        auto& g = GlobalInstance::instance();
        g.paths = AppPaths::under(dir.path());
        prefs().setString(QString::fromLatin1(HttpApi::kApiRootKey), QString::fromStdString(server->baseUrl()));
        prefs().setString(QString::fromLatin1(HttpApi::kPublicSiteRootKey), QStringLiteral("https://site.test"));
        // The profile's language fetches its translation file: keep that on the local server too.
        prefs().setString(QString::fromLatin1(HttpApi::kLocaleRootKey), QString::fromStdString(server->baseUrl()));
        // Must follow the three roots above, or the client would go on using the addresses from
        // before.
        HttpApi::reload();
        LoggerManager::instance().setCacheDir(dir.path());
        auto& account = UserInfoManager::instance();
        account.reset();
        // The manager and the fixture share one store, so what a test puts into secrets is what
        // the account code reads.
        account.setSecretStore(secrets);
        CustomInterceptors::Environment env;
        env.toast = [](const QString&) {};
        env.appVersion = [] { return QString(); };
        env.dialogs = std::make_shared<DefaultSignInDialogPresenter>();
        configureSharedHttpClient(HttpClient::instance(), env, dir.path(), false);
        LoginController::installAccountHooks();
        window = new QWidget();
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto loginPage = [](ScreenController* c) { return new LoginWidget(qobject_cast<LoginController*>(c)); };
        auto stubPage = [](ScreenController*) { return new QWidget; };
        // Each route pairs a function that supplies the controller with one that builds the page
        // from it. The main window's route supplies none, and its builder ignores the argument.
        nav = new AppNavigator({AppRoute{AppPages::login, [] { return LoginBinding::dependencies(); }, loginPage},
                                AppRoute{AppPages::mainWindow, [] { return nullptr; }, stubPage}},
                               window);
        layout->addWidget(nav);
        // Deliberately different from 900x590, so that open() can tell when the controller has
        // shaped the window.
        window->resize(1280, 800);
        window->show();
    }
    void TearDown() override {
        // The window goes first and takes the navigator and its pages along, while the server and
        // the client they use still exist.
        delete window;
        testutil::drainEvents();
        // Deferred deletions are sent explicitly, since ordinary event processing may leave them
        // waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HttpClient::instance().clearInterceptors();
        server->stop();
        UserInfoManager::instance().reset();
        // Drops the manager's hold on this test's store, so its secrets do not reach the next
        // test.
        UserInfoManager::instance().setSecretStore(nullptr);
        LoggerManager::instance().flush();
        AppFixture::TearDown();
    }

    Preferences& prefs() { return *GlobalInstance::instance().preferences(); }

    // Opens the sign-in route and lets its controller get ready (window shape, stored account).
    LoginWidget* open() {
        nav->toNamed(AppPages::login);
        // The controller gets ready after the first frame: it shapes the window then.
        EXPECT_TRUE(testutil::waitUntil([&] { return window->maximumSize() == QSize(900, 590); }));
        // The wait above is an EXPECT, so after a timeout this still returns whatever page is
        // current.
        return page();
    }
    // Looked up anew on each call; null as soon as another route, such as the main window, is
    // current.
    LoginWidget* page() const { return qobject_cast<LoginWidget*>(nav->currentWidget()); }
    LoginController* controller() const { return page() ? page()->controller() : nullptr; }
    void advance(qint64 ms) {
        clock.ticker->advance(ms);
        // Whatever the elapsed delays marked for deletion is removed here, so checks after
        // advance() see the settled page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bool waitSignInIdle() {
        return testutil::waitUntil(
            [&] { return !controller() || controller()->loginStatus() == LoginStatus::normal; });
    }
    // Signs in through the form's button with the texts typed into the fields.
    void signInWith(const QString& email, const QString& password) {
        // Empties both fields first, so a stored email or an earlier attempt does not mix with the
        // typed text. The sign-in page must be open, as page() and controller() are used without a
        // null check.
        controller()->emailController.clear();
        controller()->passwordController.clear();
        testutil::typeText(page()->emailField(), email);
        testutil::typeText(page()->passwordField(), password);
        // Returns right after the press; the caller waits for the answer with waitSignInIdle() or
        // for the new route.
        click(page()->signInButton());
    }
    bool bannerShows(const QString& text, bool success) const {
        QLabel* b = page()->banner();
        // The colour tells the two kinds of banner apart: green for success, red for a refusal.
        const QString colour = success ? QStringLiteral("#00B42A") : QStringLiteral("#F53F3F");
        return b->isVisible() && b->text() == text && b->styleSheet().contains(colour);
    }
    QString logText() {
        // Pushes buffered lines to the file before it is read. A file that cannot be opened gives
        // an empty string.
        LoggerManager::instance().flush();
        QFile f(LoggerManager::instance().currentFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static std::vector<std::string> keysOf(const devcloud::Json& j) {
        std::vector<std::string> out;
        for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
        return out;
    }
    std::string decryptSent(const devcloud::Json& j, const char* key) const {
        // Undoes the sender's steps in reverse: first the URI encoding, then the encryption, with
        // the server's own decryption.
        return server->decrypt(AesCipher::decodeURIComponent(QString::fromStdString(j[key].get<std::string>())).toStdString());
    }

    // Declared first among these members, so it is in place before SetUp and is destroyed after
    // the others.
    ManualTickerScope clock;
    std::unique_ptr<devcloud::Server> server;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    // Owned by the fixture and deleted in TearDown; nav is its child and must not be deleted
    // separately.
    QWidget* window = nullptr;
    AppNavigator* nav = nullptr;
};

}  // namespace signin
