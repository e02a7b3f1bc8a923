#pragma once
// A test world for the cloud client: a devcloud server on a free loopback port, a fresh
// preferences store pointed at it, the shared client configured with fakes for the toast, the
// dialogs, the clock and the secret store.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "devcloud.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"
#include "foundation/network/sign_in_dialogs.h"
#include "platform/preferences.h"
#include "support/memory_secret_store.h"
#include "support/test_util.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class FakeDialogs : public SignInDialogPresenter {
public:
    int expiryShown = 0, expiryClosed = 0, loginShown = 0;
    bool expiryOpen = false, loginOpen = false, lastFillPassword = false;
    std::function<void()> logInAgain, expiryClosedCb, signedIn, abandoned;

    void showExpiryDialog(std::function<void()> press, std::function<void()> closed) override {
        ++expiryShown;
        expiryOpen = true;
        logInAgain = std::move(press);
        expiryClosedCb = std::move(closed);
    }
    void closeExpiryDialog() override {
        if (!expiryOpen) return;
        expiryOpen = false;
        ++expiryClosed;
        if (expiryClosedCb) expiryClosedCb();
    }
    void setExpiryBusy(bool) override {}
    void showLoginDialog(bool fillPassword, std::function<void()> ok, std::function<void()> gone) override {
        ++loginShown;
        loginOpen = true;
        lastFillPassword = fillPassword;
        signedIn = std::move(ok);
        abandoned = std::move(gone);
    }
    void pressLogInAgain() { logInAgain(); }
    void abandonLogin() {
        loginOpen = false;
        abandoned();
    }
};

class CloudTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Preferences& prefs();
    // Signs the demo account in through the account service; answers the callback's arguments.
    struct LoginOutcome {
        bool done = false, ok = false;
        std::optional<QString> message, code;
    };
    LoginOutcome signIn(const QString& email, const QString& plainPassword, const QString& remember);
    LoginOutcome signInDemo(const QString& remember = QStringLiteral("1"));
    // Sends through the shared client and waits for the result.
    HttpResult send(HttpRequestOptions o, int timeoutMs = 8000);
    HttpResult get(const QString& url);
    QString logText();  // the day's log file
    std::string pathOf(const QString& url) const;

    QTemporaryDir _dir;
    std::unique_ptr<devcloud::Server> server;
    std::shared_ptr<FakeDialogs> dialogs;
    std::shared_ptr<MemorySecretStore> secrets;
    SharedHttpClientParts parts;
    QStringList toasts;
    QString appVersion;
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1760000000000LL);
    int unitApplied = 0, languageApplied = 0;
    QString lastUnit, lastLanguage;
};
