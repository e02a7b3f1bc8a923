/*
 * Drives the update-check route against two local servers and records what it does to the outside
 * world. SetUp starts the servers, points the preferences at the site, swaps the shared update
 * seams for fakes and builds a navigator inside a plain window. Server answers are prepared with
 * offer() or answer(), then launch() opens the route and waits for it to end. What happened is
 * read from exits, events, toasts and the two fakes. TearDown removes the widgets before it puts
 * the original seams back, because the fakes refer to this fixture.
 */
#pragma once
// The launch route over two devclouds: the web site that answers the version query (plain http)
// and a package host on another port (https, with a throwaway CA trusted by this process only).
// The installer start, the process exit, the application folder and the clock are fakes.
#include <gtest/gtest.h>

#include <QFile>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "devcloud.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"
#include "foundation/network/sign_in_dialogs.h"
#include "localization/string_ext.h"
#include "pages/launch/update_check_widget.h"
#include "platform/window_manager.h"
#include "route/app_navigator.h"
#include "route/app_pages.h"
#include "support/app_fixture.h"
#include "support/manual_ticker.h"
#include "support/memory_secret_store.h"
#include "support/test_util.h"
#include "support/throwaway_tls.h"
#include "support/zip_writer.h"

// Stays at global scope because gtest finds PrintTo through the namespace of the argument type,
// and QString is a global class. Inside namespace update it would not be picked up for failure
// messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace update {

inline const std::string kVersionPath = devcloud::Server::kVersionPath;
inline const std::string kUserInfoPath = "/software_v2/user/userinfo";

// Accepts or refuses according to the accept flag without opening the file. The path is recorded
// before the verdict, so refused files appear in checked as well, while publisherSeen keeps just
// the latest value.
struct FakeVerifier : InstallerVerifier {
    bool accept = true;
    QStringList checked;
    QString publisherSeen;
    bool verify(const QString& path, const QString& publisher, QString& error) override {
        checked << path;
        publisherSeen = publisher;
        if (!accept) error = QStringLiteral("not signed by the publisher");
        return accept;
    }
};

struct FakeLauncher : ProcessLauncher {
    bool succeed = true;
    QString program;
    QStringList arguments;
    int starts = 0;
    // Null until SetUp points it at the fixture's own list. The exit seam writes to the same list,
    // so a test can check that "launch" comes before "exit 0".
    std::vector<std::string>* events = nullptr;
    bool startDetached(const QString& p, const QStringList& a, QString& error) override {
        ++starts;
        program = p;
        arguments = a;
        if (events) events->push_back("launch");
        if (!succeed) error = QStringLiteral("no such program");
        return succeed;
    }
};

class UpdateTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(testutil::throwawayTls().ok);
        site = std::make_unique<devcloud::Server>();
        ASSERT_GT(site->start(), 0);
        devcloud::Server::Options o;
        o.certFile = testutil::throwawayTls().cert.toStdString();
        o.keyFile = testutil::throwawayTls().key.toStdString();
        host = std::make_unique<devcloud::Server>(o);
        ASSERT_GT(host->start(), 0);

        auto& g = GlobalInstance::instance();
        g.paths = AppPaths::under(dir.path());
        QDir().mkpath(g.paths.cacheDir);
        prefs().setString(QString::fromLatin1(HttpApi::kApiRootKey), QString::fromStdString(site->baseUrl()));
        prefs().setString(QString::fromLatin1(HttpApi::kPublicSiteRootKey), QString::fromStdString(site->baseUrl()));
        prefs().setString(QString::fromLatin1(HttpApi::kLocaleRootKey), QString::fromStdString(site->baseUrl()));
        prefs().setString(UpdateCheckController::kPublisherKey, QStringLiteral("Norvel Test Publisher"));
        // The roots and the publisher are written before this call, so the reload works from the
        // local server addresses.
        HttpApi::reload();
        LoggerManager::instance().setCacheDir(dir.path());
        UserInfoManager::instance().reset();
        UserInfoManager::instance().setSecretStore(secrets);
        CustomInterceptors::Environment env;
        env.toast = [this](const QString& t) { toasts << t; };
        env.appVersion = [] { return QStringLiteral("1.4.2"); };
        env.dialogs = std::make_shared<DefaultSignInDialogPresenter>();
        configureSharedHttpClient(HttpClient::instance(), env, dir.path(), false);

        verifier = std::make_shared<FakeVerifier>();
        launcher = std::make_shared<FakeLauncher>();
        launcher->events = &events;
        auto& seams = UpdateCheckSeams::current();
        // The copy is taken before the first assignment below. seams is a reference to the shared
        // object, so each assignment changes it for the whole process until TearDown writes the
        // copy back.
        saved = seams;
        seams.verifier = verifier;
        seams.launcher = launcher;
        // The lambda reads bundle when it is called, not now, so a test may change or reset it
        // after SetUp. The same holds for now in the clock seam.
        seams.mainBundlePath = [this] { return QtFuture::makeReadyFuture(bundle); };
        // Unlike a real exit this returns to its caller, so code after the exit request still
        // runs. The code is kept as a number in exits and as text in events.
        seams.exit = [this](int code) {
            exits.push_back(code);
            events.push_back("exit " + std::to_string(code));
        };
        seams.nowMs = [this] { return now; };

        window = new QWidget();
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto updatePage = [](ScreenController* c) {
            return new UpdateCheckWidget(qobject_cast<UpdateCheckController*>(c));
        };
        auto stub = [](ScreenController*) { return new QWidget; };
        // The login and main window routes get empty widgets and no controller. For these tests it
        // is enough that currentRoute() names one of them.
        nav = new AppNavigator({AppRoute{AppPages::updateCheck, [] { return UpdateCheckBindng::dependencies(); }, updatePage},
                                AppRoute{AppPages::login, [] { return nullptr; }, stub},
                                AppRoute{AppPages::mainWindow, [] { return nullptr; }, stub}},
                               window);
        layout->addWidget(nav);
        WindowManager::instance().attach(window);
        window->resize(900, 600);
    }
    void TearDown() override {
        WindowManager::instance().attach(nullptr);
        // Deletes the navigator too, since it is a child of the window through the layout. The
        // window manager was detached one line earlier so that it does not keep a pointer to a
        // dead window.
        delete window;
        testutil::drainEvents();
        // Objects released with deleteLater() are destroyed here, while the fakes and servers
        // still exist. Ordinary event processing may leave such deletions pending when no event
        // loop is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UpdateCheckSeams::current() = saved;
        HttpClient::instance().clearInterceptors();
        site->stop();
        host->stop();
        UserInfoManager::instance().reset();
        UserInfoManager::instance().setSecretStore(nullptr);
        LoggerManager::instance().flush();
        AppFixture::TearDown();
    }

    Preferences& prefs() { return *GlobalInstance::instance().preferences(); }
    QString cacheDir() const { return GlobalInstance::instance().paths.cacheDir; }
    QString updateDir() const { return cacheDir() + QStringLiteral("/update"); }

    // Offers `bytes` under `name` from the package host.
    void offer(const std::string& name, const std::string& bytes, bool chunked = false, std::string sha = {}, int paceMs = 0) {
        devcloud::Server::UpdatePackage p;
        p.name = name;
        p.bytes = bytes;
        p.chunked = chunked;
        p.baseUrl = host->baseUrl();
        p.sha256 = sha;
        p.paceMs = paceMs;
        // Both servers get the same record. The host holds the bytes to download, and the site
        // gets the host's address with it, so the version query and the download involve different
        // ports.
        host->servePackage(p);
        site->setUpdatePackage(p);
    }
    // A package archive whose root holds the installer.
    std::string installerPackage() {
        const QString zip = dir.filePath(QStringLiteral("made.zip"));
        // EXPECT is used because ASSERT returns without a value and cannot be used in a function
        // that returns a string.
        EXPECT_TRUE(testutil::writeZip(zip, {{"NorvelPenwickSetup.exe", "MZ installer"}, {"docs/", "", true}, {"docs/readme.txt", "hello"}}));
        return testutil::readAll(zip);
    }
    // The version query answers `body` once.
    void answer(const std::string& body) {
        devcloud::Fault f;
        f.method = "GET";
        f.path = kVersionPath;
        f.body = body;
        site->addFault(f);
    }

    // Opens the launch route and waits until it has gone on or ended the process.
    void launch() {
        open();
        waitLaunched();
    }
    void open() {
        nav->toNamed(AppPages::updateCheck);
        window->show();
    }
    void waitLaunched() {
        // Ends on either outcome, a route change or a recorded exit, and gives up after 30 seconds
        // with the log as the message. A failed ASSERT leaves just this helper; the calling test
        // goes on.
        ASSERT_TRUE(testutil::waitUntil([&] { return nav->currentRoute() != AppPages::updateCheck || !exits.empty(); }, 30000))
            << logText().toStdString();
        testutil::drainEvents();
    }
    UpdateCheckController* controller() const { return AppNavigator::find<UpdateCheckController>(); }

    QString logText() {
        // Flushes first so that lines still held by the logger are in the file. A file that cannot
        // be opened gives an empty string, which looks the same as an empty log.
        LoggerManager::instance().flush();
        QFile f(LoggerManager::instance().currentFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    ManualTickerScope clock;
    std::unique_ptr<devcloud::Server> site, host;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<FakeVerifier> verifier;
    std::shared_ptr<FakeLauncher> launcher;
    std::optional<QString> bundle = QStringLiteral("/opt/Norvel Penwick");
    std::vector<int> exits;
    std::vector<std::string> events;
    qint64 now = 1760000000000LL;
    QStringList toasts;
    UpdateCheckSeams saved;
    QWidget* window = nullptr;
    AppNavigator* nav = nullptr;
};

}  // namespace update
