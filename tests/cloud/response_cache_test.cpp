// The opt-in response cache: network first, the stored answer when the network fails.
#include "cloud_fixture.h"
#include "foundation/network/http_api.h"
#include "foundation/network/response_cache.h"
#include "localization/string_ext.h"

namespace {
// Builds requests that opt in to the response cache, as POST with a body or GET without one, and
// checks when a stored answer replaces a failed request. The first three tests go through the
// whole client: a successful answer fills the store, then the server is stopped or made to fail,
// and the same request is sent again. Moving the fixture's clock ages the entries without any
// waiting. The last test uses ResponseCacheStore directly, with its own clock and a temporary
// directory, to check keys, lifetimes, the memory limit and reopening from disk.
HttpRequestOptions cached(const QString& url, std::optional<nlohmann::ordered_json> body = std::nullopt) {
    HttpRequestOptions o;
    o.method = body ? QStringLiteral("POST") : QStringLiteral("GET");
    o.url = url;
    o.data = std::move(body);
    o.cache = true;
    return o;
}
}  // namespace

TEST_F(CloudTest, CacheAnswersFromTheStoreWhenOffline) {
    auto first = send(cached(HttpApi::get_material_size()));
    ASSERT_TRUE(first.ok);
    EXPECT_FALSE(first.fromCache);
    server->stop();
    auto offline = send(cached(HttpApi::get_material_size()));
    ASSERT_TRUE(offline.ok);
    EXPECT_TRUE(offline.fromCache);
    EXPECT_EQ(offline.data, first.data);
    // The failure still raised its toast.
    EXPECT_EQ(toasts, QStringList{StringExt::localString(QStringLiteral("NETWORK_ERROR_PLEASE_TRY_IT_LATER"))});
    // A request that did not opt in gets the failure.
    HttpRequestOptions plain = cached(HttpApi::get_material_size());
    plain.cache = false;
    EXPECT_FALSE(send(plain).ok);
}

TEST_F(CloudTest, CacheEntriesExpireAfterSevenDaysWithoutCacheHeaders) {
    ASSERT_TRUE(send(cached(HttpApi::get_material_brands())).ok);
    server->addFault({"", "/software_v2/materials/brands", 503, "", 0, -1});
    // Seven days are 7 × 86400 = 604800 seconds. One second short of that the entry still answers;
    // two seconds more make its age 604801, and the 503 reaches the caller.
    now = now.addSecs(604800 - 1);
    EXPECT_TRUE(send(cached(HttpApi::get_material_brands())).fromCache);
    now = now.addSecs(2);
    auto expired = send(cached(HttpApi::get_material_brands()));
    EXPECT_FALSE(expired.ok);
    EXPECT_EQ(expired.code, 503);
}

TEST_F(CloudTest, CacheKeyIncludesTheBody) {
    const QString url = HttpApi::get_font_collect();
    // The route echoes the request body as its data, so a cached answer shows which body it was
    // stored for.
    server->route("POST", "/software_v2/device/font/collection", [](devcloud::Exchange& ex) {
        ex.json({{"code", "200"}, {"data", devcloud::Json::parse(ex.request.body)}});
    });
    ASSERT_TRUE(send(cached(url, nlohmann::ordered_json{{"fontId", 1}})).ok);
    server->stop();
    auto same = send(cached(url, nlohmann::ordered_json{{"fontId", 1}}));
    ASSERT_TRUE(same.fromCache);
    EXPECT_EQ(same.data["data"]["fontId"], 1);
    // The URL is the same but the body differs, so no stored answer matches and the failure comes
    // through.
    EXPECT_FALSE(send(cached(url, nlohmann::ordered_json{{"fontId", 2}})).ok);
    EXPECT_NE(ResponseCacheStore::keyFor(cached(url, nlohmann::ordered_json{{"fontId", 1}})),
              ResponseCacheStore::keyFor(cached(url, nlohmann::ordered_json{{"fontId", 2}})));
}

TEST(ResponseCacheStoreTest, KeyMaxAgeAndDiskBehindTheMemoryFront) {
    HttpRequestOptions o;
    o.url = QStringLiteral("https://api.example/software_v2/materials/size");
    o.queryParameters = {{QStringLiteral("type"), QStringLiteral("1")}};
    // The key joins method, host, path and query with no separators and leaves out the scheme. No
    // method has been set yet, so POST is the default.
    EXPECT_EQ(ResponseCacheStore::keyFor(o), QStringLiteral("POSTapi.example/software_v2/materials/sizetype=1"));
    // The method is put in upper case for the key, so get and GET share an entry.
    o.method = QStringLiteral("get");
    EXPECT_TRUE(ResponseCacheStore::keyFor(o).startsWith(QStringLiteral("GETapi.example")));

    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1760000000, Qt::UTC);
    // With no header the lifetime falls back to seven days. Expires is an absolute time, so it is
    // measured from the given moment: t0 + 120 seconds gives 120.
    struct { HttpHeaders headers; qint64 seconds; } ages[] = {
        {{}, 604800},
        {{{QStringLiteral("Cache-Control"), QStringLiteral("public, max-age=60")}}, 60},
        {{{QStringLiteral("Expires"), t0.addSecs(120).toString(Qt::RFC2822Date)}}, 120},
    };
    for (const auto& a : ages) EXPECT_EQ(ResponseCacheStore::maxAgeSeconds(a.headers, t0), a.seconds);

    QTemporaryDir dir;
    QDateTime now = t0;
    auto clock = [&] { return now; };
    {
        ResponseCacheStore store(dir.path(), clock);
        ASSERT_TRUE(store.isOpen());
        // The 101 entries exceed what the memory front holds, so the first one is pushed out of
        // memory while its copy on disk remains.
        for (int i = 0; i < 101; ++i) {
            HttpRequestOptions r;
            r.method = QStringLiteral("GET");
            r.url = QStringLiteral("https://api.example/x/%1").arg(i);
            HttpResponse res;
            res.statusCode = 200;
            res.body = QByteArray::number(i);
            // The lower-case header name checks that the lookup ignores case. Entry 5 lives 10
            // seconds, the others the default week.
            if (i == 5) res.headers = {{QStringLiteral("cache-control"), QStringLiteral("max-age=10")}};
            store.put(r, res);
        }
        EXPECT_EQ(store.memoryCount(), ResponseCacheStore::kMemoryEntries);
        auto oldest = store.get(QStringLiteral("GETapi.example/x/0"));  // only on disk now
        ASSERT_TRUE(oldest);
        EXPECT_EQ(oldest->body, "0");
    }
    // The first store was destroyed at the end of the block, so this one has only the files in the
    // directory to answer from.
    ResponseCacheStore reopened(dir.path(), clock);
    EXPECT_EQ(reopened.get(QStringLiteral("GETapi.example/x/100"))->body, "100");
    // After 11 seconds entry 5 is past its 10 and entry 6 is not, which shows that the lifetime
    // was saved along with the entry.
    now = now.addSecs(11);
    EXPECT_FALSE(reopened.get(QStringLiteral("GETapi.example/x/5")));
    EXPECT_TRUE(reopened.get(QStringLiteral("GETapi.example/x/6")));
}
