// The account service against the local cloud: sign-in and the stored session, the profile.
#include "cloud_fixture.h"
#include "foundation/network/http_api.h"
#include "foundation/utils/aes_cipher.h"

namespace {
// Checks the account service from sign-in to profile, country list and captcha, with injected
// faults standing in for unusual answers. A sign-in writes the token to the preferences and, if
// remembered, the password to the secret store. The profile fetch then uses that session, keeps
// the record in memory, stores a reduced JSON copy and applies the unit and language. The service
// is a single shared instance, so the tests clear its cached records where they need a new
// request.
const QString kEmail = QString::fromLatin1(devcloud::Server::kDemoEmail);
}

TEST_F(CloudTest, SignInStoresTokenAndRememberUntilTime) {
    // A password already lying in the preferences has to be removed by the sign-in; the later
    // containsKey check would find it otherwise.
    prefs().setString(QStringLiteral("login-password"), QStringLiteral("left-from-an-old-version"));
    auto out = signInDemo(QStringLiteral("1"));
    ASSERT_TRUE(out.done);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.code, QStringLiteral("0"));  // the answer's tag
    const auto login = server->requestsTo("/software_v2/user/login");
    ASSERT_EQ(login.size(), 1u);
    const auto body = login[0].json();
    EXPECT_EQ(body.begin().key(), "name");
    EXPECT_EQ(body["name"], devcloud::Server::kDemoEmail);
    // The password is encrypted first and percent-encoded afterwards, so the check undoes the
    // encoding before it decrypts.
    EXPECT_EQ(server->decrypt(QUrl::fromPercentEncoding(QByteArray::fromStdString(body["pwd"].get<std::string>())).toStdString()),
              devcloud::Server::kDemoPassword);

    const QString token = prefs().getString(QStringLiteral("user_token")).value_or(QString());
    EXPECT_EQ(server->userOf(login[0]), "");  // the sign-in itself carried no token
    EXPECT_TRUE(token.startsWith(QStringLiteral("tok-")));
    EXPECT_EQ(prefs().getString(QStringLiteral("user_tokenName")), QStringLiteral("penwick-token"));
    EXPECT_EQ(prefs().getString(QStringLiteral("login-email")), kEmail);
    EXPECT_EQ(prefs().getString(QStringLiteral("last-email")), kEmail);
    EXPECT_EQ(prefs().getString(QStringLiteral("is-remember")), QStringLiteral("1"));
    // The LL suffix keeps the product in 64 bits: 30 × 86400000 is 2592000000, more than a 32-bit
    // int can hold.
    EXPECT_EQ(prefs().getString(QStringLiteral("login-time")), QString::number(now.toMSecsSinceEpoch() + 30LL * 86400000));
    // The password goes to the secret store only (Base64 form), never to the preferences file.
    EXPECT_FALSE(prefs().containsKey(QStringLiteral("login-password")));
    EXPECT_EQ(secrets->read(QStringLiteral("login-password")), AesCipher::encryptAES(QString::fromLatin1(devcloud::Server::kDemoPassword)));
    // The file is read directly below, so pending changes have to be written out first.
    ASSERT_TRUE(prefs().flush());
    QFile file(prefs().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("login-password"));
    // The file holds the session token, so neither the group nor other users may read it.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // Not remembered: the earlier remember-until time and the password are dropped.
    ASSERT_TRUE(signInDemo(QStringLiteral("0")).ok);
    EXPECT_FALSE(prefs().containsKey(QStringLiteral("login-time")));
    EXPECT_TRUE(secrets->values.empty());
    EXPECT_EQ(prefs().getString(QStringLiteral("is-remember")), QStringLiteral("0"));
}

TEST_F(CloudTest, SignInOutcomes) {
    struct Case {
        const char* name;
        const char* faultBody;  // nullptr: the server's own answer
        const char* password;
        bool ok;
        // The meaning depends on the outcome: the answer's tag after a success, the service's own
        // code after a refusal such as 1002, and 0 when the answer cannot be read. A 0 alone
        // therefore does not mean success; ok has to be checked as well.
        const char* code;
        // Kept apart from ok because the two can differ: an answer with tag 1 is reported as a
        // success, yet its token is not stored.
        bool stores;
    };
    const Case cases[] = {
        {"refused", nullptr, "wrong", false, "1002", false},
        {"old account", R"({"code":"200","msg":"ok","data":{"tokenName":"t","tokenValue":"v","tag":"1"}})", "Demo1234", true, "1", false},
        {"code as a number", R"({"code":200,"msg":"ok","data":{"tokenName":"t","tokenValue":"v","tag":"0"}})", "Demo1234", true, "0", true},
        {"200 without data reports instead of waiting", R"({"code":"200","msg":"ok"})", "Demo1234", false, "200", false},
        {"wrong member type", R"({"code":"200","msg":"ok","data":{"tokenName":5}})", "Demo1234", false, "0", false},
        {"not JSON", "<html>", "Demo1234", false, "0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the token stored by one case would still be there in the next and look as
        // if that case had stored it.
        prefs().remove(QStringLiteral("user_token"));
        server->clearFaults();
        if (c.faultBody) server->addFault({"", "/software_v2/user/login", 200, c.faultBody, 0, 1});
        auto out = signIn(kEmail, QString::fromLatin1(c.password), QStringLiteral("1"));
        ASSERT_TRUE(out.done);
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.code, QString::fromLatin1(c.code));
        EXPECT_EQ(prefs().containsKey(QStringLiteral("user_token")), c.stores);
    }
    // Empty credentials: nothing is sent and the callback is not called.
    server->clearRequests();
    bool called = false;
    UserInfoManager::instance().userLogin(kEmail, QString(), QStringLiteral("1"), [&](auto, auto, auto) { called = true; });
    // Nothing signals that a request was not sent, so the test allows 100 milliseconds for a stray
    // one to arrive.
    testutil::waitUntil([] { return false; }, 100);
    EXPECT_FALSE(called);
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(CloudTest, ProfileFetchAppliesUnitAndLanguage) {
    ASSERT_TRUE(signInDemo().ok);
    // This refers to the server's own record, so the edits below show up in its next answer and
    // have to be made before the fetch.
    auto& p = server->profile(devcloud::Server::kDemoEmail);
    p["unit"] = "cm";
    p["language"] = "de";
    p["isTransfer"] = 0;
    // The local unit differs from the profile's cm, so the fetch has a change to apply and
    // unitApplied goes to 1.
    prefs().setString(QStringLiteral("local_selected_sizeUnit_key"), QStringLiteral("mm"));
    server->clearRequests();
    auto& account = UserInfoManager::instance();
    UserInfo* first = nullptr;
    bool firstDone = false, secondDone = false;
    // A non-null marker that is never dereferenced. It tells a callback that delivered null from
    // one that never ran.
    UserInfo* second = reinterpret_cast<UserInfo*>(1);
    account.getUserInfo([&](UserInfo* u) { first = u, firstDone = true; });
    // A call made during a fetch is not queued: its callback runs at once with null, before
    // getUserInfo returns. For a caller, null can therefore mean busy as well as failed.
    account.getUserInfo([&](UserInfo* u) { second = u, secondDone = true; });  // while in flight
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(second, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return firstDone; }));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(server->requestsTo("/software_v2/user/userinfo").size(), 1u);
    EXPECT_EQ(first->userId, QStringLiteral("10001"));
    EXPECT_EQ(first->password, QStringLiteral("server-side-hash"));  // in memory only
    EXPECT_EQ(prefs().getString(QStringLiteral("local_selected_sizeUnit_key")), QStringLiteral("cm"));
    EXPECT_EQ(unitApplied, 1);
    EXPECT_EQ(lastUnit, QStringLiteral("cm"));
    EXPECT_EQ(prefs().getString(QStringLiteral("local_selected_language_key")), QStringLiteral("de"));
    EXPECT_EQ(languageApplied, 1);
    EXPECT_EQ(lastLanguage, QStringLiteral("de"));
    // isTransfer 0 asks for the file synchronisation with the account's e-mail and id.
    ASSERT_TRUE(testutil::waitUntil([&] { return !server->requestsTo("/software_v2/userspace/files/sync").empty(); }));
    const auto sync = server->requestsTo("/software_v2/userspace/files/sync")[0];
    EXPECT_EQ(sync.query.at("email"), devcloud::Server::kDemoEmail);
    EXPECT_EQ(sync.query.at("userId"), "10001");

    const auto stored = nlohmann::ordered_json::parse(prefs().getString(QStringLiteral("user_userInfo")).value().toStdString());
    EXPECT_FALSE(stored.contains("password"));
    EXPECT_FALSE(stored.contains("passwordSalt"));
    EXPECT_FALSE(stored.contains("countryName"));
    EXPECT_FALSE(stored.contains("isTransfer"));
    EXPECT_EQ(stored.begin().key(), "id");
    EXPECT_EQ(stored["unit"], "cm");
    // A field with no value is written as null, while the credentials and the other left-out
    // fields have no key at all.
    EXPECT_TRUE(stored["birthdate"].is_null());

    // Cached: no second request; the same unit again changes nothing.
    UserInfo* again = nullptr;
    account.getUserInfo([&](UserInfo* u) { again = u; });
    // The pointer is the same, so the service hands out its own object and not a copy. There is no
    // wait before this line, because a cached profile is delivered within the call.
    EXPECT_EQ(again, first);
    account.clearCurrentUserInfo();
    bool refetched = false;
    account.getUserInfo([&](UserInfo*) { refetched = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return refetched; }));
    // The second fetch brings cm and de again. The first one already wrote both to the
    // preferences, so nothing differs and the counts stay at 1.
    EXPECT_EQ(unitApplied, 1);
    EXPECT_EQ(languageApplied, 1);
}

TEST_F(CloudTest, ProfileOfWrongTypesIsAFailure) {
    ASSERT_TRUE(signInDemo().ok);
    // Text where a number is expected makes the whole profile fail; the record is not delivered
    // with that one field left empty.
    server->profile(devcloud::Server::kDemoEmail)["isFirstLogin"] = "yes";
    bool done = false;
    UserInfo* got = reinterpret_cast<UserInfo*>(1);
    UserInfoManager::instance().getUserInfo([&](UserInfo* u) { got = u, done = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    EXPECT_EQ(got, nullptr);
    // A failed fetch has to leave this flag true, so that a later call can ask the server again.
    EXPECT_TRUE(UserInfoManager::instance().canFetchUserInfo);
}

TEST_F(CloudTest, CountriesAndCaptcha) {
    auto& account = UserInfoManager::instance();
    int calls = 0;
    account.getCountryList([&](const QList<CountryInfo>& l) {
        ++calls;
        EXPECT_EQ(l.size(), 5);
        EXPECT_EQ(l.first().name, QStringLiteral("United States"));
    });
    ASSERT_TRUE(testutil::waitUntil([&] { return calls == 1; }));
    std::optional<CountryInfo> here;
    account.getCurrentCountryInfo([&](const std::optional<CountryInfo>& c) { here = c; });
    ASSERT_TRUE(testutil::waitUntil([&] { return here.has_value(); }));
    EXPECT_EQ(here->code, QStringLiteral("US"));

    std::optional<CaptchaInfo> captcha;
    account.getCurrentCaptchaInfo([&](const CaptchaInfo& c) { captcha = c; });
    ASSERT_TRUE(testutil::waitUntil([&] { return captcha.has_value(); }));
    // Only the part after the comma of the image text is kept, so the value begins directly with
    // the image data.
    EXPECT_TRUE(captcha->verificationImg->startsWith(QStringLiteral("iVBOR")));
    EXPECT_EQ(captcha->verificationKey, QStringLiteral("captcha-1"));

    // A refusal keeps the previous captcha; an image without a comma gives "".
    server->addFault({"", "/software_v2/user/captcha", 500, "", 0, 1});
    // Emptying the variable makes the next wait depend on a new callback; the old value would
    // satisfy it at once.
    captcha.reset();
    account.getCurrentCaptchaInfo([&](const CaptchaInfo& c) { captcha = c; });
    ASSERT_TRUE(testutil::waitUntil([&] { return captcha.has_value(); }));
    // The callback still runs after the 500, but it receives the captcha from the earlier
    // successful answer.
    EXPECT_EQ(captcha->verificationKey, QStringLiteral("captcha-1"));
    server->addFault({"", "/software_v2/user/captcha", 200, R"({"code":"200","data":{"verificationImg":"abc","verificationKey":"k2"}})", 0, 1});
    captcha.reset();
    account.getCurrentCaptchaInfo([&](const CaptchaInfo& c) { captcha = c; });
    ASSERT_TRUE(testutil::waitUntil([&] { return captcha.has_value(); }));
    EXPECT_EQ(captcha->verificationImg, QString());

    // An empty country list is a refusal: the service's message is shown, the list stays empty.
    account.clearCountryInfo();
    toasts.clear();
    server->addFault({"", "/software_v2/user/country", 200, R"({"code":"200","message":"none yet","data":[]})", 0, 1});
    bool done = false;
    account.getCountryList([&](const QList<CountryInfo>& l) {
        done = true;
        EXPECT_TRUE(l.isEmpty());
    });
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("none yet")});
}
