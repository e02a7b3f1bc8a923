// The sign-in pane against devcloud: the window, the stored account, validation, signing in by
// button and Enter, the banner, the busy state, the password filters and the links.
#include <QClipboard>
#include <QGuiApplication>

#include "core/application/user_interface_session.h"
#include "core/graphic/common/size_unit.h"
#include "foundation/utils/public_util.h"
#include "platform/window_manager.h"
#include "widgets/login_dialog/login_form_parts.h"
#include "signin_fixture.h"
#include "widgets/button/plain_glyph_button.h"

using namespace signin;

// The fixture shows the window at 1280x800, so the 900x590 found here can only come from the
// page's own shaping. open() has already waited for the maximum size to be 900x590; an equal
// minimum is what makes the window fixed.
TEST_F(SignInPageTest, OpensAsAFramelessFixedWindowWithThePictureAndTheSignInPane) {
    LoginWidget* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(window->size(), QSize(900, 590));
    EXPECT_EQ(window->minimumSize(), QSize(900, 590));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(p->picture()->pixmap().isNull());
    EXPECT_EQ(p->picture()->pixmap().height(), 590);
    // The strip spans the full 900 pixels of the window and only its top 24, so it shares that
    // band with the glyphs in the top row.
    EXPECT_EQ(p->dragStrip()->geometry(), QRect(0, 0, 900, 24));
    EXPECT_TRUE(p->tabs()->isVisible());
    EXPECT_EQ(p->tabs()->width(), 260);
    EXPECT_EQ(p->signInTab()->width(), 126);
    EXPECT_EQ(p->registerTab()->width(), 130);
    EXPECT_TRUE(p->signInTab()->isChecked());
    EXPECT_FALSE(p->backButton()->isVisible());
    EXPECT_TRUE(p->closeButton()->isVisible());
    EXPECT_EQ(p->emailField()->size(), QSize(384, 42));
    EXPECT_EQ(p->emailField()->maxLength(), 80);
    EXPECT_EQ(p->passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(p->signInButton()->size(), QSize(384, 40));
    EXPECT_FALSE(p->banner()->isVisible());
    // The registry must hand out the very instance the page works with; a second controller would
    // keep a separate state that the form never shows.
    EXPECT_EQ(ControllerRegistry::instance().find<LoginController>(), controller());
}

// One stored state of the account and the form it must lead to. isRemember is the text put in the
// preferences, while password chooses what goes into the secret store.
struct AccountRow {
    const char* name;
    const char* isRemember;
    // stored writes the demo password encrypted with AesCipher; undecryptable writes a fixed text
    // that did not come from encryptAES, to take the failing path.
    enum { stored, undecryptable } password;
    const char* expectPassword;
    bool expectRemember;
    // True when the failed decryption must leave a "setAccount: " line in the log; the other rows
    // must not log one.
    bool expectLogLine;
};
// googletest finds this overload through the argument's type and prints the row's name in a
// failure message instead of its raw bytes.
inline void PrintTo(const AccountRow& r, std::ostream* os) { *os << r.name; }

class SignInAccountTest : public SignInPageTest, public ::testing::WithParamInterface<AccountRow> {};

TEST_P(SignInAccountTest, FillsTheFormFromTheStoredAccount) {
    const AccountRow& row = GetParam();
    // The preferences and the secret are filled before open(), because the controller reads the
    // stored account while it gets ready.
    prefs().setString(QStringLiteral("login-email"), kDemoEmail);
    prefs().setString(QStringLiteral("is-remember"), QString::fromLatin1(row.isRemember));
    secrets->values[QStringLiteral("login-password")] =
        row.password == AccountRow::stored ? AesCipher::encryptAES(kDemoPassword) : QStringLiteral("bm90IGFlcw==");
    LoginWidget* p = open();
    EXPECT_EQ(p->emailField()->text(), kDemoEmail);
    // The controller's text and the field's text are compared separately, so a value that reached
    // one but not the other is caught.
    EXPECT_EQ(controller()->passwordController.text(), QString::fromLatin1(row.expectPassword));
    EXPECT_EQ(p->passwordField()->text(), QString::fromLatin1(row.expectPassword));
    EXPECT_EQ(controller()->remember(), row.expectRemember);
    EXPECT_EQ(p->rememberButton()->isChecked(), row.expectRemember);
    const QString log = logText();
    EXPECT_EQ(log.contains(QStringLiteral("setAccount: ")), row.expectLogLine);
    // Holds for each row, including the one that logs a failure: the clear password must not turn
    // up in the log.
    EXPECT_FALSE(log.contains(kDemoPassword));
}

// The email is filled in for each row, but the password needs both "1" and a decryptable secret.
// In the undecryptable row is-remember is "1" and still the box must end up unticked with an empty
// password.
INSTANTIATE_TEST_SUITE_P(Rows, SignInAccountTest,
                         ::testing::Values(AccountRow{"notRemembered", "0", AccountRow::stored, "", false, false},
                                           AccountRow{"remembered", "1", AccountRow::stored, "Demo1234", true, false},
                                           AccountRow{"undecryptable", "1", AccountRow::undecryptable, "", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignInPageTest, NothingStoredLeavesTheFormEmpty) {
    LoginWidget* p = open();
    EXPECT_TRUE(p->emailField()->text().isEmpty());
    EXPECT_TRUE(p->passwordField()->text().isEmpty());
    EXPECT_FALSE(p->rememberButton()->isChecked());
}

// One bad input with the single problem it must raise. status also decides which of the two fields
// is expected to be marked, and key names the translated text below it.
struct ValidationRow {
    const char* name;
    const char* email;
    const char* password;
    LoginErrorStatus status;
    const char* key;
};
inline void PrintTo(const ValidationRow& r, std::ostream* os) { *os << r.name; }

class SignInValidationTest : public SignInPageTest, public ::testing::WithParamInterface<ValidationRow> {};

TEST_P(SignInValidationTest, ShowsTheFirstProblemUnderItsFieldAndSendsNothing) {
    const ValidationRow& row = GetParam();
    LoginWidget* p = open();
    signInWith(QString::fromLatin1(row.email), QString::fromLatin1(row.password));
    // The rows use only emailError and passwordError, so whatever is not an email error is taken
    // as a password error below. A row with another status would need its own branch.
    const bool emailError = row.status == LoginErrorStatus::emailError;
    EXPECT_EQ(controller()->errorStatus(), row.status);
    QLabel* shown = emailError ? p->emailErrorLabel() : p->passwordErrorLabel();
    QLabel* other = emailError ? p->passwordErrorLabel() : p->emailErrorLabel();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->text(), tr(row.key));
    EXPECT_FALSE(other->isVisible());
    // Exactly one field may be red: for emptyPassword emailError is false, so the email field must
    // be plain and the password field red.
    EXPECT_EQ(red(p->emailField()), emailError);
    EXPECT_EQ(red(p->passwordField()), !emailError);
    // Pending events run first, so a request that was queued in spite of the error gets its chance
    // to reach the server before the list is checked.
    testutil::drainEvents();
    EXPECT_TRUE(server->requestsTo(kLoginPath).empty());
    // Typing clears the mark.
    testutil::typeText(p->emailField(), QStringLiteral("x"));
    // The letter goes into the email field in each row, so for emptyPassword this also shows that
    // typing in one field clears the error under the other.
    EXPECT_EQ(controller()->errorStatus(), LoginErrorStatus::normal);
    EXPECT_FALSE(shown->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SignInValidationTest,
    ::testing::Values(
        ValidationRow{"emptyEmail", "", "Demo1234", LoginErrorStatus::emailError, "PLEASE_ENTER_YOUR_EMAIL_ADDRESS"},
        ValidationRow{"malformedEmail", "demo@nowhere", "Demo1234", LoginErrorStatus::emailError,
                      "PLEASE_ENTER_THE_CORRECT_EMAIL_ADDRESS"},
        ValidationRow{"emptyPassword", "demo@penwick.test", "", LoginErrorStatus::passwordError, "ENTER_YOUR_PASSWORD"}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Trigger { button, enterInEmail, enterInPassword };

class SignInTriggerTest : public SignInPageTest, public ::testing::WithParamInterface<Trigger> {};

// Runs the whole successful sign-in once per trigger: the form, the request, the stored token, the
// change of route and the window's shape afterwards. The three ways must give the same result and
// a single request.
TEST_P(SignInTriggerTest, TheDemoAccountLandsOnTheMainWindow) {
    LoginWidget* p = open();
    testutil::typeText(p->emailField(), kDemoEmail);
    testutil::typeText(p->passwordField(), kDemoPassword);
    // Ticks the box, which is what makes is-remember come out as "1" further down.
    click(p->rememberButton());
    switch (GetParam()) {
    case Trigger::button: click(p->signInButton()); break;
    case Trigger::enterInEmail: QTest::keyClick(p->emailField(), Qt::Key_Return); break;
    // Key_Enter is the keypad's key and Key_Return the main one; Qt reports them as different
    // keys, so between them the two Enter cases cover both.
    case Trigger::enterInPassword: QTest::keyClick(p->passwordField(), Qt::Key_Enter); break;
    }
    // The status must already be wait when the press returns, before the test starts waiting for
    // the answer; this is the state that holds back a second press.
    EXPECT_EQ(controller()->loginStatus(), LoginStatus::wait);
    ASSERT_TRUE(testutil::waitUntil([&] { return nav->routeNames() == QStringList{AppPages::mainWindow}; }));
    EXPECT_FALSE(prefs().getString(QStringLiteral("user_token")).value_or(QString()).isEmpty());
    EXPECT_EQ(prefs().getString(QStringLiteral("is-remember")), QStringLiteral("1"));
    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
    // Changing the window flags hides a widget in Qt, so being visible here means the window was
    // shown again after the frame came back.
    EXPECT_TRUE(window->isVisible());
    // The limits must return to Qt's defaults, 0 and QWIDGETSIZE_MAX; otherwise the main window
    // would stay locked at 900x590.
    EXPECT_EQ(window->minimumSize(), QSize(0, 0));
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    ASSERT_TRUE(testutil::waitUntil([&] { return !server->requestsTo(kUserInfoPath).empty(); }));
    const auto sent = server->requestsTo(kLoginPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json()["name"], kDemoEmail.toStdString());
    // The password travels encrypted and URI-encoded under "pwd"; decryptSent undoes both steps,
    // so the comparison is with the clear text.
    EXPECT_EQ(decryptSent(sent[0].json(), "pwd"), kDemoPassword.toStdString());
    const QString log = logText();
    const QString sealed = AesCipher::encryptAES(kDemoPassword);
    // The log is searched for the password in three forms: clear, encrypted, and encrypted with
    // URI encoding, the form that decryptSent expects in the request.
    for (const QString& secret : {kDemoPassword, sealed, AesCipher::encodeURIComponent(sealed)})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Triggers, SignInTriggerTest,
                         ::testing::Values(Trigger::button, Trigger::enterInEmail, Trigger::enterInPassword),
                         [](const auto& info) {
                             switch (info.param) {
                             case Trigger::button: return "button";
                             case Trigger::enterInEmail: return "enterInEmail";
                             default: return "enterInPassword";
                             }
                         });

class SignInBoardsTest : public SignInPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SignInBoardsTest, AnotherAccountThanTheLastOneClearsTheBoards) {
    const bool sameAccount = GetParam();
    prefs().setString(QStringLiteral("last-email"), sameAccount ? kDemoEmail : QStringLiteral("someone@else.test"));
    // Puts a session other than the select tool in place first, so that finding SelectToolSession
    // later can only mean the boards were cleared.
    use<MaterialLibraySession>();
    open();
    signInWith(kDemoEmail, kDemoPassword);
    ASSERT_TRUE(testutil::waitUntil([&] { return nav->routeNames() == QStringList{AppPages::mainWindow}; }));
    // Clearing is judged by the active session: SelectToolSession after a change of account, still
    // the one set above when last-email equals the account signing in.
    const bool cleared = dynamic_cast<SelectToolSession*>(&app->sessionCategory()) != nullptr;
    EXPECT_EQ(cleared, !sameAccount);
}

INSTANTIATE_TEST_SUITE_P(Accounts, SignInBoardsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "sameAccount" : "anotherAccount"; });

TEST_F(SignInPageTest, TheSignedInProfilesUnitReachesTheBoards) {
    server->profile(kDemoEmail.toStdString())["unit"] = "cm";
    // Guards against a hollow pass: if the boards were already in cm, the wait below would succeed
    // without the profile having done anything.
    ASSERT_NE(app->boardCenter().sizeUnit, SizeUnit::cm);
    open();
    signInWith(kDemoEmail, kDemoPassword);
    ASSERT_TRUE(testutil::waitUntil([&] { return app->boardCenter().sizeUnit == SizeUnit::cm; }));
    EXPECT_EQ(prefs().getString(QStringLiteral("local_selected_sizeUnit_key")), QStringLiteral("cm"));
}

TEST_F(SignInPageTest, ARefusalShowsTheRedBannerUntilTypingOrFiveSeconds) {
    LoginWidget* p = open();
    signInWith(kDemoEmail, QStringLiteral("Wrong999"));
    ASSERT_TRUE(waitSignInIdle());
    const QString message = QStringLiteral("Incorrect email or password");
    EXPECT_TRUE(bannerShows(message, false));
    EXPECT_GE(p->banner()->height(), 24);
    EXPECT_EQ(nav->routeNames(), QStringList{AppPages::login});
    // Typing hides it at once.
    testutil::typeText(p->passwordField(), QStringLiteral("x"));
    // Checked without moving the manual clock, so it is the typing that hid the banner and not its
    // timeout.
    EXPECT_FALSE(p->banner()->isVisible());

    // The password now carries the extra x, so the second attempt is refused as well and brings
    // the banner back for the timing check.
    click(p->signInButton());
    ASSERT_TRUE(waitSignInIdle());
    ASSERT_TRUE(bannerShows(message, false));
    // The manual clock stops one millisecond short of kMessageMs, where the banner must still
    // show; the single millisecond after it must take the banner away and empty the message.
    advance(LoginController::kMessageMs - 1);
    EXPECT_TRUE(p->banner()->isVisible());
    advance(1);
    EXPECT_FALSE(p->banner()->isVisible());
    EXPECT_TRUE(controller()->message().isEmpty());
}

TEST_F(SignInPageTest, TheServicesMessageShowsAsPlainText) {
    devcloud::Fault refuse;
    refuse.method = "POST";
    refuse.path = kLoginPath;
    // The refusal sits in the answer's body as a code and a msg, and the msg holds markup that
    // must reach the banner unchanged.
    refuse.body = R"({"code":"1009","msg":"<b>Locked</b> <img src=x>"})";
    server->addFault(refuse);
    LoginWidget* p = open();
    signInWith(kDemoEmail, kDemoPassword);
    ASSERT_TRUE(waitSignInIdle());
    EXPECT_TRUE(bannerShows(QStringLiteral("<b>Locked</b> <img src=x>"), false));
    // text() returns the source string even when a QLabel renders it as rich text, so bannerShows
    // alone would not notice the tags being interpreted. The format has to be checked too.
    EXPECT_EQ(p->banner()->textFormat(), Qt::PlainText);
}

TEST_F(SignInPageTest, ASecondPressDuringADelayedAnswerSendsNothing) {
    devcloud::Fault slow;
    slow.method = "POST";
    slow.path = kLoginPath;
    // Holds the answer back for 400 ms, so the extra click and the Return key arrive while the
    // first request is still open.
    slow.delayMs = 400;
    server->addFault(slow);
    LoginWidget* p = open();
    signInWith(kDemoEmail, QStringLiteral("Wrong999"));
    EXPECT_TRUE(static_cast<LoginBusyButton*>(p->signInButton())->busy());
    click(p->signInButton());
    QTest::keyClick(p->passwordField(), Qt::Key_Return);
    EXPECT_EQ(controller()->loginStatus(), LoginStatus::wait);
    ASSERT_TRUE(waitSignInIdle());
    // Lets anything the extra presses may have queued go out before the requests are counted.
    testutil::drainEvents();
    EXPECT_EQ(server->requestsTo(kLoginPath).size(), 1u);
    EXPECT_FALSE(static_cast<LoginBusyButton*>(p->signInButton())->busy());
}

TEST_F(SignInPageTest, ATransportFailureShowsNoBanner) {
    devcloud::Fault broken;
    broken.method = "POST";
    broken.path = kLoginPath;
    // Here the HTTP status itself fails, unlike a refusal with a code in the body. The page must
    // return to idle on the same route with neither a banner nor a marked field.
    broken.status = 500;
    server->addFault(broken);
    LoginWidget* p = open();
    signInWith(kDemoEmail, kDemoPassword);
    ASSERT_TRUE(waitSignInIdle());
    EXPECT_FALSE(p->banner()->isVisible());
    EXPECT_EQ(controller()->errorStatus(), LoginErrorStatus::normal);
    EXPECT_EQ(nav->routeNames(), QStringList{AppPages::login});
}

TEST_F(SignInPageTest, PastingIntoThePasswordKeepsItWithoutBlanksAndTheCaretAtTheEnd) {
    LoginWidget* p = open();
    QGuiApplication::clipboard()->setText(QStringLiteral(" a b"));
    p->passwordField()->paste();
    EXPECT_EQ(controller()->passwordController.text(), QStringLiteral("ab"));
    EXPECT_EQ(p->passwordField()->text(), QStringLiteral("ab"));
    // " a b" loses its two blanks and becomes "ab", so the caret belongs at 2, the end of the
    // filtered text and not of the pasted one.
    EXPECT_EQ(p->passwordField()->cursorPosition(), 2);
    // Of the blank, the accented letter, the emoji and the c only the c may stay, which turns "ab"
    // into "abc". The emoji takes two UTF-16 units, and both have to go.
    testutil::typeText(p->passwordField(), QStringLiteral(" \u00e9\U0001F600c"));
    EXPECT_EQ(controller()->passwordController.text(), QStringLiteral("abc"));
}

TEST_F(SignInPageTest, TheEyeAndTheRememberBoxToggle) {
    LoginWidget* p = open();
    auto* eye = static_cast<PlainGlyphButton*>(p->eyeButton());
    EXPECT_EQ(eye->codePoint(), char16_t(58945));
    click(eye);
    EXPECT_EQ(p->passwordField()->echoMode(), QLineEdit::Normal);
    // The glyph has to change together with the echo mode, so the icon and the visibility of the
    // password cannot drift apart.
    EXPECT_EQ(eye->codePoint(), char16_t(58944));
    click(p->rememberButton());
    EXPECT_TRUE(controller()->remember());
    EXPECT_TRUE(p->rememberButton()->isChecked());
    click(p->rememberButton());
    EXPECT_FALSE(p->rememberButton()->isChecked());
}

TEST_F(SignInPageTest, ForgotPasswordOpensTheAccountSitesResetPage) {
    std::vector<QUrl> opened;
    // The launcher is shared by the whole process, so the address is recorded here instead of
    // being opened.
    PublicUtil::setLauncher([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    LoginWidget* p = open();
    click(p->forgotButton());
    // Cleared before the ASSERT, which would leave the function on failure: the lambda refers to
    // the local vector and must not outlive it.
    PublicUtil::setLauncher({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(HttpApi::resetPassword_address_url()));
}

TEST_F(SignInPageTest, TheCloseGlyphGoesThroughTheApplicationsCloseHandling) {
    WindowManager& wm = WindowManager::instance();
    // The window manager is shared by the tests, so its setting is kept here and put back at the
    // end.
    const bool prevent = wm.isPreventClose();
    // With closing prevented, a press must only announce windowClose: asked becomes 1 and the
    // window stays visible.
    wm.setPreventClose(true);
    AppWindow appWindow(wm, keys);  // the window the manager closes
    appWindow.show();
    int asked = 0;
    auto c = QObject::connect(&wm, &WindowManager::windowClose, [&] { ++asked; });
    LoginWidget* p = open();
    click(p->closeButton());
    // The slot counts into a local variable, so the connection is cut before that variable goes
    // away.
    QObject::disconnect(c);
    wm.setPreventClose(prevent);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(appWindow.isVisible());
}

TEST_F(SignInPageTest, TheTabsAndTheRegisterLinkSwitchPanes) {
    LoginWidget* p = open();
    click(p->registerLink());
    EXPECT_EQ(controller()->loginType(), LoginType::loginsignout);
    ASSERT_NE(p->registerView(), nullptr);
    EXPECT_FALSE(p->signInForm()->isVisible());
    EXPECT_TRUE(p->registerTab()->isChecked());
    click(p->signInTab());
    EXPECT_EQ(controller()->loginType(), LoginType::loginsignin);
    // The register pane exists only while it is showing: its pointer is null again after the
    // switch back, so a pointer taken earlier must not be reused.
    EXPECT_EQ(p->registerView(), nullptr);
    EXPECT_TRUE(p->signInForm()->isVisible());
    click(p->registerTab());
    EXPECT_EQ(controller()->loginType(), LoginType::loginsignout);
}

TEST_F(SignInPageTest, TheDragStripLeavesTheTopRowsGlyphsPressable) {
    LoginWidget* p = open();
    controller()->changePage(LoginType::loginresetpassword);  // the back arrow shows there
    // Delivers the pending layout requests at once, so the arrow that has just appeared has its
    // final place before its centre is mapped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QAbstractButton* glyph : {p->closeButton(), p->backButton()}) {
        ASSERT_TRUE(glyph->isVisible());
        const QPoint centre = glyph->mapTo(p, glyph->rect().center());
        // Makes sure the glyph lies in the top row near the strip; further down, the childAt check
        // would prove nothing about the overlap.
        ASSERT_LT(centre.y(), LoginWidget::kDragStripHeight + glyph->height());
        // childAt gives the topmost child at a point, so the glyph is found only if it is stacked
        // above the strip.
        EXPECT_EQ(p->childAt(centre), glyph);
    }
    // The middle of the 900-pixel strip at height 10 is clear of both glyphs, so there the strip
    // itself must receive the mouse.
    EXPECT_EQ(p->childAt(QPoint(450, 10)), p->dragStrip());
}
