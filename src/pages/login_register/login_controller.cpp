/*
 * Holds the sign-in page's state and tells the views to re-read it through update() with a view
 * id. userSignIn checks the fields locally, marks the request as waiting and hands the encrypted
 * password to UserInfoManager; the answer comes back through onSignInResult, which opens the
 * forced password update, leaves for the main window or shows a message. Field errors and the
 * banner share _errorStatus, so setting one replaces the other.
 */
#include "pages/login_register/login_controller.h"

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/common/size_unit.h"
#include "foundation/config/global_instance.h"
#include "foundation/config/page_routes.h"
#include "foundation/log/log.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/sign_in_dialogs.h"
#include "foundation/utils/aes_cipher.h"
#include "foundation/utils/language_utils.h"
#include "foundation/utils/public_util.h"
#include "foundation/utils/string_util.h"
#include "localization/locale_manager.h"
#include "localization/string_ext.h"
#include "platform/page_navigator.h"
#include "platform/ticker.h"
#include "platform/window_manager.h"

namespace {
std::optional<QString> pref(const char* key) {
    return GlobalInstance::instance().textPreference(QString::fromLatin1(key));
}
}  // namespace

LoginController::LoginController(QObject* parent) : ScreenController(parent) {}

LoginController::~LoginController() = default;

void LoginController::onReady() {
    setWindowSize();
    setAccount();
}

// A reply can arrive after the page has closed but before the object is deleted. The QPointer in
// userSignIn catches only deletion, so this flag covers the time between.
void LoginController::onClose() { _closed = true; }

QWidget* LoginController::window() const {
    if (_view) return _view->window();
    return WindowManager::instance().window();
}

// The leading :: picks the free function; without it the name would find this member, which takes
// no argument.
void LoginController::setWindowSize() { ::setWindowSize(window()); }

void LoginController::setAccount() {
    const std::optional<QString> email = pref("login-email");
    if (!email) return;
    emailController.setText(*email);
    // A missing preference compares unequal to "1", so it counts as not remembered.
    const bool remembered = pref("is-remember") == QStringLiteral("1");
    // The remembered password lives only in the secret store.
    const QString stored = UserInfoManager::instance().storedPassword();
    if (remembered && !stored.isEmpty()) {
        const std::optional<QString> plain = decryptAES(stored);
        // The address stays filled in, but the password stays empty and _remember keeps its
        // earlier value, because it is set only further down.
        if (!plain) {
            Log::d(QStringLiteral("LoginController"), QStringLiteral("setAccount: the stored password does not decrypt"));
            update({kLoginView});
            return;
        }
        passwordController.setText(*plain);
    }
    _remember = remembered;
    update({kLoginView});
}

// Translates the key right away and stores the text. It does not call update, so the caller has
// to.
void LoginController::setError(LoginErrorStatus status, const char* key) {
    _errorStatus = status;
    _errorText = StringExt::localString(QString::fromLatin1(key));
}

void LoginController::userSignIn() {
    _errorText.clear();
    _errorStatus = LoginErrorStatus::normal;
    // Enter in a field and the button both lead here; this stops a second request while one is
    // under way.
    if (_loginStatus == LoginStatus::wait) return;
    const QString email = emailController.text();
    const QString password = passwordController.text();
    if (email.isEmpty()) {
        setError(LoginErrorStatus::emailError, "PLEASE_ENTER_YOUR_EMAIL_ADDRESS");
    } else if (!StringUtil::isEmail(email)) {
        setError(LoginErrorStatus::emailError, "PLEASE_ENTER_THE_CORRECT_EMAIL_ADDRESS");
    } else if (password.isEmpty()) {
        setError(LoginErrorStatus::passwordError, "ENTER_YOUR_PASSWORD");
    } else {
        // Set before the request goes out, so the button shows busy and the check above holds;
        // onSignInResult sets it back.
        _loginStatus = LoginStatus::wait;
        update({kLoginView});
        QPointer<LoginController> self(this);
        UserInfoManager::instance().userLogin(
            email, AesCipher::encodeURIComponent(encryptAES(password)),
            _remember ? QStringLiteral("1") : QStringLiteral("0"),
            [self](bool ok, std::optional<QString> message, std::optional<QString> code) {
                if (self && !self->_closed) self->onSignInResult(ok, message, code);
            },
            true);
        return;
    }
    update({kLoginView});
}

// A missing code is equal to neither "1" nor "0": on success it goes to the main window, on
// failure it shows the banner. A failure with code "0" shows no banner and only ends the busy
// state.
void LoginController::onSignInResult(bool success, const std::optional<QString>& message,
                                     const std::optional<QString>& code) {
    _loginStatus = LoginStatus::normal;
    if (success && code == QStringLiteral("1")) {
        // The typed address and password stay in the text controllers, from which the page fills
        // the password update pane.
        changePage(LoginType::loginresetpassword);
        return;
    }
    if (success) {
        if (QWidget* w = window()) {
            // Lifts any size limits on the window, so the next page is not held to them;
            // QWIDGETSIZE_MAX is Qt's value for no maximum.
            w->setMinimumSize(0, 0);
            w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            if (w->windowFlags() & Qt::FramelessWindowHint) {
                // Changing the flags hides a window.
                w->setWindowFlag(Qt::FramelessWindowHint, false);
                w->show();
            }
        }
        // The route change removes this controller; nothing of it is touched afterwards.
        if (PageNavigator* nav = PageNavigator::current()) nav->offNamed(PageRoutes::mainWindow);
        UserInfoManager::instance().getUserInfo({}, UserInfoUpadteType::all);
        return;
    }
    if (code != QStringLiteral("0")) openMessage(message.value_or(QString()), false);
    update({kLoginView});
}

void LoginController::changePage(LoginType type) {
    _loginType = type;
    update({kLoginView});
}

void LoginController::changeRemember() {
    _remember = !_remember;
    update({kLoginView});
}

// Ends a field error and also an open banner, since both hang on the same status. _errorText keeps
// its old text, which the page hides by the status.
void LoginController::changeErrorStatus() {
    _errorStatus = LoginErrorStatus::normal;
    update({kLoginView});
}

// Names only the form's id, so the pane and the banner are not refreshed for it.
void LoginController::changePassswordVisible() {
    _passwordHidden = !_passwordHidden;
    update({kLoginViewPage});
}

void LoginController::closeWindows() { WindowManager::instance().close(); }

void LoginController::openMessage(const QString& message, bool success) {
    _errorStatus = LoginErrorStatus::networkError;
    _message = message;
    _messageSuccess = success;
    update({kLoginView});
    // Each call has its own reset, which clears whatever is shown by then.
    auto* reset = new TickerTimer(this);
    // With messages at 0 s and 3 s, the first reset fires at 5 s and takes the second message down
    // after 2 s. It also ends a field error set in the meantime.
    reset->start(kMessageMs, [this, reset] {
        _errorStatus = LoginErrorStatus::normal;
        _message.clear();
        update({kLoginView});
        // Deleted later and not at once, because the timer is still running this callback.
        reset->deleteLater();
    });
}

// Puts an account into the form, despite its name; the two arguments replace whatever was typed.
void LoginController::getAccount(const QString& email, const QString& password) {
    emailController.setText(email);
    passwordController.setText(password);
}

void LoginController::openForgotPassword() { PublicUtil::launchURL(HttpApi::resetPassword_address_url()); }

QString LoginController::encryptAES(const QString& text) { return AesCipher::encryptAES(text); }

std::optional<QString> LoginController::decryptAES(const QString& text) { return AesCipher::decryptAES(text); }

QString LoginController::termsUrl() { return HttpApi::publicSiteAddress() + QStringLiteral("/termsService"); }

QString LoginController::privacyUrl() { return HttpApi::publicSiteAddress() + QStringLiteral("/privacyStatement"); }

// The hooks belong to the UserInfoManager singleton and outlive any sign-in page. The lambdas
// capture nothing and look up what they need when called, so they stay valid after a controller is
// gone.
void LoginController::installAccountHooks() {
    auto& hooks = UserInfoManager::instance().hooks;
    hooks.clearBoardData = [] {
        if (Application* app = Application::instance()) app->clearBoardData();
    };
    hooks.applySizeUnit = [](const QString& unit) {
        EventDispatcher::dispatch(UpdateSizeUnitEvent(SizeUnitExt::fromName(unit)));
    };
    hooks.applyLanguage = [](const QString& code) {
        LocaleManager::instance().updateLocale(LanguageUtils::getLanguage(code));
    };
}
