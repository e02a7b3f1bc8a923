/*
 * Builds the surroundings an account dialog needs and takes them down again after each test.
 * Setting up runs from the server to the addresses stored in the preferences, then the HTTP
 * client, the sign-in and at last the window. Tests steer the server with faults and profile
 * changes, drive a dialog, and then read the recorded requests or look the dialog up among the
 * open modal routes. Much of this state sits in process-wide instances, so the teardown has to
 * undo it, closing dialogs before their window and the window before the server.
 */
#pragma once
// The account world: a registered Application, a devcloud on a free port behind the shared HTTP
// client with the demo user signed in (token stored as sign-in stores it), a window with the
// frame's navigator (a stand-in sign-in page and main window route) as the dialogs' application
// window, and a secret store in memory.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "devcloud.h"
#include "foundation/config/global_instance.h"
#include "foundation/config/page_routes.h"
#include "foundation/log/logger_manager.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"
#include "foundation/network/sign_in_dialogs.h"
#include "localization/string_ext.h"
#include "platform/screen_controller.h"
#include "route/app_navigator.h"
#include "support/app_fixture.h"
#include "support/memory_secret_store.h"
#include "support/test_util.h"
#include "widgets/modal_route/modal_route.h"

// Has to stand in the global namespace beside QString, because GoogleTest finds PrintTo by
// argument-dependent lookup. A failed comparison then prints readable text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace account {

// Defined ahead of the paths built from it, as these strings are initialised at run time in order
// of definition.
inline const std::string kSw = "/software_v2";
inline const std::string kUserInfoPath = kSw + "/user/userinfo";
inline const std::string kLogoutPath = kSw + "/user/logout";
inline const std::string kAvatarPath = kSw + "/user/avatar";
inline const std::string kConfigPath = kSw + "/user/userConfig/saveOrUpd";
inline const std::string kDevicesPath = kSw + "/feedback/device/functions";
inline const std::string kFunctionsPath = kSw + "/feedback/software/functions";
inline const std::string kSubmitPath = kSw + "/feedback/submit";
inline const QString kDemo = QString::fromLatin1(devcloud::Server::kDemoEmail);

// Looks the text up as the dialogs' expected wording, so expectations need not spell out a
// translation.
inline QString tr(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }
inline void clickOn(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

class AccountTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ControllerRegistry::instance().clear();
        server = std::make_unique<devcloud::Server>();
        // A failure here leaves SetUp at once and skips the test body. TearDown still runs, with
        // the window still null, which delete accepts.
        ASSERT_GT(server->start(), 0);
        auto& g = GlobalInstance::instance();
        g.paths = AppPaths::under(dir.path());
        const QString base = QString::fromStdString(server->baseUrl());
        prefs().setString(QString::fromLatin1(HttpApi::kApiRootKey), base);
        prefs().setString(QString::fromLatin1(HttpApi::kLocaleRootKey), base);
        prefs().setString(QStringLiteral("server_content_root"), base);
        // Comes after the roots are stored, so that the reload finds the devcloud's address.
        HttpApi::reload();
        LoggerManager::instance().setCacheDir(dir.path());
        auto& account = UserInfoManager::instance();
        account.reset();
        account.setSecretStore(secrets);
        CustomInterceptors::Environment env;
        // Messages from the interceptors are dropped.
        env.toast = [](const QString&) {};
        env.appVersion = [] { return QStringLiteral("1.4.2"); };
        env.dialogs = std::make_shared<DefaultSignInDialogPresenter>();
        configureSharedHttpClient(HttpClient::instance(), env, dir.path(), false);
        // Needs the running server, which issues the token.
        signIn();

        window = new QWidget();
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto page = [](ScreenController*) { return new QWidget; };
        nav = new AppNavigator({AppRoute{PageRoutes::login, [] { return nullptr; }, page},
                                AppRoute{PageRoutes::mainWindow, [] { return nullptr; }, page}},
                               window);
        layout->addWidget(nav);
        window->resize(1280, 800);
        // Tests ask isVisible() of widgets in dialogs, which is false below a hidden window.
        window->show();
        ModalRoute::setMainWindow(window);
        nav->offAllNamed(PageRoutes::mainWindow);
    }
    void TearDown() override {
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        testutil::drainEvents();
        // Deferred deletes are not carried out by ordinary event processing at this level, so they
        // are sent by hand. Popped dialogs are thus gone before the window is deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cleared before the delete, so that ModalRoute is not left with a dangling window.
        ModalRoute::setMainWindow(nullptr);
        delete window;
        testutil::drainEvents();
        // A second round for whatever the window's destruction queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ControllerRegistry::instance().clear();
        HttpClient::instance().clearInterceptors();
        server->stop();
        UserInfoManager::instance().reset();
        // The manager outlives the test and would otherwise keep this test's store.
        UserInfoManager::instance().setSecretStore(nullptr);
        LoggerManager::instance().flush();
        AppFixture::TearDown();
    }

    Preferences& prefs() { return *GlobalInstance::instance().preferences(); }

    // As a sign-in leaves the store: token, user, remember-until time and the remembered password.
    void signIn() {
        prefs().setString(QStringLiteral("user_token"), QString::fromStdString(server->issueToken(kDemo.toStdString())));
        prefs().setString(QStringLiteral("user_tokenName"), QString::fromStdString(server->tokenName()));
        prefs().setString(QStringLiteral("user_userId"), QStringLiteral("10001"));
        prefs().setString(QStringLiteral("login-email"), kDemo);
        prefs().setString(QStringLiteral("login-time"), QStringLiteral("99999999999999"));
        secrets->store(QStringLiteral("login-password"), QStringLiteral("c2VjcmV0"));
    }
    // Changes the profile on the server only, so it has to be called before the dialog that loads
    // it is opened.
    void setProfile(const char* key, devcloud::Json value) {
        server->withProfile(kDemo.toStdString(), [&](devcloud::Json& p) { p[key] = std::move(value); });
    }
    devcloud::Json profile() {
        devcloud::Json out;
        server->withProfile(kDemo.toStdString(), [&](devcloud::Json& p) { out = p; });
        return out;
    }
    // Counts requests of every method; where a path takes both GET and PUT, filter by method
    // instead.
    size_t sent(const std::string& path) const { return server->requestsTo(path).size(); }
    QString logText() {
        // Lines still buffered would be missing from the file. A file that cannot be opened gives
        // an empty string.
        LoggerManager::instance().flush();
        QFile f(LoggerManager::instance().currentFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The open kit routes (dialogs and popovers), oldest first.
    static QList<ModalRoute*> routes() { return ModalRoute::openRoutes(); }
    // The first pass looks for a route whose page is itself a T, the second for a T nested inside
    // a page. A direct match in a later route therefore wins over a nested one in an earlier
    // route; null means neither exists.
    template <class T>
    static T* openDialog() {
        for (ModalRoute* r : ModalRoute::openRoutes())
            if (auto* d = qobject_cast<T*>(r->page())) return d;
        for (ModalRoute* r : ModalRoute::openRoutes())
            if (auto* d = r->page() ? r->page()->findChild<T*>() : nullptr) return d;
        return nullptr;
    }
    static std::vector<std::string> keysOf(const devcloud::Json& j) {
        std::vector<std::string> out;
        for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
        return out;
    }

    std::unique_ptr<devcloud::Server> server;
    // Shared with UserInfoManager, and new for every test.
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    // Deleted by TearDown, taking `nav`, its child, along.
    QWidget* window = nullptr;
    AppNavigator* nav = nullptr;
};

}  // namespace account
