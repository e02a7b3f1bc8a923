// The forced password update with devcloud's old account: the pane, the checks, the request, its
// outcomes, the eyes and the back arrow.
#include "pages/login_register/update_password/update_password_view.h"
#include "signin_fixture.h"

using namespace signin;

namespace {

// Each test signs in afresh through openUpdate() and then drives the pane by its fields and
// buttons; nothing is kept here beyond what SignInPageTest holds.
class UpdatePasswordTest : public SignInPageTest {
protected:
    // Signs in with the old account: the service asks for a new password.
    UpdatePasswordView* openUpdate() {
        open();
        signInWith(kOldEmail, kOldPassword);
        // The pane exists only once the service has answered, so the view is read after sign-in
        // has gone idle. Null means no pane came up, which is why callers stop with ASSERT_NE
        // before using it.
        EXPECT_TRUE(waitSignInIdle());
        return page()->updatePasswordView();
    }
    void fill(UpdatePasswordView* v, const QString& next, const QString& confirm) {
        testutil::typeText(v->newPasswordField(), next);
        testutil::typeText(v->confirmField(), confirm);
    }
};

}  // namespace

TEST_F(UpdatePasswordTest, TheOldAccountOpensThePaneWithTheBackArrowAndStoresNothing) {
    UpdatePasswordView* v = openUpdate();
    ASSERT_NE(v, nullptr);
    LoginWidget* p = page();
    EXPECT_EQ(controller()->loginType(), LoginType::loginresetpassword);
    EXPECT_TRUE(p->backButton()->isVisible());
    EXPECT_FALSE(p->tabs()->isVisible());
    EXPECT_FALSE(p->signInForm()->isVisible());
    // The update request sends these two again, so the pane's controller must hold exactly what
    // was typed at sign-in.
    EXPECT_EQ(v->controller()->oldEmail(), kOldEmail);
    EXPECT_EQ(v->controller()->oldPassword(), kOldPassword);
    EXPECT_EQ(ControllerRegistry::instance().find<UpdatePasswordController>(), v->controller());
    for (const char* key : {"user_token", "login-email", "is-remember", "last-email"})
        EXPECT_FALSE(prefs().getString(QString::fromLatin1(key)).has_value()) << key;
    EXPECT_TRUE(secrets->values.empty());
    EXPECT_EQ(nav->routeNames(), QStringList{AppPages::login});
}

struct UpdateCheckRow {
    // Becomes part of the test's name, so it must be unique among the rows and hold only letters,
    // digits and underscores.
    const char* name;
    const char* next;
    const char* confirm;
    ResetErrorStatus status;
    const char* key;  // under the confirmation, nullptr: none
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// the struct's raw bytes.
inline void PrintTo(const UpdateCheckRow& r, std::ostream* os) { *os << r.name; }

class UpdatePasswordCheckTest : public UpdatePasswordTest, public ::testing::WithParamInterface<UpdateCheckRow> {};

TEST_P(UpdatePasswordCheckTest, MarksTheFieldsAndSendsNothing) {
    const UpdateCheckRow& row = GetParam();
    UpdatePasswordView* v = openUpdate();
    ASSERT_NE(v, nullptr);
    fill(v, QString::fromLatin1(row.next), QString::fromLatin1(row.confirm));
    click(v->confirmButton());
    // Read with no wait, unlike the widgets below: the status has to be settled when click()
    // returns.
    EXPECT_EQ(v->controller()->errorStatus(), row.status);
    // Only passwordError is about the new password itself, so it alone brings the rule list and
    // the red new field. For emptyConfirmation this is false and the message sits under the
    // confirmation.
    const bool rules = row.status == ResetErrorStatus::passwordError;
    // The pane shows the status at its next refresh, which a loaded machine may not have run yet.
    EXPECT_TRUE(testutil::waitUntil([&] {
        return v->ruleList()->isVisible() == rules && v->confirmErrorLabel()->isVisible() == (row.key != nullptr);
    }));
    // The wait covers both widgets in one condition; these separate checks tell which one was
    // wrong if it times out.
    EXPECT_EQ(v->ruleList()->isVisible(), rules);
    EXPECT_EQ(red(v->newPasswordField()), rules);
    EXPECT_EQ(v->confirmErrorLabel()->isVisible(), row.key != nullptr);
    EXPECT_EQ(red(v->confirmField()), row.key != nullptr);
    if (row.key) {
        EXPECT_EQ(v->confirmErrorLabel()->text(), tr(row.key));
    }
    // Lets queued work run first, or a request still waiting in the event queue would go
    // unnoticed.
    testutil::drainEvents();
    EXPECT_TRUE(server->requestsTo(kOldUserPath).empty());
}

// The first two rows repeat the password as its confirmation, so only a rule can fail: abcdefgh is
// long enough but has no digit, ab12 has both kinds but only 4 characters. In the last two
// NewPass12 meets the rules, so only the confirmation can fail.
INSTANTIATE_TEST_SUITE_P(
    Rows, UpdatePasswordCheckTest,
    ::testing::Values(
        UpdateCheckRow{"noDigit", "abcdefgh", "abcdefgh", ResetErrorStatus::passwordError, nullptr},
        UpdateCheckRow{"tooShort", "ab12", "ab12", ResetErrorStatus::passwordError, nullptr},
        UpdateCheckRow{"emptyConfirmation", "NewPass12", "", ResetErrorStatus::newPasswordError,
                       "pc.password.Pleaseconfirmyournewpassword"},
        UpdateCheckRow{"oneCharacterDifferent", "NewPass12", "NewPass13", ResetErrorStatus::passwordInconsistent,
                       "PLEASE_ENTER_THE_SAME_PASSWORD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdatePasswordTest, TheRuleListShowsWhileTypingBreaksARuleAndHidesOnceAllHold) {
    UpdatePasswordView* v = openUpdate();
    ASSERT_NE(v, nullptr);
    testutil::typeText(v->newPasswordField(), QStringLiteral("abc"));
    // The pane shows the rules at its next refresh, which a loaded machine may not have run yet.
    EXPECT_TRUE(testutil::waitUntil([&] { return v->ruleList()->isVisible(); }));
    const auto& rules = v->ruleList()->rules();
    ASSERT_EQ(rules.size(), 3);
    // "abc" is too short and has no digit, which breaks two rules; the one at index 1 already
    // holds.
    EXPECT_FALSE(rules[0].success);
    EXPECT_TRUE(rules[1].success);
    EXPECT_FALSE(rules[2].success);
    // The typed text is added to what the field holds, giving "abc123": six characters with
    // letters and digits, enough for all three rules.
    testutil::typeText(v->newPasswordField(), QStringLiteral("123"));
    EXPECT_EQ(v->controller()->errorStatus(), ResetErrorStatus::passwordRight);
    EXPECT_TRUE(testutil::waitUntil([&] { return !v->ruleList()->isVisible(); }));
}

TEST_F(UpdatePasswordTest, SuccessFillsTheSignInFormWhichThenReachesTheMainWindow) {
    UpdatePasswordView* v = openUpdate();
    ASSERT_NE(v, nullptr);
    const QString next = QStringLiteral("NewPass12");
    fill(v, next, next);
    click(v->confirmButton());
    // Checked before any wait, while the reply is still to be handled.
    EXPECT_EQ(v->controller()->resetStatus(), ResetStatus::wait);
    // Do not use v after this wait: the page drops the pane on its return to sign-in.
    ASSERT_TRUE(testutil::waitUntil([&] { return controller()->loginType() == LoginType::loginsignin; }));
    const auto sent = server->requestsTo(kOldUserPath);
    ASSERT_EQ(sent.size(), 1u);
    const devcloud::Json body = sent[0].json();
    // Comparing the whole key list also catches a field that should not be sent.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"email", "oldPassword", "password"}));
    EXPECT_EQ(body["email"], kOldEmail.toStdString());
    EXPECT_EQ(body["oldPassword"], kOldPassword.toStdString());
    EXPECT_EQ(decryptSent(body, "password"), next.toStdString());

    LoginWidget* p = page();
    EXPECT_EQ(p->updatePasswordView(), nullptr);
    EXPECT_EQ(p->emailField()->text(), kOldEmail);
    EXPECT_EQ(controller()->passwordController.text(), next);
    EXPECT_TRUE(bannerShows(QStringLiteral("Password updated"), true));
    EXPECT_TRUE(p->tabs()->isVisible());
    EXPECT_FALSE(p->backButton()->isVisible());
    advance(LoginController::kMessageMs);
    EXPECT_FALSE(p->banner()->isVisible());

    // Nothing is typed before this click, so sign-in must succeed with the email and new password
    // the update left in the form.
    click(p->signInButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return nav->routeNames() == QStringList{AppPages::mainWindow}; }));
    EXPECT_FALSE(prefs().getString(QStringLiteral("user_token")).value_or(QString()).isEmpty());
    const QString log = logText();
    // The encrypted form of the new password counts as a secret too, so it is looked for beside
    // the plain texts.
    for (const QString& secret : {kOldPassword, next, AesCipher::encryptAES(next)})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

TEST_F(UpdatePasswordTest, ARefusalKeepsTheEntriesUnderARedBanner) {
    // The fault is limited to POSTs on the update path, so the sign-in inside openUpdate() still
    // goes through although the fault is set first.
    devcloud::Fault refuse;
    refuse.method = "POST";
    refuse.path = kOldUserPath;
    refuse.body = R"({"code":"1005","msg":"Password was used before"})";
    server->addFault(refuse);
    UpdatePasswordView* v = openUpdate();
    ASSERT_NE(v, nullptr);
    fill(v, QStringLiteral("NewPass12"), QStringLiteral("NewPass12"));
    click(v->confirmButton());
    // The click has moved the status to wait, so normal here means the refusal was handled, not
    // that nothing has started.
    ASSERT_TRUE(testutil::waitUntil([&] { return v->controller()->resetStatus() == ResetStatus::normal; }));
    EXPECT_TRUE(bannerShows(QStringLiteral("Password was used before"), false));
    // The same pointer shows that the pane was kept, not rebuilt with the texts copied over.
    EXPECT_EQ(page()->updatePasswordView(), v);
    EXPECT_EQ(v->newPasswordField()->text(), QStringLiteral("NewPass12"));
    EXPECT_EQ(v->confirmField()->text(), QStringLiteral("NewPass12"));
}

TEST_F(UpdatePasswordTest, EachEyeShowsOnlyItsOwnField) {
    UpdatePasswordView* v = openUpdate();
    ASSERT_NE(v, nullptr);
    click(v->newPasswordEye());
    EXPECT_EQ(v->newPasswordField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(v->confirmField()->echoMode(), QLineEdit::Password);
    // Hides the new password again, so the checks below see the effect of the confirmation's eye
    // alone.
    click(v->newPasswordEye());
    click(v->confirmEye());
    EXPECT_EQ(v->newPasswordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(v->confirmField()->echoMode(), QLineEdit::Normal);
}

TEST_F(UpdatePasswordTest, TheBackArrowReturnsToSignInAndSendsNothing) {
    UpdatePasswordView* v = openUpdate();
    ASSERT_NE(v, nullptr);
    // A QPointer turns null when its object is destroyed, which the check after the deferred
    // delete relies on.
    QPointer<UpdatePasswordController> c = v->controller();
    // Valid, matching entries: only the back arrow, not a failed check, can be the reason that
    // nothing is sent.
    fill(v, QStringLiteral("NewPass12"), QStringLiteral("NewPass12"));
    click(page()->backButton());
    EXPECT_EQ(controller()->loginType(), LoginType::loginsignin);
    EXPECT_EQ(page()->updatePasswordView(), nullptr);
    EXPECT_EQ(ControllerRegistry::instance().find<UpdatePasswordController>(), nullptr);
    // Ordinary event processing may leave deferred deletes pending at this loop level, so they are
    // delivered by hand before c is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(c.isNull());
    testutil::drainEvents();
    EXPECT_TRUE(server->requestsTo(kOldUserPath).empty());
    EXPECT_EQ(page()->emailField()->text(), kOldEmail);
}
