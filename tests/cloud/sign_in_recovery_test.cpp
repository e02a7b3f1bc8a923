// The recovery from an expired sign-in (status 401) against the local cloud.
#include "cloud_fixture.h"
#include "foundation/network/http_api.h"
#include "localization/string_ext.h"

namespace {

// Sends requests that the server refuses with 401 and follows the recovery until they get an
// answer. Each request has a Pending, whose shared slot is filled by the client's callback;
// value() may be read only once done() is true. The recovery depends on the stored preferences: a
// token that has changed meanwhile leads to a plain resend, a login-time still ahead to a silent
// sign-in, and otherwise the expiry dialog opens and may lead on to the sign-in dialog. The
// fixture's dialogs object plays the user, and the tokens the server received show what was
// resent.
struct Pending {
    std::shared_ptr<std::optional<HttpResult>> result = std::make_shared<std::optional<HttpResult>>();
    bool done() const { return result->has_value(); }
    const HttpResult& value() const { return **result; }
};

// The callback holds its own reference to the result slot, not to the Pending, so a late answer
// can still be written after a test has returned early.
Pending start(const QString& url) {
    Pending p;
    HttpRequestOptions o;
    o.method = QStringLiteral("GET");
    o.url = url;
    auto r = p.result;
    HttpClient::instance().request(std::move(o), nullptr, [r](HttpResult res) { *r = std::move(res); });
    return p;
}

}  // namespace

class SignInRecoveryTest : public CloudTest {
protected:
    const std::string capacity = "/software_v2/userspace/capacity";
    const std::string login = "/software_v2/user/login";

    // Reads the preferences at the moment of the call, so a test that needs the old token has to
    // copy it before the recovery replaces it.
    QString token() { return prefs().getString(QStringLiteral("user_token")).value_or(QString()); }
    // Lists the token of each request in the order of arrival. A resent request appears again, so
    // one recovered request gives two entries, the old token and then the new one.
    std::vector<std::string> tokensSentTo(const std::string& path) {
        std::vector<std::string> out;
        for (auto& r : server->requestsTo(path)) out.push_back(r.header("penwick-token"));
        return out;
    }
    // A signed-in session whose token the server no longer accepts.
    void expiredSession(bool keepLoginTime) {
        ASSERT_TRUE(signInDemo(QStringLiteral("1")).ok);
        // A remembered sign-in stores a login-time 30 days ahead. Without it the recovery cannot
        // sign in silently and opens the expiry dialog.
        if (!keepLoginTime) prefs().remove(QStringLiteral("login-time"));
        server->expireTokens();
        // Dropping the recorded requests here keeps the first sign-in out of the later counts of
        // login requests.
        server->clearRequests();
    }
    bool waitFor(const Pending& p) { return testutil::waitUntil([&] { return p.done(); }); }
};

TEST_F(SignInRecoveryTest, TokenChangedSinceTheRequestLeftIsResentSilently) {
    ASSERT_TRUE(signInDemo().ok);
    const QString fresh = token();
    prefs().setString(QStringLiteral("user_token"), QStringLiteral("stale"));
    server->clearRequests();
    server->addFault({"", capacity, 0, "", 1000, 1});  // keep it in flight while the token changes
    Pending p = start(HttpApi::userspace_capacity());
    testutil::drainEvents();  // the request leaves with the stale token
    prefs().setString(QStringLiteral("user_token"), fresh);
    ASSERT_TRUE(waitFor(p));
    EXPECT_TRUE(p.value().ok);
    EXPECT_EQ(p.value().data["code"], 200);
    // The second entry shows that the resend takes the token from the preferences again instead of
    // repeating the headers of the first attempt.
    EXPECT_EQ(tokensSentTo(capacity), (std::vector<std::string>{"stale", fresh.toStdString()}));
    EXPECT_TRUE(server->requestsTo(login).empty());
    EXPECT_EQ(dialogs->expiryShown + dialogs->loginShown, 0);
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(SignInRecoveryTest, RememberedSessionStillValidSignsInSilently) {
    expiredSession(true);
    const QString old = token();
    // One millisecond ahead of the fixture's clock is enough for the remembered session to count
    // as valid.
    prefs().setString(QStringLiteral("login-time"), QString::number(now.toMSecsSinceEpoch() + 1));
    Pending p = start(HttpApi::userspace_capacity());
    ASSERT_TRUE(waitFor(p));
    EXPECT_TRUE(p.value().ok);
    EXPECT_EQ(server->requestsTo(login).size(), 1u);
    const QString fresh = token();
    EXPECT_NE(fresh, old);
    EXPECT_EQ(tokensSentTo(capacity), (std::vector<std::string>{old.toStdString(), fresh.toStdString()}));
    EXPECT_EQ(dialogs->expiryShown + dialogs->loginShown, 0);
    // The re-login stored a new remember-until time 30 days ahead.
    EXPECT_EQ(prefs().getString(QStringLiteral("login-time")), QString::number(now.toMSecsSinceEpoch() + 2592000000LL));
}

TEST_F(SignInRecoveryTest, TwoConcurrent401sOpenOneExpiryDialogAndBothAreResent) {
    expiredSession(false);
    const QString old = token();
    // The first answer is held so that the second request has surely left with the old token too.
    server->addFault({"", capacity, 0, "", 1000, 1});
    Pending a = start(HttpApi::userspace_capacity());
    Pending b = start(HttpApi::userspace_capacity());
    ASSERT_TRUE(testutil::waitUntil([&] { return dialogs->expiryShown == 1 && server->requestsTo(capacity).size() == 2; }));
    // The condition is never true, so this just runs the event loop for 200 milliseconds and gives
    // a wrong second dialog time to appear.
    testutil::waitUntil([&] { return false; }, 200);
    EXPECT_EQ(dialogs->expiryShown, 1);
    EXPECT_FALSE(a.done());
    EXPECT_FALSE(b.done());
    EXPECT_FALSE(prefs().containsKey(QStringLiteral("user_token")));  // removed before the dialog opened
    EXPECT_TRUE(toasts.isEmpty());

    dialogs->pressLogInAgain();
    dialogs->pressLogInAgain();  // a second press while the re-login runs is ignored
    // The flag is already set when the press returns, which is what lets the second press be
    // recognised and ignored. It has to be false again once the requests are answered.
    EXPECT_TRUE(parts.interceptors->isLogin().value());
    ASSERT_TRUE(waitFor(a));
    ASSERT_TRUE(waitFor(b));
    EXPECT_TRUE(a.value().ok);
    EXPECT_TRUE(b.value().ok);
    EXPECT_FALSE(parts.interceptors->isLogin().value());
    EXPECT_EQ(server->requestsTo(login).size(), 1u);
    EXPECT_EQ(dialogs->expiryShown, 1);
    EXPECT_EQ(dialogs->expiryClosed, 1);
    EXPECT_EQ(dialogs->loginShown, 0);
    const std::string fresh = token().toStdString();
    // Both requests were first refused with the old token, then resent with the same new one,
    // although only one sign-in was made.
    EXPECT_EQ(tokensSentTo(capacity),
              (std::vector<std::string>{old.toStdString(), old.toStdString(), fresh, fresh}));
    EXPECT_FALSE(parts.interceptors->expiryDialogOpen());
}

TEST_F(SignInRecoveryTest, FailedReLoginOpensTheSignInDialogWithoutPasswordAndItsSignInResends) {
    expiredSession(false);
    // Registering the demo account again with another password makes the stored one wrong, so the
    // sign-in started from the expiry dialog is refused.
    server->addAccount(devcloud::Server::kDemoEmail, "Changed99", server->profile(devcloud::Server::kDemoEmail));
    Pending p = start(HttpApi::userspace_capacity());
    ASSERT_TRUE(testutil::waitUntil([&] { return dialogs->expiryShown == 1; }));
    dialogs->pressLogInAgain();
    ASSERT_TRUE(testutil::waitUntil([&] { return dialogs->loginShown == 1; }));
    EXPECT_FALSE(dialogs->expiryOpen);
    // The stored password has just been refused, so the dialog is told not to fill it in again.
    EXPECT_FALSE(dialogs->lastFillPassword);
    EXPECT_FALSE(p.done());

    // The dialog's own sign-in with the new password, then its success action.
    ASSERT_TRUE(signIn(QString::fromLatin1(devcloud::Server::kDemoEmail), QStringLiteral("Changed99"), QStringLiteral("1")).ok);
    // The success action only lets the waiting request go on. The sign-in has to finish first,
    // because the resend uses the token it stored.
    dialogs->signedIn();
    ASSERT_TRUE(waitFor(p));
    EXPECT_TRUE(p.value().ok);
    EXPECT_EQ(tokensSentTo(capacity).back(), token().toStdString());
}

// The paths that could otherwise wait for ever all complete, and later failures are not starved.
TEST_F(SignInRecoveryTest, AbandonedSignInDialogCompletesTheRequest) {
    expiredSession(true);
    // The login-time still allows a silent sign-in, but without a password nothing can be sent.
    // The sign-in dialog opens directly, with no expiry dialog before it, and this time it is told
    // to fill in the password.
    secrets->values.clear();  // no stored password: the silent re-login asks the user
    prefs().setString(QStringLiteral("login-time"), QString::number(now.toMSecsSinceEpoch() + 60000));
    Pending p = start(HttpApi::userspace_capacity());
    ASSERT_TRUE(testutil::waitUntil([&] { return dialogs->loginShown == 1; }));
    EXPECT_TRUE(dialogs->lastFillPassword);
    EXPECT_TRUE(server->requestsTo(login).empty());
    Pending later = start(HttpApi::feedback_submit());  // fails with 404 while the dialog is open
    testutil::waitUntil([&] { return false; }, 200);
    // Failures are handled one after another: the 404 has already come back or soon will, but its
    // result and its toast wait until the open recovery has ended.
    EXPECT_FALSE(later.done());
    EXPECT_TRUE(toasts.isEmpty());

    dialogs->abandonLogin();
    // Giving up ends the first request with its original 401, and that lets the queued 404
    // through. The single toast belongs to the 404; the 401 shows none.
    ASSERT_TRUE(waitFor(p));
    EXPECT_FALSE(p.value().ok);
    EXPECT_EQ(p.value().code, 401);
    ASSERT_TRUE(waitFor(later));
    EXPECT_EQ(later.value().code, 404);
    EXPECT_EQ(toasts, QStringList{StringExt::localString(QStringLiteral("SERVER_EXCEPTION"))});
}

TEST_F(SignInRecoveryTest, ExpiryDialogWithoutStoredCredentialsAsksForThem) {
    // A sign-in that is not remembered leaves no login-time either, so the recovery starts with
    // the expiry dialog. Pressing its button finds no password and passes on to the sign-in
    // dialog.
    ASSERT_TRUE(signInDemo(QStringLiteral("0")).ok);  // not remembered: no password kept
    EXPECT_TRUE(secrets->values.empty());
    server->expireTokens();
    Pending p = start(HttpApi::userspace_capacity());
    ASSERT_TRUE(testutil::waitUntil([&] { return dialogs->expiryShown == 1; }));
    dialogs->pressLogInAgain();
    ASSERT_TRUE(testutil::waitUntil([&] { return dialogs->loginShown == 1; }));
    EXPECT_FALSE(dialogs->expiryOpen);
    // No sign-in request is running while the user is being asked, so the flag must not stay set.
    EXPECT_FALSE(parts.interceptors->isLogin().value());
    dialogs->abandonLogin();
    ASSERT_TRUE(waitFor(p));
    EXPECT_EQ(p.value().code, 401);
}

TEST_F(SignInRecoveryTest, ExpiryDialogClosedWithoutSigningInCompletesTheRequest) {
    expiredSession(false);
    Pending p = start(HttpApi::userspace_capacity());
    ASSERT_TRUE(testutil::waitUntil([&] { return dialogs->expiryShown == 1; }));
    // Closing without a press counts as giving up. The request must still be answered, and the
    // open flag cleared so that a later expiry can show the dialog again.
    dialogs->closeExpiryDialog();
    ASSERT_TRUE(waitFor(p));
    EXPECT_EQ(p.value().code, 401);
    EXPECT_FALSE(parts.interceptors->expiryDialogOpen());
}

TEST_F(SignInRecoveryTest, ResendThatFailsAgainCompletesWithTheNewFailure) {
    // No sign-in takes place in this test, so the header name that a sign-in would have stored is
    // set by hand; tokensSentTo reads that header.
    prefs().setString(QStringLiteral("user_tokenName"), QStringLiteral("penwick-token"));
    prefs().setString(QStringLiteral("user_token"), QStringLiteral("stale-1"));
    server->addFault({"", capacity, 0, "", 1000, 1});
    Pending p = start(HttpApi::userspace_capacity());
    testutil::drainEvents();  // the request leaves with the first token
    prefs().setString(QStringLiteral("user_token"), QStringLiteral("stale-2"));  // also refused
    ASSERT_TRUE(waitFor(p));
    EXPECT_FALSE(p.value().ok);
    EXPECT_EQ(p.value().code, 401);
    // There are exactly two attempts. A 401 on the resent request is final and starts no new
    // recovery, so a token that keeps being refused cannot cause an endless loop.
    EXPECT_EQ(tokensSentTo(capacity), (std::vector<std::string>{"stale-1", "stale-2"}));
    EXPECT_EQ(dialogs->expiryShown + dialogs->loginShown, 0);
    // The error queue is free again.
    Pending later = start(HttpApi::feedback_submit());
    ASSERT_TRUE(waitFor(later));
    EXPECT_EQ(later.value().code, 404);
    EXPECT_EQ(toasts.size(), 1);
}
