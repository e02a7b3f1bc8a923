/*
 * Each test runs against process-wide singletons that are redirected to its own server and folder:
 * the paths, the preferences, the HTTP client, the logger, the cached profile and the static list
 * of tour texts. SetUp starts the server first, because its base URL goes into the preferences,
 * and TearDown undoes the redirection so that nothing carries over to the next test. In between, a
 * test queues an answer with answerGuideWith, triggers a load and reads the result from the list,
 * the log or the fake players' records.
 */
#pragma once
// The tour's test world: a devcloud on a free loopback port, fresh preferences pointed at it (signed
// in as the demo account), the shared client, the log in a temporary folder, and fake players.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "devcloud.h"
#include "support/fake_video_player.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"
#include "pages/guide/app_guide.h"
#include "support/test_util.h"

class GuideCloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        server = std::make_unique<devcloud::Server>();
        ASSERT_GT(server->start(), 0);
        auto& g = GlobalInstance::instance();
        savedPaths = g.paths;
        g.paths = AppPaths::under(dir.path());
        g.setPreferences(std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.json"))));
        prefs().setString(QString::fromLatin1(HttpApi::kApiRootKey), QString::fromStdString(server->baseUrl()));
        prefs().setString(QString::fromLatin1(HttpApi::kContentRootKey), QString::fromStdString(server->baseUrl()));
        prefs().setString(QStringLiteral("user_token"),
                          QString::fromStdString(server->issueToken(devcloud::Server::kDemoEmail)));
        prefs().setString(QStringLiteral("user_tokenName"), QString::fromStdString(server->tokenName()));
        // Runs after the two root addresses are written, so that the API takes them up; TearDown
        // calls it again once the preferences are gone.
        HttpApi::reload();
        auto& log = LoggerManager::instance();
        log.setConsoleEnabled(false);
        // A fixed clock gives the log file a known name, 2024_5_1.log, which logText opens.
        log.setClock([] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0)); });
        log.setCacheDir(dir.path());
        UserInfoManager::instance().reset();
        CustomInterceptors::Environment env;
        env.toast = [this](const QString& t) { toasts << t; };
        parts = configureSharedHttpClient(HttpClient::instance(), env, dir.path(), false);
        AppGuide::guideHintList().clear();
    }
    void TearDown() override {
        // The client outlives the fixture, while the toast callback given to its setup holds this,
        // so the interceptors go first.
        HttpClient::instance().clearInterceptors();
        testutil::drainEvents();
        server->stop();
        UserInfoManager::instance().reset();
        AppGuide::guideHintList().clear();
        auto& log = LoggerManager::instance();
        log.flush();
        log.setClock(systemClock());
        log.setCacheDir(QString());
        auto& g = GlobalInstance::instance();
        g.setPreferences(nullptr);
        g.paths = savedPaths;
        HttpApi::reload();
    }
    Preferences& prefs() { return *GlobalInstance::instance().preferences(); }
    // Flushes first so that lines still buffered are in the file; a missing file reads as an empty
    // text.
    QString logText() {
        LoggerManager::instance().flush();
        QFile f(dir.path() + "/log/2024_5_1.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Loads the texts and waits; answers whether `done` ran.
    bool loadTexts() {
        bool done = false, answered = false;
        server->clearRequests();
        AppGuide().getGuideConfig([&] { done = true; });
        // The answer has been handled once the request is logged and the events are drained.
        testutil::waitUntil([&] {
            answered = !server->requestsTo("/software_v2/help-center/beginner/guide").empty();
            return done || answered;
        });
        // A request that was logged may still be waiting for its callback, so done gets two more
        // seconds; false means it did not run in that time.
        testutil::waitUntil([&] { return done; }, 2000);
        return done;
    }
    void answerGuideWith(const std::string& body, int status = 200) {
        server->addFault({"GET", "/software_v2/help-center/beginner/guide", status, body, 0, 1});
    }

    // Declared first and so destroyed last, after the server and the client parts that were set up
    // with this folder.
    QTemporaryDir dir;
    AppPaths savedPaths;
    std::unique_ptr<devcloud::Server> server;
    SharedHttpClientParts parts;
    QStringList toasts;
    FakePlayers players;
};
