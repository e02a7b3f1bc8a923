/*
 * Runs cloud tests against a local development server, with preferences, logs and network set up
 * afresh around process-wide singletons. SetUp starts the server, points the API root at it, then
 * gives the account and the shared HTTP client fake dialogs, an in-memory secret store and hooks
 * that record into the fixture. The sign-in and request helpers turn callbacks into return values
 * by waiting for them. TearDown detaches the singletons from the fixture's parts before the next
 * test.
 */
#include "cloud_fixture.h"

#include <QFile>

#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/utils/aes_cipher.h"

void CloudTest::SetUp() {
    ASSERT_TRUE(_dir.isValid());
    server = std::make_unique<devcloud::Server>();
    ASSERT_GT(server->start(), 0);
    auto& g = GlobalInstance::instance();
    g.paths = AppPaths::under(_dir.path());
    g.setPreferences(std::make_unique<Preferences>(_dir.filePath(QStringLiteral("prefs.json"))));
    // The root has to be stored before reload() picks it up, and the server must be running by
    // then to know its own address.
    prefs().setString(QString::fromLatin1(HttpApi::kApiRootKey), QString::fromStdString(server->baseUrl()));
    HttpApi::reload();
    LoggerManager::instance().setCacheDir(_dir.path());
    LoggerManager::instance().setConsoleEnabled(false);

    dialogs = std::make_shared<FakeDialogs>();
    secrets = std::make_shared<MemorySecretStore>();
    auto& account = UserInfoManager::instance();
    account.reset();
    account.setSecretStore(secrets);
    // Reads the member at each call, and the HTTP client gets the same clock below, so a test that
    // moves it shifts time for both.
    account.hooks.clock = [this] { return now; };
    account.hooks.applySizeUnit = [this](const QString& u) {
        ++unitApplied;
        lastUnit = u;
    };
    account.hooks.applyLanguage = [this](const QString& l) {
        ++languageApplied;
        lastLanguage = l;
    };
    account.hooks.toastError = [this](const QString& t) { toasts << t; };

    CustomInterceptors::Environment env;
    env.clock = [this] { return now; };
    env.toast = [this](const QString& t) { toasts << t; };
    env.appVersion = [this] { return appVersion; };
    env.dialogs = dialogs;
    parts = configureSharedHttpClient(HttpClient::instance(), env, _dir.path(), false, [this] { return now; });
}

void CloudTest::TearDown() {
    HttpClient::instance().clearInterceptors();
    // Events still queued are delivered while the server and the fixture's members exist, since
    // the hooks point into them.
    testutil::drainEvents();
    server->stop();
    UserInfoManager::instance().reset();
    UserInfoManager::instance().setSecretStore(nullptr);
    LoggerManager::instance().flush();
}

Preferences& CloudTest::prefs() { return *GlobalInstance::instance().preferences(); }

CloudTest::LoginOutcome CloudTest::signIn(const QString& email, const QString& plain, const QString& remember) {
    // Shared with the callback, so an answer that arrives after the wait has given up still writes
    // to live memory; done tells the caller whether it came.
    auto out = std::make_shared<LoginOutcome>();
    UserInfoManager::instance().userLogin(
        email, AesCipher::encodeURIComponent(AesCipher::encryptAES(plain)), remember,
        [out](bool ok, std::optional<QString> msg, std::optional<QString> code) {
            out->done = true;
            out->ok = ok;
            out->message = msg;
            out->code = code;
        });
    testutil::waitUntil([&] { return out->done; });
    return *out;
}

CloudTest::LoginOutcome CloudTest::signInDemo(const QString& remember) {
    return signIn(QString::fromLatin1(devcloud::Server::kDemoEmail), QString::fromLatin1(devcloud::Server::kDemoPassword),
                  remember);
}

HttpResult CloudTest::send(HttpRequestOptions o, int timeoutMs) {
    auto result = std::make_shared<std::optional<HttpResult>>();
    HttpClient::instance().request(std::move(o), nullptr, [result](HttpResult r) { *result = std::move(r); });
    EXPECT_TRUE(testutil::waitUntil([&] { return result->has_value(); }, timeoutMs));
    // When no answer came in time, the caller gets a failure with code -99 instead of reading an
    // empty optional.
    return result->value_or(HttpResult::failure(QStringLiteral("no result"), -99));
}

HttpResult CloudTest::get(const QString& url) {
    HttpRequestOptions o;
    o.method = QStringLiteral("GET");
    o.url = url;
    return send(std::move(o));
}

QString CloudTest::logText() {
    // Flushed first, so that lines still buffered are in the file when it is read.
    LoggerManager::instance().flush();
    QFile f(LoggerManager::instance().currentFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

std::string CloudTest::pathOf(const QString& url) const { return QUrl(url).path().toStdString(); }
