// The sign-in dialog against the local cloud: prefill, validation, input filters, sign-in, failures
// and closing.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "devcloud.h"
#include "foundation/log/logger_manager.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"
#include "foundation/network/sign_in_dialogs.h"
#include "foundation/utils/aes_cipher.h"
#include "foundation/utils/public_util.h"
#include "localization/string_ext.h"
#include "pages/login_register/login_widget.h"
#include "route/app_navigator.h"
#include "route/app_pages.h"
#include "support/app_fixture.h"
#include "support/manual_ticker.h"
#include "support/test_util.h"
#include "widgets/easy_loading/easy_loading.h"
#include "support/memory_secret_store.h"
#include "widgets/login_dialog/login_dialog_widget.h"
#include "widgets/modal_route/modal_route.h"

namespace {

const QString kDemoEmailText = QString::fromLatin1(devcloud::Server::kDemoEmail);
const QString kDemoPassword = QString::fromLatin1(devcloud::Server::kDemoPassword);
const std::string kLoginPath = "/software_v2/user/login";


// The dialog runs here with the real HTTP client, account manager and routes against a server on
// this machine. Only the secret store, the frame clock and a few hooks are replaced, so a test can
// check both what the user sees and what reached the server.
class SignInDialogTest : public AppFixture {
protected:
    void SetUp() override {
        // The base fixture comes first because the paths, preferences and log directory below
        // depend on it.
        AppFixture::SetUp();
        window.setGeometry(50, 40, 1000, 700);
        window.show();
        ModalRoute::setMainWindow(&window);
        server = std::make_unique<devcloud::Server>();
        ASSERT_GT(server->start(), 0);
        auto& g = GlobalInstance::instance();
        g.paths = AppPaths::under(dir.path());
        // The server has to be running before its base URL is known, and the URL has to be stored
        // before reload() for the API addresses to point at it.
        prefs().setString(QString::fromLatin1(HttpApi::kApiRootKey), QString::fromStdString(server->baseUrl()));
        HttpApi::reload();
        LoggerManager::instance().setCacheDir(dir.path());
        auto& account = UserInfoManager::instance();
        // The account manager is a singleton, so state left by an earlier test is dropped before
        // this test's secret store goes in.
        account.reset();
        account.setSecretStore(secrets);
        CustomInterceptors::Environment env;
        env.toast = [](const QString&) {};
        env.appVersion = [] { return QString(); };
        env.dialogs = std::make_shared<DefaultSignInDialogPresenter>();
        configureSharedHttpClient(HttpClient::instance(), env, dir.path(), false);
        // This hook lets the HTTP client bring up the real dialog by itself when a request needs a
        // new sign-in; ClosingTheDialogCompletesTheHeldRequest depends on it.
        DefaultSignInDialogPresenter::setLoginDialogOpener(
            [](bool fill, std::function<void()> ok, std::function<void()> gone) {
                LoginDialogWidget::open(fill, std::move(ok), std::move(gone));
            });
    }
    // The order matters. The opener goes first so that the client can't bring up a new dialog
    // during the cleanup; routes are closed and settled while the window still exists; pending
    // events are drained before the server stops; and the base fixture, which SetUp() started
    // first, ends last.
    void TearDown() override {
        DefaultSignInDialogPresenter::setLoginDialogOpener({});
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        settle();
        EasyLoading::dismiss(false);
        HttpClient::instance().clearInterceptors();
        testutil::drainEvents();
        server->stop();
        UserInfoManager::instance().reset();
        UserInfoManager::instance().setSecretStore(nullptr);
        ModalRoute::setMainWindow(nullptr);
        AppFixture::TearDown();
    }

    Preferences& prefs() { return *GlobalInstance::instance().preferences(); }
    // Advancing the manual clock ends the fades, and a closed route is then deleted later, not at
    // once. Those deletions are sent explicitly because outside a running event loop Qt doesn't
    // handle them during ordinary event processing.
    void settle() {
        clock.ticker->advance(400);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The callback records what is true at the moment of success, before the test can look for
    // itself: whether a route is still open and whether a profile is still set. After settle() the
    // dialog has finished fading in.
    LoginDialogWidget* open(bool restore) {
        dialog = LoginDialogWidget::open(restore, [this] {
            ++successCalls;
            routeOpenAtSuccess = !ModalRoute::openRoutes().isEmpty();
            profileAtSuccess = UserInfoManager::instance().userInfo.has_value();
        });
        settle();
        return dialog;
    }
    // A dialog that has been deleted also counts as idle, so a caller that needs it to survive
    // must check the pointer afterwards.
    bool waitIdle() {
        return testutil::waitUntil([&] { return !dialog || dialog->status() == LoginStatus::normal; });
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // The error colour is looked up in the style sheet, so no pixels have to be compared.
    static bool red(QLineEdit* e) { return e->styleSheet().contains(QStringLiteral("#D32029")); }

    ManualTickerScope clock;
    QWidget window;
    std::unique_ptr<devcloud::Server> server;
    // Shared with the account manager, so that tests can seed the stored secrets and look at them
    // directly.
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    // Turns null when the dialog is deleted, which is how tests see that it is really gone and not
    // just hidden.
    QPointer<LoginDialogWidget> dialog;
    int successCalls = 0;
    // Both start as true and the success test expects false, so a callback that never recorded
    // them can't pass by accident.
    bool routeOpenAtSuccess = true, profileAtSuccess = true;
};

}  // namespace

TEST_F(SignInDialogTest, OpensAsAStickyModalBoxOfItsSize) {
    open(false);
    ModalRoute* route = ModalRoute::of(dialog);
    ASSERT_NE(route, nullptr);
    EXPECT_FALSE(route->options().barrierDismissible);
    EXPECT_EQ(dialog->box()->size(), QSize(480, 368));
    EXPECT_EQ(dialog->box()->geometry().center(), dialog->rect().center());
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));  // outside the box
    QTest::keyClick(dialog->passwordField(), Qt::Key_Escape);
    // Gives a wrongly started close time to take effect before the route is checked.
    settle();
    EXPECT_FALSE(route->isPopped());
    // The address can't be typed here; it comes from the stored "login-email" preference, so tests
    // set that before they open the dialog.
    EXPECT_TRUE(dialog->emailField()->isReadOnly());
    EXPECT_EQ(dialog->emailField()->maxLength(), 80);
    EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Password);
    click(dialog->eyeButton());
    EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Normal);
}

// One stored sign-in and what the dialog should make of it: restore is the argument passed to
// open(), and the password state describes the secret store, not the preferences.
struct PrefillRow {
    const char* name;
    bool email;
    const char* isRemember;  // nullptr: not set
    bool restore;
    enum { stored, missing, undecryptable } password;
    const char* expectPassword;
    bool expectRemember;
};

class SignInPrefillTest : public SignInDialogTest, public ::testing::WithParamInterface<PrefillRow> {};

TEST_P(SignInPrefillTest, FillsFromTheStoredSignIn) {
    const PrefillRow& row = GetParam();
    if (row.email) prefs().setString(QStringLiteral("login-email"), kDemoEmailText);
    if (row.isRemember) prefs().setString(QStringLiteral("is-remember"), QString::fromLatin1(row.isRemember));
    // A password preference is never read: the secret store holds the remembered one.
    prefs().setString(QStringLiteral("login-password"), AesCipher::encryptAES(QStringLiteral("FromPrefs1")));
    if (row.password == PrefillRow::stored) secrets->values[QStringLiteral("login-password")] = AesCipher::encryptAES(kDemoPassword);
    // This value stands in the store but doesn't decrypt; the dialog must then open with an empty
    // password and leave the remember choice as it was.
    if (row.password == PrefillRow::undecryptable) secrets->values[QStringLiteral("login-password")] = QStringLiteral("bm90IGFlcw==");
    open(row.restore);
    // The controller and the field are compared separately, so a binding that fails to pass on the
    // prefilled text is noticed.
    EXPECT_EQ(dialog->emailController().text(), row.email ? kDemoEmailText : QString());
    EXPECT_EQ(dialog->emailField()->text(), row.email ? kDemoEmailText : QString());
    EXPECT_EQ(dialog->passwordController().text(), QString::fromUtf8(row.expectPassword));
    EXPECT_EQ(dialog->remember(), row.expectRemember);
    EXPECT_EQ(dialog->rememberButton()->isChecked(), row.expectRemember);
}

// The password appears only when all four conditions hold: an address is stored, "is-remember" is
// "1", restore is true and the secret decrypts. Each other row breaks at least one of them. The
// remember box doesn't depend on the password or on restore: it follows "is-remember", but stays
// off without an address, as noEmail shows.
INSTANTIATE_TEST_SUITE_P(
    Rows, SignInPrefillTest,
    ::testing::Values(
        PrefillRow{"noEmail", false, "1", true, PrefillRow::stored, "", false},
        PrefillRow{"rememberedRestore", true, "1", true, PrefillRow::stored, "Demo1234", true},
        PrefillRow{"rememberedNoRestore", true, "1", false, PrefillRow::stored, "", true},
        PrefillRow{"notRememberedRestore", true, "0", true, PrefillRow::stored, "", false},
        PrefillRow{"notRememberedNoRestore", true, "0", false, PrefillRow::stored, "", false},
        PrefillRow{"rememberUnset", true, nullptr, true, PrefillRow::stored, "", false},
        PrefillRow{"passwordMissing", true, "1", true, PrefillRow::missing, "", true},
        PrefillRow{"passwordMissingNoRestore", true, "1", false, PrefillRow::missing, "", true},
        PrefillRow{"undecryptable", true, "1", true, PrefillRow::undecryptable, "", true},
        PrefillRow{"undecryptableNotRemembered", true, "0", true, PrefillRow::undecryptable, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The status says which field is to blame, and the key names the localized message shown under it.
struct ValidationRow {
    const char* name;
    const char* email;  // nullptr: none stored
    const char* password;
    LoginErrorStatus status;
    const char* key;
};

class SignInValidationTest : public SignInDialogTest, public ::testing::WithParamInterface<ValidationRow> {};

TEST_P(SignInValidationTest, ShowsTheFirstProblemUnderItsFieldUntilTheNextEdit) {
    const ValidationRow& row = GetParam();
    if (row.email) prefs().setString(QStringLiteral("login-email"), QString::fromLatin1(row.email));
    open(false);
    testutil::typeText(dialog->passwordField(), QString::fromLatin1(row.password));
    click(dialog->signInButton());
    EXPECT_EQ(dialog->errorStatus(), row.status);
    EXPECT_EQ(dialog->errorMessage(), StringExt::localString(QString::fromLatin1(row.key)));
    const bool emailError = row.status == LoginErrorStatus::emailError;
    // Only one of the two labels may show at a time, so the row's status picks the one to expect
    // and the other must stay hidden.
    QLabel* shown = emailError ? dialog->emailErrorLabel() : dialog->passwordErrorLabel();
    QLabel* hidden = emailError ? dialog->passwordErrorLabel() : dialog->emailErrorLabel();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->text(), dialog->errorMessage());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(red(dialog->emailField()), emailError);
    EXPECT_EQ(red(dialog->passwordField()), !emailError);
    // These problems are found before any network call, so the server must not have seen a sign-in
    // request.
    EXPECT_TRUE(server->requestsTo(kLoginPath).empty());

    // One character in the password field clears the error even when it belonged to the email
    // field, which is read-only and can't be edited to clear it.
    testutil::typeText(dialog->passwordField(), QStringLiteral("x"));
    EXPECT_EQ(dialog->errorStatus(), LoginErrorStatus::normal);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(red(dialog->emailField()));
    EXPECT_FALSE(red(dialog->passwordField()));
}

// The address is checked before the password: emptyEmailBeforePassword has a usable password and
// still reports the email, and badEmail reports the address although the password is empty too.
// Only a well-formed address gets as far as the password check.
INSTANTIATE_TEST_SUITE_P(
    Rows, SignInValidationTest,
    ::testing::Values(
        ValidationRow{"emptyEmail", nullptr, "", LoginErrorStatus::emailError, "PLEASE_ENTER_YOUR_EMAIL_ADDRESS"},
        ValidationRow{"emptyEmailBeforePassword", nullptr, "Demo1234", LoginErrorStatus::emailError,
                      "PLEASE_ENTER_YOUR_EMAIL_ADDRESS"},
        ValidationRow{"badEmail", "demo@nowhere", "", LoginErrorStatus::emailError,
                      "PLEASE_ENTER_THE_CORRECT_EMAIL_ADDRESS"},
        ValidationRow{"emptyPassword", "demo@penwick.test", "", LoginErrorStatus::passwordError,
                      "ENTER_YOUR_PASSWORD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignInDialogTest, PasswordFieldRefusesSpacesAndNonAsciiTypedOrPasted) {
    open(false);
    struct Row {
        QString input, kept;
    };
    // Refused characters are dropped one by one while the rest of the input stays, so "a b\tc"
    // leaves "abc". The emoji takes two UTF-16 units, and both must go, without leaving half a
    // character behind.
    const std::vector<Row> rows = {
        {QStringLiteral(" abc"), QStringLiteral("abc")},      {QStringLiteral("a b\tc"), QStringLiteral("abc")},
        {QStringLiteral("\u00e9"), QString()},                {QStringLiteral("\u4e2d"), QString()},
        {QStringLiteral("\U0001F600"), QString()},            {QStringLiteral("x\U0001F600y\u00e9z"), QStringLiteral("xyz")},
    };
    for (const Row& row : rows) {
        // Typing reaches the filter as single characters and pasting as one longer edit, so both
        // ways are tried for each input.
        for (bool paste : {false, true}) {
            SCOPED_TRACE((paste ? "pasted " : "typed ") + row.input.toStdString());
            // Clearing the controller empties the bound field as well, so no pass starts with text
            // left by the one before.
            dialog->passwordController().clear();
            if (paste) {
                QGuiApplication::clipboard()->setText(row.input);
                dialog->passwordField()->paste();
            } else {
                testutil::typeText(dialog->passwordField(), row.input);
            }
            EXPECT_EQ(dialog->passwordController().text(), row.kept);
            EXPECT_EQ(dialog->passwordField()->text(), row.kept);
        }
    }
}

TEST_F(SignInDialogTest, SuccessClosesTheDialogAndClearsTheProfileBeforeTheCallback) {
    prefs().setString(QStringLiteral("login-email"), kDemoEmailText);
    // Even an empty profile counts as set, so finding none in the callback proves that the sign-in
    // removed it.
    UserInfoManager::instance().userInfo = UserInfo{};
    open(false);
    // No "is-remember" is stored, so the box starts unchecked and this click turns it on; the "1"
    // expected below comes from it.
    click(dialog->rememberButton());
    testutil::typeText(dialog->passwordField(), kDemoPassword);
    click(dialog->signInButton());
    click(dialog->signInButton());  // a second press while busy sends nothing
    EXPECT_EQ(dialog->status(), LoginStatus::wait);
    ASSERT_TRUE(testutil::waitUntil([&] { return successCalls == 1; }));
    // The route has already left the list of open routes when the callback runs, while the widget
    // itself is deleted only after the settle() at the end.
    EXPECT_FALSE(routeOpenAtSuccess);
    EXPECT_FALSE(profileAtSuccess);
    const auto requests = server->requestsTo(kLoginPath);
    ASSERT_EQ(requests.size(), 1u);
    // The password travels encrypted and then URI-encoded, so the test undoes the two in reverse
    // order to get back the typed text.
    EXPECT_EQ(server->decrypt(AesCipher::decodeURIComponent(QString::fromStdString(requests[0].json()["pwd"].get<std::string>())).toStdString()),
              kDemoPassword.toStdString());
    EXPECT_EQ(prefs().getString(QStringLiteral("is-remember")), QStringLiteral("1"));
    settle();
    EXPECT_TRUE(dialog.isNull());
}

// With status 0 and an empty body nothing is scripted and the server judges the password itself.
// The body must not be null, because the test reads its first character.
struct FailureRow {
    const char* name;
    const char* password;
    int status;        // scripted status, 0: none
    const char* body;  // scripted body, "" none
    const char* toast;  // expected error toast, nullptr: not checked
};

class SignInFailureTest : public SignInDialogTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(SignInFailureTest, FailureLeavesTheDialogOpenIdleAndFilled) {
    const FailureRow& row = GetParam();
    prefs().setString(QStringLiteral("login-email"), kDemoEmailText);
    if (row.status || *row.body) {
        devcloud::Fault f;
        f.method = "POST";
        f.path = kLoginPath;
        f.status = row.status;
        f.body = row.body;
        server->addFault(f);
    }
    open(false);
    testutil::typeText(dialog->passwordField(), QString::fromLatin1(row.password));
    click(dialog->signInButton());
    ASSERT_TRUE(waitIdle());
    // waitIdle() also returns true for a deleted dialog, so this has to be ruled out before the
    // dialog is used below.
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog->status(), LoginStatus::normal);
    EXPECT_FALSE(ModalRoute::of(dialog)->isPopped());
    EXPECT_EQ(dialog->emailController().text(), kDemoEmailText);
    // The typed password stays in the field, so the user can correct it or try again without
    // starting over.
    EXPECT_EQ(dialog->passwordController().text(), QString::fromLatin1(row.password));
    EXPECT_EQ(successCalls, 0);
    if (row.toast) {
        EXPECT_EQ(EasyLoading::currentBody(), EasyLoading::Body::error);
        EXPECT_EQ(EasyLoading::currentText(), QString::fromLatin1(row.toast));
    }
}

TEST_F(SignInDialogTest, ForgotPasswordOpensTheResetPageAndAFailureStaysSilent) {
    std::vector<QUrl> opened;
    PublicUtil::setLauncher([&](const QUrl& u) {
        opened.push_back(u);
        // Reporting failure takes the path where the system has no way to open the page; the
        // dialog must neither show a message nor close.
        return false;  // the system cannot open it
    });
    open(false);
    click(dialog->forgotButton());
    // The launcher holds a reference to the local list above, so it must be removed before the
    // test ends.
    PublicUtil::setLauncher({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(HttpApi::resetPassword_address_url()));
    EXPECT_FALSE(EasyLoading::isShow());
    EXPECT_FALSE(ModalRoute::of(dialog)->isPopped());
}

// Success needs more than a good status: okWithoutData answers 200 with code "200" but has no
// data, and must count as a failure just like a wrong password or a 500.
INSTANTIATE_TEST_SUITE_P(
    Rows, SignInFailureTest,
    ::testing::Values(FailureRow{"wrongPassword", "Wrong999", 0, "", "Incorrect email or password"},
                      FailureRow{"okWithoutData", "Demo1234", 200, R"({"code":"200","msg":"ok"})", nullptr},
                      FailureRow{"serverError", "Demo1234", 500, "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameter says whether a sign-in route already lies under the main window when the dialog is
// closed.
class SignInCloseTest : public SignInDialogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SignInCloseTest, CloseSignsOutAndPutsTheSignInRouteOnTop) {
    const bool loginOnStack = GetParam();
    // Blank widgets stand in for the pages, since only the route stack matters here.
    auto page = [](ScreenController*) { return new QWidget; };
    auto* nav = new AppNavigator({AppRoute{AppPages::login, [] { return LoginBinding::dependencies(); }, page},
                                  AppRoute{AppPages::mainWindow, [] { return nullptr; }, page}},
                                 &window);
    if (loginOnStack) nav->toNamed(AppPages::login);
    nav->toNamed(AppPages::mainWindow);
    // Placeholder values are enough because the test only checks that the keys are gone. The last
    // one is a password preference, which the dialog never reads but signing out must still
    // remove.
    for (const char* k : {"user_token", "user_userId", "login-time", "login-password"})
        prefs().setString(QString::fromLatin1(k), QStringLiteral("x"));
    secrets->values[QStringLiteral("login-password")] = AesCipher::encryptAES(kDemoPassword);
    open(false);
    click(dialog->closeButton());
    settle();
    // Closing also signs out and changes the route, so events still queued are handled before the
    // result is checked.
    testutil::drainEvents();
    EXPECT_TRUE(dialog.isNull());
    for (const char* k : {"user_token", "user_userId", "login-time", "login-password"})
        EXPECT_FALSE(prefs().getString(QString::fromLatin1(k)).has_value()) << k;
    EXPECT_TRUE(secrets->values.empty());
    // Both cases end with exactly one sign-in route: an existing one is reused and not doubled, a
    // missing one is added, and the main window's route is gone either way.
    EXPECT_EQ(nav->routeNames(), QStringList{AppPages::login});
    if (loginOnStack) { EXPECT_EQ(window.size(), QSize(900, 590)); }
    EXPECT_EQ(successCalls, 0);
    // Deleted while the window and the account are still in place, before TearDown() starts to
    // take them apart.
    delete nav;
}

INSTANTIATE_TEST_SUITE_P(RouteCases, SignInCloseTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "loginOnStack" : "noLoginRoute"; });

TEST_F(SignInDialogTest, ClosingTheDialogCompletesTheHeldRequest) {
    // A remembered session the server no longer accepts and no stored password: the client holds
    // the request and asks with the sign-in dialog.
    auto& account = UserInfoManager::instance();
    bool loggedIn = false;
    // A real sign-in gives the client a token that the server knows, with the password encrypted
    // and encoded in the form the dialog sends.
    account.userLogin(kDemoEmailText, AesCipher::encodeURIComponent(AesCipher::encryptAES(kDemoPassword)), QStringLiteral("1"),
                      [&](bool ok, auto, auto) { loggedIn = ok; });
    ASSERT_TRUE(testutil::waitUntil([&] { return loggedIn; }));
    // Without a stored password the client can't renew the session by itself and has to ask the
    // user.
    secrets->values.clear();
    // The stored time lies 3600 * 1000 = 3,600,000 ms, one hour, ahead of now, before
    // expireTokens() makes the server reject the token.
    prefs().setString(QStringLiteral("login-time"),
                      QString::number(QDateTime::currentMSecsSinceEpoch() + 3600 * 1000));
    server->expireTokens();
    std::optional<HttpResult> result;
    HttpRequestOptions o;
    o.method = QStringLiteral("GET");
    o.url = HttpApi::userspace_capacity();
    HttpClient::instance().request(o, nullptr, [&](HttpResult r) { result = std::move(r); });
    ASSERT_TRUE(testutil::waitUntil([&] { return !ModalRoute::openRoutes().isEmpty(); }));
    // The client opened this dialog through the hook set in SetUp(), not through open(), so the
    // fixture's own pointer is empty and the widget is taken from the topmost route.
    auto* shown = qobject_cast<LoginDialogWidget*>(ModalRoute::openRoutes().last()->page());
    ASSERT_NE(shown, nullptr);
    settle();
    // The request must still be waiting while the dialog is up; an early answer would mean that it
    // was never held.
    EXPECT_FALSE(result.has_value());
    click(shown->closeButton());
    // Closing without signing in must still finish the request, with the 401 as its result, or its
    // caller would wait forever.
    ASSERT_TRUE(testutil::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->code, 401);
}
