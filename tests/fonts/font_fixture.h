/*
 * Gives the font tests a started app, a local server and recorded download results, and undoes it
 * after each test. SetUp starts the server first, because its address is then written to the
 * preferences and its token goes into the interceptor. Requests made through HttpClient pass that
 * interceptor, while font files go through DownloadManager, whose callbacks fill completions and
 * progress. These singletons outlive a test, so TearDown unhooks what SetUp attached and puts the
 * old paths back.
 */
#pragma once
// The font service's bench: a registered Application, the local cloud stand-in behind the shared
// HTTP client (signed in as the demo user, so requests carry its token), the support folder and
// preferences in a temporary folder, and the download manager's callbacks recorded.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/provider/font_provider.h"
#include "devcloud.h"
#include "foundation/config/global_instance.h"
#include "foundation/manager/download_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "platform/screen_controller.h"
#include "support/app_fixture.h"
#include "support/test_util.h"

// gtest finds this by argument-dependent lookup, so it has to stand in QString's own global
// namespace; failed comparisons then print readable text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Adds the signed-in user's token to every request of the shared client.
class FontTestTokenInterceptor : public Interceptor {
public:
    FontTestTokenInterceptor(std::string name, std::string token) : _name(std::move(name)), _token(std::move(token)) {}
    void onRequest(HttpRequestOptions options, RequestInterceptorHandler handler) override {
        options.setHeader(QString::fromStdString(_name), QString::fromStdString(_token));
        handler.next(std::move(options));
    }

private:
    std::string _name, _token;
};

class FontFixture : public AppFixture {
public:
    static constexpr const char* kFontsPath = "/software_v2/device/fonts";
    static constexpr const char* kCollectPath = "/software_v2/device/font/collection";
    static constexpr const char* kLobsterPath = "/files/fonts/Lobster.otf";

    void SetUp() override {
        AppFixture::SetUp();
        // A fatal failure here leaves SetUp and skips the test body, but gtest still runs
        // TearDown.
        ASSERT_GT(server.start(), 0);
        auto& g = GlobalInstance::instance();
        savedPaths = g.paths;
        g.paths = AppPaths::under(dir.path());
        // The root address must be stored before reload, which takes it up from the preferences.
        prefs().setString(QString::fromLatin1(HttpApi::kApiRootKey), QString::fromStdString(server.baseUrl()));
        HttpApi::reload();
        // Interceptors left on the shared client would put a second token beside the new one.
        HttpClient::instance().clearInterceptors();
        token = server.issueToken(devcloud::Server::kDemoEmail);
        HttpClient::instance().addInterceptor(std::make_shared<FontTestTokenInterceptor>(server.tokenName(), token));
        auto& dm = DownloadManager::instance();
        // Both callbacks capture the fixture, so TearDown clears them before it is destroyed.
        dm.onComplete = [this](const QString& name, bool ok) { completions.emplace_back(name, ok); };
        dm.onProgress = [this](const QString& name, qint64 r, qint64 t) { progress.push_back({name, r, t}); };
    }
    void TearDown() override {
        // Downloads still running end before the server goes.
        testutil::waitUntil([] { return DownloadManager::instance().downloadTasks().isEmpty(); });
        testutil::drainEvents();
        DownloadManager::instance().onComplete = nullptr;
        DownloadManager::instance().onProgress = nullptr;
        ControllerRegistry::instance().clear();
        HttpClient::instance().clearInterceptors();
        server.stop();
        GlobalInstance::instance().paths = savedPaths;
        AppFixture::TearDown();
    }

    Preferences& prefs() { return *GlobalInstance::instance().preferences(); }
    FontProvider& fonts() { return *app->fontProvider(); }
    QString url(const std::string& path) const { return QString::fromStdString(server.baseUrl() + path); }
    // A missing key and a stored empty list both come back as an empty list.
    QStringList fontList() { return prefs().getStringList(QStringLiteral("font_list")).value_or(QStringList()); }
    size_t requestCount(const std::string& path) const { return server.requestsTo(path).size(); }

    // Downloads the font and waits for the end.
    void download(const QString& name, const std::string& path = kLobsterPath) {
        // Checks just that the future ends within 30 seconds. A failed transfer passes too, so
        // tests read completions for the outcome.
        ASSERT_TRUE(testutil::finish(DownloadManager::instance().downloadOnlineFont(url(path), name), 30000));
    }
    // The catalogue record named `name` as devcloud serves it.
    FontListData catalogueRecord(const QString& name) {
        // Each call asks the server for the catalogue again, which adds one to the request count
        // of kFontsPath.
        for (const FontListData& d : catalogue())
            if (d.fontName == name) return d;
        ADD_FAILURE() << "no catalogue font " << name.toStdString();
        return {};
    }
    std::vector<FontListData> catalogue() {
        std::vector<FontListData> out;
        bool done = false;
        // The callback writes to locals by reference, so the wait below must keep this frame alive
        // until the answer is in. A failed answer still sets done and leaves the list empty.
        HttpClient::instance().get(HttpApi::getFontList_url(), &context, [&](HttpResult r) {
            if (r.ok) out = Fontlist::fromJson(r.data).data.value_or(std::vector<FontListData>());
            done = true;
        });
        EXPECT_TRUE(testutil::waitUntil([&] { return done; }));
        return out;
    }

    struct Progress {
        QString name;
        qint64 received, total;
    };
    devcloud::Server server;
    std::string token;
    AppPaths savedPaths;
    // One entry per finished download: the name and true on success, an empty name and false on
    // failure.
    std::vector<std::pair<QString, bool>> completions;
    std::vector<Progress> progress;
};
