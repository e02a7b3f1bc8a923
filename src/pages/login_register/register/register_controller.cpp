/*
 * Runs the registration form: it loads the country, the country list and the captcha, checks what
 * was entered and sends the registration. Each change of state ends in a status field and, as a
 * rule, a refresh by which the view reads everything again. Answers arrive through callbacks that
 * hold a QPointer and also test _closed, so one that comes late changes nothing. A submit goes
 * from userSignOut through the checks to register_, whose result goes to the LoginController or
 * gives the form back to the user.
 */
#include "pages/login_register/register/register_controller.h"

#include <QEasingCurve>
#include <QScrollBar>
#include <nlohmann/json.hpp>

#include "foundation/manager/user_info_manager.h"
#include "foundation/utils/aes_cipher.h"
#include "foundation/utils/string_util.h"
#include "localization/string_ext.h"
#include "pages/login_register/login_controller.h"
#include "platform/ticker.h"

// The timers and the animation are children of the controller, so Qt deletes them with it.
RegisterController::RegisterController(QObject* parent)
    : ScreenController(parent),
      _captchaTimer(new TickerTimer(this)),
      _scrollTimer(new TickerTimer(this)),
      _scroll(new TickerAnimation(this)) {
    connect(_scroll, &TickerAnimation::valueChanged, this, [this](double t) {
        if (!_scrollBar) return;
        // The ease curve of the form's scroll, from where the bar stood to its end.
        static const QEasingCurve ease = [] {
            QEasingCurve c(QEasingCurve::BezierSpline);
            c.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1, 1));
            return c;
        }();
        // The maximum is read on every step, so the scroll still lands at the end if the form
        // grows on the way. From 40 with a maximum of 140, the eased value 0.5 gives 90.
        _scrollBar->setValue(_scrollFrom + qRound((_scrollBar->maximum() - _scrollFrom) * ease.valueForProgress(t)));
    });
}

RegisterController::~RegisterController() = default;

void RegisterController::setScrollBar(QScrollBar* bar) { _scrollBar = bar; }

void RegisterController::onInit() {
    getCountry();
    getCountryList();
    getCaptcha(false);
}

void RegisterController::onClose() {
    // Set before the timers stop; from here on the callbacks of requests still under way return at
    // their first line.
    _closed = true;
    _captchaTimer->stop();
    _scrollTimer->stop();
    _scroll->stop();
}

LoginController* RegisterController::login() const { return ControllerRegistry::instance().find<LoginController>(); }

void RegisterController::refresh() { update({kRegisterViewPage}); }

void RegisterController::getCountry() {
    QPointer<RegisterController> self(this);
    UserInfoManager::instance().getCurrentCountryInfo([self](const std::optional<CountryInfo>& country) {
        if (!self || self->_closed) return;
        self->_country = country;
        // No refresh is asked for here, as the name travels through countryController. Without a
        // country the text is emptied.
        self->countryController.setText(country ? country->name.value_or(QString()) : QString());
    });
}

void RegisterController::getCountryList() {
    QPointer<RegisterController> self(this);
    UserInfoManager::instance().getCountryList([self](const QList<CountryInfo>& list) {
        if (!self || self->_closed) return;
        self->_countryList = list;
        self->refresh();
    });
}

void RegisterController::getCaptcha(bool animated) {
    // Further calls are dropped while an animated load runs, so repeated presses do not queue up
    // requests.
    if (_captchaLoading) return;
    QPointer<RegisterController> self(this);
    // Fetching replaces the captcha and ends the loading state in one step, for the direct and the
    // delayed path alike. The old captcha stays in place until then.
    auto fetch = [self] {
        UserInfoManager::instance().getCurrentCaptchaInfo([self](const CaptchaInfo& captcha) {
            if (!self || self->_closed) return;
            self->_captcha = captcha;
            self->_captchaLoading = false;
            self->refresh();
        });
    };
    if (!animated) {
        fetch();
        return;
    }
    // The loading state is shown first and the request goes out after the delay, so the glyph
    // turns for at least that long even if the answer is instant.
    _captchaLoading = true;
    refresh();
    _captchaTimer->start(kCaptchaDelayMs, fetch);
}

void RegisterController::showPasswordCheck() {
    // The check also updates the single rules, so the list in the form is right whichever status
    // follows. Here passwordError brings up the rule list rather than an error text.
    const bool allHold = PasswordRules::check(_passwordRules, passwordController.text());
    _errorStatus = allHold ? RegisterErrorStatus::passwordRight : RegisterErrorStatus::passwordError;
    refresh();
}

// A null key leaves the text empty, for errors shown by other means. It does not refresh; that is
// left to the caller.
void RegisterController::setError(RegisterErrorStatus status, const char* key) {
    _errorStatus = status;
    _errorText = key ? StringExt::localString(QString::fromLatin1(key)) : QString();
}

// Handles the press of the register button. The fields are checked from the top of the form down
// and the first failure ends the search, so one error shows at a time. Only when all checks pass
// is the registration sent.
void RegisterController::userSignOut() {
    _errorText.clear();
    _errorStatus = RegisterErrorStatus::normal;
    // A registration is already under way, so a second press must not send another.
    if (_registerStatus == RegisterStatus::wait) return;
    const QString email = emailController.text();
    if (firstNameController.text().trimmed().isEmpty()) {
        setError(RegisterErrorStatus::fristNameError, "PLEASE_ENTER_YOUR_FIRST_NAME");
    } else if (lastNameController.text().trimmed().isEmpty()) {
        setError(RegisterErrorStatus::lastNameError, "PLEASE_ENTER_YOUR_LAST_NAME");
    } else if (email.isEmpty()) {
        setError(RegisterErrorStatus::emailError, "PLEASE_ENTER_YOUR_EMAIL_ADDRESS");
    } else if (!StringUtil::isEmail(email)) {
        setError(RegisterErrorStatus::emailError, "PLEASE_ENTER_THE_CORRECT_EMAIL_ADDRESS");
    } else if (!PasswordRules::check(_passwordRules, passwordController.text())) {
        // No text is needed, because the rule list names the broken rules.
        setError(RegisterErrorStatus::passwordError, nullptr);
    } else if (!_country || _country->code.isEmpty() || _country->code == QStringLiteral("UNKNOWN")) {
        // The form has no error state for the country, so this one goes out as a message of the
        // login page.
        if (LoginController* l = login())
            l->openMessage(StringExt::localString(QStringLiteral("PLEASE_SELECT_A_COUNTRY")), false);
        return;
    } else if (codeController.text().trimmed().isEmpty() || !_captcha) {
        // A captcha that has not arrived counts like an empty code. This check and the one for the
        // country are what let register_ read both optionals without testing them.
        setError(RegisterErrorStatus::catchaError, "ENTER_VERIFICATION_CODE");
    } else if (!_agree) {
        _errorStatus = RegisterErrorStatus::agreenError;
        refresh();
        // The refresh has just made the notice visible at the foot of the form; the delay gives
        // the layout time to grow before the scroll to it begins.
        _scrollTimer->start(kScrollDelayMs, [this] { scrollToEnd(); });
        return;
    } else {
        // The password is sent as the rules judged it, not as typed: "abc 123" goes out as
        // "abc123".
        register_(PasswordRules::judged(passwordController.text()));
        return;
    }
    refresh();
}

void RegisterController::scrollToEnd() {
    if (!_scrollBar) return;
    // The start must be stored before the animation moves, as the valueChanged slot reckons from
    // it.
    _scrollFrom = _scrollBar->value();
    _scroll->setValue(0);
    _scroll->forward(kScrollMs);
}

// Needs _country and _captcha to be set, which userSignOut has checked. The password arrives
// already judged.
void RegisterController::register_(const QString& password) {
    _registerStatus = RegisterStatus::wait;
    refresh();
    nlohmann::ordered_json body;
    body["country"] = _country->code.toStdString();
    body["email"] = emailController.text().toStdString();
    body["firstname"] = firstNameController.text().toStdString();
    body["isSubscribe"] = _subscribe ? "1" : "0";
    body["lastname"] = lastNameController.text().toStdString();
    // Encryption comes first and percent-encoding second; the receiver has to undo them in
    // reverse.
    body["password"] = AesCipher::encodeURIComponent(LoginController::encryptAES(password)).toStdString();
    // The key belongs to the captcha on display and goes along with the code typed for it.
    body["key"] = _captcha->verificationKey.value_or(QString()).toStdString();
    body["verificationCode"] = codeController.text().toStdString();
    QPointer<RegisterController> self(this);
    // The e-mail and password are copied into the callback, so the sign-in form gets what was sent
    // even if the fields are edited meanwhile.
    const QString email = emailController.text();
    UserInfoManager::instance().userRegister(
        body,
        [self, email, password](bool ok, std::optional<QString> message, QString) {
            if (!self || self->_closed) return;
            if (ok) {
                // The sign-in form takes over; this pane leaves the page.
                if (LoginController* l = self->login()) {
                    l->getAccount(email, password);
                    // Changing the page may end this pane, so nothing of self is used after this
                    // call.
                    l->changePage(LoginType::loginsignin);
                    l->openMessage(message.value_or(QString()), true);
                }
                return;
            }
            self->_registerStatus = RegisterStatus::normal;
            // A refused registration gets a new captcha, unless an animated load is already
            // bringing one.
            self->getCaptcha(false);
            self->refresh();
            if (LoginController* l = self->login()) l->openMessage(message.value_or(QString()), false);
        },
        [self](QString, int) {
            if (!self || self->_closed) return;
            // This path only frees the button; captcha and entries stay for another try.
            self->_registerStatus = RegisterStatus::normal;
            self->refresh();
        });
}

// Takes the one country picked in the dropdown; the list itself is not touched.
void RegisterController::changeCountryList(const CountryInfo& country) {
    _country = country;
    countryController.setText(country.name.value_or(QString()));
    refresh();
}

void RegisterController::changeAgreeStatus() {
    _agree = !_agree;
    refresh();
}

void RegisterController::changeSendStatus() {
    _subscribe = !_subscribe;
    refresh();
}

void RegisterController::changePassswordVisible() {
    _passwordHidden = !_passwordHidden;
    refresh();
}

void RegisterController::changeErrorStatus() {
    // The error text may stay behind, since the view shows it only under a status that calls for
    // it.
    _errorStatus = RegisterErrorStatus::normal;
    refresh();
}
