// The registration pane against devcloud: the password rules, the checks in order, the country,
// the captcha, the agreement scroll, the request and its outcomes, and a fresh form per visit.
#include <QScrollArea>
#include <QScrollBar>

#include "foundation/network/http_interceptor.h"
#include "foundation/utils/public_util.h"
#include "pages/login_register/register/register_view.h"
#include "signin_fixture.h"
#include "widgets/dropdown/countries_field.h"

using namespace signin;

namespace {

// Notes when the answer to a path has passed the client's chain.
class AnswerSpy : public Interceptor {
public:
    explicit AnswerSpy(QString path) : _path(std::move(path)) {}
    void onRequest(HttpRequestOptions options, RequestInterceptorHandler handler) override {
        // The path is compared before the options are moved on, because they may not be read
        // afterwards. The answer below is handled in the same order.
        const bool mine = QUrl(options.url).path() == _path;
        handler.next(std::move(options));
        // Set after next() has returned, so a test that sees the flag knows that the request has
        // been handed on to the rest of the chain.
        if (mine) sent = true;
    }
    void onResponse(HttpResponse response, ResponseInterceptorHandler handler) override {
        const bool mine = QUrl(response.request.url).path() == _path;
        handler.next(std::move(response));
        if (mine) answered = true;
    }
    bool sent = false;
    bool answered = false;

private:
    QString _path;
};

class RegisterTest : public SignInPageTest {
protected:
    // Opens the registration pane and waits for its located country (which may be none; once
    // found it is kept and comes at once), country list and captcha: a country answered late would
    // leave the form asking for one.
    RegisterView* openRegister() {
        // The spy has to be in the chain before the page opens, since switching to the
        // registration tab may send the country request at once. It is shared with the client,
        // which goes on using it after this function returns.
        auto located = std::make_shared<AnswerSpy>(QStringLiteral("/software_v2/user/country/ip"));
        HttpClient::instance().addInterceptor(located);
        open();
        click(page()->registerTab());
        RegisterView* v = page()->registerView();
        // The ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded here and null is returned. Callers check for null themselves.
        EXPECT_NE(v, nullptr);
        if (!v) return nullptr;
        EXPECT_TRUE(testutil::waitUntil([&] {
            const RegisterController* c = v->controller();
            return (located->answered || c->country().has_value()) && c->captcha().has_value() &&
                   !c->countryList().isEmpty();
        }));
        testutil::drainEvents();  // the answer reaches the pane after the chain
        return v;
    }
    // The defaults make a form that passes each check, so a test changes just the entry it is
    // about. The blanks around the first name are deliberate: they must reach the server
    // untouched.
    struct Entries {
        QString first = QStringLiteral(" Ann ");
        QString last = QStringLiteral("Lee");
        QString email = QStringLiteral("ann@penwick.test");
        QString password = QStringLiteral("Secret123");
        bool code = true;
        bool agree = true;
    };
    // Needs a freshly opened pane. The agreement button is clicked once, which ticks it only if it
    // was unticked, and the country is left as the lookup set it.
    void fill(RegisterView* v, const Entries& e) {
        testutil::typeText(v->firstNameField(), e.first);
        testutil::typeText(v->lastNameField(), e.last);
        testutil::typeText(v->emailField(), e.email);
        testutil::typeText(v->passwordField(), e.password);
        if (e.code) testutil::typeText(v->codeField(), codeOf(v));
        if (e.agree) click(v->agreeButton());
    }
    QString codeOf(RegisterView* v) const {
        // Reads the code that the server holds for the captcha now on show. Each captcha has its
        // own key, so after a refresh the code must be fetched again. The captcha must have
        // arrived, which openRegister() waits for.
        const QString key = v->controller()->captcha()->verificationKey.value_or(QString());
        return QString::fromStdString(server->captchaCode(key.toStdString()));
    }
    size_t captchaRequests() const { return server->requestsTo(kCaptchaPath).size(); }
};

}  // namespace

TEST_F(RegisterTest, ThePaneShowsItsFormWithTheCaptchaPictureAndCountry) {
    RegisterView* v = openRegister();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->scrollArea()->height(), 350);
    EXPECT_EQ(v->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(v->firstNameField()->width(), 187);
    EXPECT_EQ(v->firstNameField()->maxLength(), 50);
    EXPECT_EQ(v->lastNameField()->maxLength(), 30);
    EXPECT_EQ(v->emailField()->maxLength(), 80);
    EXPECT_EQ(v->codeField()->maxLength(), 5);
    EXPECT_EQ(v->codeField()->width(), 187);
    EXPECT_EQ(v->registerButton()->size(), QSize(384, 40));
    EXPECT_EQ(v->countryField()->text(), QStringLiteral("United States"));
    EXPECT_EQ(v->controller()->country()->code, QStringLiteral("US"));
    const QPixmap captcha = v->captchaPicture()->pixmap();
    ASSERT_FALSE(captcha.isNull());
    EXPECT_EQ(captcha.size(), QSize(135, 40));
    EXPECT_EQ(v->captchaPicture()->size(), QSize(135, 40));
    // The drawn code has four characters although the field accepts five, so the field's limit
    // says nothing about the length of a right code.
    EXPECT_EQ(codeOf(v).size(), 4);
    // The controller must be found in the registry while the pane is open. A later test checks
    // that it is gone from there once the pane closes.
    EXPECT_EQ(ControllerRegistry::instance().find<RegisterController>(), v->controller());
}

struct RulesRow {
    const char* name;
    const char* password;
    // What each rule should report for the password, in the order in which the list shows them.
    bool length, letter, digit;
};
// GoogleTest finds this function by its name and argument type and uses it to print a row. Without
// it a failure would show the bytes of the struct.
inline void PrintTo(const RulesRow& r, std::ostream* os) { *os << r.name; }

class RegisterRulesTest : public RegisterTest, public ::testing::WithParamInterface<RulesRow> {};

TEST_P(RegisterRulesTest, TheRuleListShowsWhatThePasswordMisses) {
    const RulesRow& row = GetParam();
    RegisterView* v = openRegister();
    ASSERT_NE(v, nullptr);
    testutil::typeText(v->passwordField(), QString::fromLatin1(row.password));
    const auto& rules = v->ruleList()->rules();
    // Stops the test before the rules are read by index. Their order is length, letter, digit, and
    // the row's flags rely on it.
    ASSERT_EQ(rules.size(), 3);
    EXPECT_EQ(rules[0].success, row.length);
    EXPECT_EQ(rules[1].success, row.letter);
    EXPECT_EQ(rules[2].success, row.digit);
    const bool allHold = row.length && row.letter && row.digit;
    // The list is there to show what is missing, so it hides as soon as the last rule holds, in
    // the same step in which the status changes to right.
    EXPECT_EQ(v->ruleList()->isVisible(), !allHold);
    EXPECT_EQ(v->controller()->errorStatus(),
              allHold ? RegisterErrorStatus::passwordRight : RegisterErrorStatus::passwordError);
}

// The rows sit on both sides of the length limits: 5 characters fail and 6 pass, 20 pass and 21
// fail. The other two rows satisfy the length but lack a digit or a letter.
INSTANTIATE_TEST_SUITE_P(
    Rows, RegisterRulesTest,
    ::testing::Values(RulesRow{"sixLetters", "abcdef", true, true, false},
                      RulesRow{"eightDigits", "12345678", true, false, true},
                      RulesRow{"fiveCharacters", "abc12", false, true, true},
                      RulesRow{"twentyOneCharacters", "abcdefghij1234567890x", false, true, true},
                      RulesRow{"twentyCharacters", "abcdefghij1234567890", true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegisterTest, TheRuleListHidesAgainWhenThePasswordIsEmptied) {
    RegisterView* v = openRegister();
    ASSERT_NE(v, nullptr);
    testutil::typeText(v->passwordField(), QStringLiteral("a"));
    EXPECT_TRUE(v->ruleList()->isVisible());
    // An emptied field returns to the normal state and is not counted as breaking the rules,
    // although an empty password would satisfy none of them.
    QTest::keyClick(v->passwordField(), Qt::Key_Backspace);
    EXPECT_EQ(v->controller()->errorStatus(), RegisterErrorStatus::normal);
    EXPECT_FALSE(v->ruleList()->isVisible());
}

struct OrderRow {
    const char* name;
    const char* first;
    const char* last;
    const char* email;
    const char* password;
    // True types the right captcha code, false leaves that field empty.
    bool code;
    RegisterErrorStatus status;
    const char* key;  // nullptr: no text
};
inline void PrintTo(const OrderRow& r, std::ostream* os) { *os << r.name; }

class RegisterOrderTest : public RegisterTest, public ::testing::WithParamInterface<OrderRow> {};

// Each row is right up to one entry and still wrong after it, so the expected status also proves
// the order of the checks. In the lastNameBlank row, for example, the email, password, code and
// agreement are missing too, and yet the last name is the one reported.
TEST_P(RegisterOrderTest, TheFirstProblemIsMarkedAndNothingIsSent) {
    const OrderRow& row = GetParam();
    RegisterView* v = openRegister();
    ASSERT_NE(v, nullptr);
    Entries e;
    e.first = QString::fromLatin1(row.first);
    e.last = QString::fromLatin1(row.last);
    e.email = QString::fromLatin1(row.email);
    e.password = QString::fromLatin1(row.password);
    e.code = row.code;
    // The agreement stays unticked in each row because it is checked last. It becomes the reported
    // problem only in the row where everything before it is right.
    e.agree = false;
    fill(v, e);
    click(v->registerButton());
    RegisterController* c = v->controller();
    EXPECT_EQ(c->errorStatus(), row.status);
    // The password and the agreement have no error text, since the rule list and the notice speak
    // for them. Their rows therefore carry a null key and expect an empty text.
    EXPECT_EQ(c->errorText(), row.key ? tr(row.key) : QString());
    QLabel* label = nullptr;
    // Both names share one label, so its text is what tells which of them is meant. For the
    // password and agreement rows the pointer stays null and the label checks are skipped.
    if (row.status == RegisterErrorStatus::fristNameError || row.status == RegisterErrorStatus::lastNameError)
        label = v->nameErrorLabel();
    if (row.status == RegisterErrorStatus::emailError) label = v->emailErrorLabel();
    if (row.status == RegisterErrorStatus::catchaError) label = v->codeErrorLabel();
    if (label) {
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), tr(row.key));
    }
    // In the two email rows the typed password "x" has already brought up the rule list.
    // Submitting moves the status to the email error, and the list must then hide again.
    EXPECT_EQ(v->ruleList()->isVisible(), row.status == RegisterErrorStatus::passwordError);
    EXPECT_EQ(v->agreeNotice()->isVisible(), row.status == RegisterErrorStatus::agreenError);
    // Work queued by the press gets its turn before the server is asked, so the empty list does
    // not merely mean that the request had not been started.
    testutil::drainEvents();
    EXPECT_TRUE(server->requestsTo(kRegisterPath).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RegisterOrderTest,
    ::testing::Values(
        OrderRow{"firstNameBlank", "  ", "", "", "", false, RegisterErrorStatus::fristNameError, "PLEASE_ENTER_YOUR_FIRST_NAME"},
        OrderRow{"lastNameBlank", "Ann", "  ", "", "", false, RegisterErrorStatus::lastNameError, "PLEASE_ENTER_YOUR_LAST_NAME"},
        OrderRow{"emailEmpty", "Ann", "Lee", "", "x", false, RegisterErrorStatus::emailError, "PLEASE_ENTER_YOUR_EMAIL_ADDRESS"},
        OrderRow{"emailMalformed", "Ann", "Lee", "ann@", "x", false, RegisterErrorStatus::emailError,
                 "PLEASE_ENTER_THE_CORRECT_EMAIL_ADDRESS"},
        OrderRow{"passwordBreaksARule", "Ann", "Lee", "ann@penwick.test", "abcdefgh", false,
                 RegisterErrorStatus::passwordError, nullptr},
        OrderRow{"codeMissing", "Ann", "Lee", "ann@penwick.test", "Secret123", false, RegisterErrorStatus::catchaError,
                 "ENTER_VERIFICATION_CODE"},
        OrderRow{"agreementMissing", "Ann", "Lee", "ann@penwick.test", "Secret123", true,
                 RegisterErrorStatus::agreenError, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameter is the body with which the server answers the country lookup.
class RegisterCountryTest : public RegisterTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RegisterCountryTest, NoCountryIsReportedInTheBanner) {
    devcloud::Fault where;
    where.method = "GET";
    where.path = "/software_v2/user/country/ip";
    where.body = GetParam();
    // The fault must be in place before the pane opens, because the lookup is made then and a
    // country once found is kept.
    server->addFault(where);
    RegisterView* v = openRegister();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->countryField()->text().isEmpty());
    fill(v, Entries{});
    click(v->registerButton());
    EXPECT_TRUE(bannerShows(tr("PLEASE_SELECT_A_COUNTRY"), false));
    // A missing country has no error status of its own. It is reported in the banner alone, and
    // the fields stay unmarked.
    EXPECT_EQ(v->controller()->errorStatus(), RegisterErrorStatus::normal);
    testutil::drainEvents();
    EXPECT_TRUE(server->requestsTo(kRegisterPath).empty());
    // Choosing one lets the form through.
    v->controller()->changeCountryList(v->controller()->countryList().at(1));
    EXPECT_EQ(v->countryField()->text(), QStringLiteral("Germany"));
    click(v->registerButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return !server->requestsTo(kRegisterPath).empty(); }));
    // The field shows the country's name, but the request carries its code.
    EXPECT_EQ(server->requestsTo(kRegisterPath)[0].json()["country"], "DE");
}

// Three answers that all have to count as no country: a success without data, an empty code, and
// the code UNKNOWN.
INSTANTIATE_TEST_SUITE_P(Rows, RegisterCountryTest,
                         ::testing::Values(R"({"code":"200","message":"success"})",
                                           R"({"code":"200","data":{"code":"","name":""}})",
                                           R"({"code":"200","data":{"code":"UNKNOWN","name":""}})"),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "none" : info.index == 1 ? "emptyCode" : "unknown");
                         });

TEST_F(RegisterTest, TheCaptchaRefreshTurnsAndAPressWhileTurningDoesNothing) {
    RegisterView* v = openRegister();
    ASSERT_NE(v, nullptr);
    const size_t before = captchaRequests();
    // Kept as a copy, because the refresh replaces the captcha that holds it.
    const QString oldKey = v->controller()->captcha()->verificationKey.value_or(QString());
    click(v->captchaRefresh());
    EXPECT_TRUE(v->controller()->captchaLoading());
    advance(200);
    // A quarter turn after 200 ms. The picture turns while the captcha counts as loading.
    EXPECT_NEAR(v->refreshAngle(), 90.0, 1.0);
    click(v->captchaRefresh());
    // Together with the 200 ms above this makes 499 ms, one short of the 500 ms after which the
    // new captcha is requested. The second press, made at 200 ms, must neither send a request
    // early nor start the wait again.
    advance(299);
    testutil::drainEvents();
    EXPECT_EQ(captchaRequests(), before);
    advance(1);
    ASSERT_TRUE(testutil::waitUntil([&] { return !v->controller()->captchaLoading(); }));
    // One request for two presses: the second one was dropped and not kept for later.
    EXPECT_EQ(captchaRequests(), before + 1);
    EXPECT_NE(v->controller()->captcha()->verificationKey.value_or(QString()), oldKey);
    EXPECT_EQ(v->refreshAngle(), 0.0);
}

TEST_F(RegisterTest, AnUndecodableCaptchaLeavesTheBoxEmpty) {
    devcloud::Fault odd;
    odd.method = "GET";
    odd.path = kCaptchaPath;
    odd.body = R"({"code":"200","data":{"verificationImg":"data:image/png;base64,@@not base64@@","verificationKey":"k9"}})";
    server->addFault(odd);
    RegisterView* v = openRegister();
    // The pane opens as usual, since openRegister() waits for the captcha data and not for a
    // picture. Bad image data leaves the key in place and just the box empty.
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->captchaPicture()->pixmap().isNull());
}

TEST_F(RegisterTest, WithoutTheAgreementTheNoticeShowsAndTheFormScrollsToItsEnd) {
    RegisterView* v = openRegister();
    ASSERT_NE(v, nullptr);
    Entries e;
    e.agree = false;
    fill(v, e);
    QScrollBar* bar = v->scrollArea()->verticalScrollBar();
    // Filling the form may have scrolled it, so it is put back to the top to give the movement a
    // known start.
    bar->setValue(0);
    click(v->registerButton());
    EXPECT_TRUE(v->agreeNotice()->isVisible());
    // Showing the notice makes the form longer. The layout has to catch up before the maximum is
    // read, as the end to scroll to depends on it.
    testutil::drainEvents();
    ASSERT_GT(bar->maximum(), 0);
    // The scroll waits for this delay before it begins, so the bar is still at the top when the
    // delay has just passed. Half of the scroll time later it must be strictly between the ends,
    // which proves a gradual movement and not a jump.
    advance(RegisterController::kScrollDelayMs);
    EXPECT_EQ(bar->value(), 0);
    advance(RegisterController::kScrollMs / 2);
    EXPECT_GT(bar->value(), 0);
    EXPECT_LT(bar->value(), bar->maximum());
    advance(RegisterController::kScrollMs / 2);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Ticking the box leaves the notice until the next submit.
    click(v->agreeButton());
    EXPECT_TRUE(v->agreeNotice()->isVisible());
}

TEST_F(RegisterTest, SuccessSendsTheBodyInOrderAndFillsTheSignInForm) {
    RegisterView* v = openRegister();
    ASSERT_NE(v, nullptr);
    // The key and code are read before submitting, because a successful registration closes the
    // pane and its controller with it.
    const QString key = v->controller()->captcha()->verificationKey.value_or(QString());
    const QString code = codeOf(v);
    fill(v, Entries{});
    click(v->subscribeButton());
    click(v->registerButton());
    // The status changes within the click itself, before events run, so a second press would
    // already find the form waiting.
    EXPECT_EQ(v->controller()->registerStatus(), RegisterStatus::wait);
    ASSERT_TRUE(testutil::waitUntil([&] { return controller()->loginType() == LoginType::loginsignin; }));
    const auto sent = server->requestsTo(kRegisterPath);
    ASSERT_EQ(sent.size(), 1u);
    const devcloud::Json body = sent[0].json();
    // The order of the keys is part of what is checked: it is not alphabetical, and key stands
    // between password and verificationCode.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"country", "email", "firstname", "isSubscribe", "lastname",
                                                      "password", "key", "verificationCode"}));
    EXPECT_EQ(body["country"], "US");
    EXPECT_EQ(body["email"], "ann@penwick.test");
    // The blanks typed around the name are sent as they are. The form does not trim them, although
    // a name of blanks alone is refused.
    EXPECT_EQ(body["firstname"], " Ann ");
    EXPECT_EQ(body["isSubscribe"], "1");
    EXPECT_EQ(body["lastname"], "Lee");
    // The password travels encrypted, so it has to be decrypted before it can be compared.
    EXPECT_EQ(decryptSent(body, "password"), "Secret123");
    EXPECT_EQ(body["key"], key.toStdString());
    EXPECT_EQ(body["verificationCode"], code.toStdString());

    LoginWidget* p = page();
    // From here on v must not be used: the pane has been taken away, and the checks go through the
    // page instead.
    EXPECT_EQ(p->registerView(), nullptr);
    EXPECT_EQ(p->emailField()->text(), QStringLiteral("ann@penwick.test"));
    EXPECT_EQ(controller()->passwordController.text(), QStringLiteral("Secret123"));
    EXPECT_TRUE(bannerShows(tr("REGISTRATION_SUCCESSFUL"), true));
    // The password passes through the form, the request and the sign-in controller, and none of
    // them may write it to the log in plain text.
    EXPECT_FALSE(logText().contains(QStringLiteral("Secret123")));

    // The new account signs in.
    click(p->signInButton());
    // Signing in with the carried-over email and password shows that both fields were filled with
    // the values the server stored, not just displayed.
    ASSERT_TRUE(testutil::waitUntil([&] { return nav->routeNames() == QStringList{AppPages::mainWindow}; }));
}

struct RefusalRow {
    const char* name;
    const char* email;
    bool wrongCode;
    const char* message;
};
inline void PrintTo(const RefusalRow& r, std::ostream* os) { *os << r.name; }

class RegisterRefusalTest : public RegisterTest, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(RegisterRefusalTest, ARefusalShowsTheMessageAndRequestsANewCaptcha) {
    const RefusalRow& row = GetParam();
    RegisterView* v = openRegister();
    ASSERT_NE(v, nullptr);
    Entries e;
    e.email = QString::fromLatin1(row.email);
    // Stops fill() from typing the right code, so that the row can choose which code goes in.
    e.code = false;
    fill(v, e);
    testutil::typeText(v->codeField(), row.wrongCode ? QStringLiteral("0000") : codeOf(v));
    // Counted before the press, because the refusal itself sets off the new request.
    const size_t before = captchaRequests();
    click(v->registerButton());
    // The press puts the status to waiting at once, so seeing it normal again means that the
    // answer has been handled.
    ASSERT_TRUE(testutil::waitUntil([&] { return v->controller()->registerStatus() == RegisterStatus::normal; }));
    EXPECT_TRUE(bannerShows(QString::fromLatin1(row.message), false));
    ASSERT_TRUE(testutil::waitUntil([&] { return captchaRequests() == before + 1; }));
    // The same pane is still there with its entries, so the user can correct one field and does
    // not have to start again.
    EXPECT_EQ(page()->registerView(), v);
    EXPECT_EQ(v->emailField()->text(), QString::fromLatin1(row.email));
    EXPECT_EQ(controller()->loginType(), LoginType::loginsignout);
}

// Each row has a single reason for refusal: the first uses a registered email with the right code,
// the second a new email with a wrong code.
INSTANTIATE_TEST_SUITE_P(Rows, RegisterRefusalTest,
                         ::testing::Values(RefusalRow{"emailTaken", "demo@penwick.test", false, "This email is already registered"},
                                           RefusalRow{"wrongCode", "new@penwick.test", true, "Incorrect verification code"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegisterTest, AFailedRequestOnlyFreesTheButton) {
    devcloud::Fault broken;
    broken.method = "POST";
    broken.path = kRegisterPath;
    broken.status = 502;
    server->addFault(broken);
    RegisterView* v = openRegister();
    ASSERT_NE(v, nullptr);
    fill(v, Entries{});
    click(v->registerButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return v->controller()->registerStatus() == RegisterStatus::normal; }));
    // A failed transfer differs from a refusal with a message of its own: the pane shows no
    // banner, and the button merely becomes usable again.
    EXPECT_FALSE(page()->banner()->isVisible());
    EXPECT_FALSE(static_cast<LoginBusyButton*>(v->registerButton())->busy());
}

TEST_F(RegisterTest, SwitchingToSignInAndBackGivesAFreshFormAndCaptcha) {
    RegisterView* v = openRegister();
    ASSERT_NE(v, nullptr);
    // A QPointer becomes null when its object is destroyed, so it can be asked about a controller
    // that may no longer exist.
    QPointer<RegisterController> first = v->controller();
    testutil::typeText(v->firstNameField(), QStringLiteral("Ann"));
    const size_t before = captchaRequests();
    click(page()->signInTab());
    // The controller leaves the registry as soon as the tab changes, before it is deleted, so a
    // new pane cannot pick up the old one.
    EXPECT_EQ(ControllerRegistry::instance().find<RegisterController>(), nullptr);
    // Qt keeps deleteLater() requests as events that ordinary event processing may hold back.
    // Sending them explicitly makes the deletion happen here, so the next line can check it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    RegisterView* again = openRegister() ? page()->registerView() : nullptr;
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->firstNameField()->text().isEmpty());
    // Coming back requests one captcha for the new pane and does not reuse the old one, whose key
    // belonged to the previous form.
    EXPECT_EQ(captchaRequests(), before + 1);
}

TEST_F(RegisterTest, AnAnswerAfterThePaneHasGoneChangesNothing) {
    devcloud::Fault slow;
    slow.method = "POST";
    slow.path = kRegisterPath;
    // The delay keeps the answer back long enough for the pane to be closed while the request is
    // still open.
    slow.delayMs = 300;
    server->addFault(slow);
    auto spy = std::make_shared<AnswerSpy>(QString::fromStdString(kRegisterPath));
    HttpClient::instance().addInterceptor(spy);
    RegisterView* v = openRegister();
    ASSERT_NE(v, nullptr);
    fill(v, Entries{});
    click(v->registerButton());
    // The pane goes once the request is on its way (on a loaded machine it may not have left yet).
    ASSERT_TRUE(testutil::waitUntil([&] { return spy->sent; }));
    click(page()->signInTab());
    // The answer must really have come in before the checks below, otherwise they would pass
    // simply because nothing had happened yet.
    ASSERT_TRUE(testutil::waitUntil([&] { return spy->answered; }));
    // The answer gets from the client's chain to its receiver through the event loop, so the flag
    // alone does not mean that it has been handled.
    testutil::drainEvents();
    EXPECT_FALSE(page()->banner()->isVisible());
    // A success normally fills this field and shows a banner. The registration was answered, but
    // with its pane gone neither may appear on the sign-in form.
    EXPECT_TRUE(page()->emailField()->text().isEmpty());
    EXPECT_EQ(controller()->loginType(), LoginType::loginsignin);
}

TEST_F(RegisterTest, TheAgreementLinksOpenThePublicSitesPages) {
    std::vector<QUrl> opened;
    // Catches the addresses instead of opening a browser. The function refers to the local vector,
    // so it is replaced with an empty one after the two clicks.
    PublicUtil::setLauncher([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    RegisterView* v = openRegister();
    ASSERT_NE(v, nullptr);
    click(v->termsLink());
    click(v->privacyLink());
    PublicUtil::setLauncher({});
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(QStringLiteral("https://site.test/termsService")),
                                         QUrl(QStringLiteral("https://site.test/privacyStatement"))}));
    // The links sit beside the agreement box, and reading the pages must not count as agreeing to
    // them.
    EXPECT_FALSE(v->controller()->agree());
}
