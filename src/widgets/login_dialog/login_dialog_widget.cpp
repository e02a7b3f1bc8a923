/*
 * Asks for a password in a modal box and signs in with it. The state lives in plain members and
 * two text controllers; handlers change that state and then call redraw, which copies it to the
 * widgets. signIn checks the texts, sends one request at a time and, on success, pops the route
 * before telling the caller. close is the other way out and ends the session. Both ways out set
 * _closing before they pop the route.
 */
#include "widgets/login_dialog/login_dialog_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/utils/widget_util.h"
#include "core/application/application.h"
#include "foundation/config/global_instance.h"
#include "foundation/extensions/custom_filtering_text_input_formatter.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/sign_in_dialogs.h"
#include "foundation/utils/aes_cipher.h"
#include "foundation/utils/public_util.h"
#include "foundation/utils/string_util.h"
#include "localization/string_ext.h"
#include "platform/page_navigator.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/plain_glyph_button.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/login_dialog/login_form_parts.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/text_field/line_edit_binding.h"

namespace {

constexpr QRgb kLoginTextColor = 0xFF131A20;
constexpr int kLoginFieldWidth = LoginForm::kFieldWidth;
constexpr int kLoginFieldHeight = LoginForm::kFieldHeight;

std::optional<QString> loginPreference(const char* key) {
    return GlobalInstance::instance().textPreference(QString::fromLatin1(key));
}

}  // namespace

// The order matters: prefill writes through controllers that buildUi has bound to the fields, and
// redraw dereferences the widgets buildUi makes.
LoginDialogWidget::LoginDialogWidget(std::function<void()> onSuccess, bool restorePassword, QWidget* parent,
                                     std::function<void()> onClosed)
    : QWidget(parent), _onSuccess(std::move(onSuccess)), _onClosed(std::move(onClosed)) {
    buildUi();
    prefill(restorePassword);
    redraw();
}

LoginDialogWidget::~LoginDialogWidget() = default;

LoginDialogWidget* LoginDialogWidget::open(bool restorePassword, std::function<void()> onSuccess,
                                           std::function<void()> onClosed) {
    // The main window is preferred; the current navigator's window is the fallback, and the opener
    // stays null when neither exists.
    QWidget* opener = ModalRoute::mainWindow();
    if (!opener) {
        if (PageNavigator* nav = PageNavigator::current()) opener = nav->view()->window();
    }
    auto* dialog = new LoginDialogWidget(std::move(onSuccess), restorePassword, nullptr, std::move(onClosed));
    ModalRouteOptions options = kitDialogOptions();
    options.barrierDismissible = false;  // only the close glyph and a sign-in close it
    showKitDialog(opener, dialog, options);
    // The email field is read-only, so typing starts in the password field.
    dialog->_passwordEdit->setFocus();
    return dialog;
}

void LoginDialogWidget::buildUi() {
    _box = new QWidget(this);
    _box->setObjectName(QStringLiteral("loginBox"));
    _box->setFixedSize(kBoxWidth, kBoxHeight);
    _box->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the white background and the rounding to the box itself, away from its
    // children.
    _box->setStyleSheet(QStringLiteral("#loginBox{background:white;border-radius:8px;}"));
    WidgetUtil::applyCardShadow(_box);

    auto* col = new QVBoxLayout(_box);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(0);

    auto* closeRow = new QHBoxLayout();
    closeRow->addStretch();
    _closeButton = new PlainGlyphButton(IconFont::close, 24, QColor::fromRgba(0xFF5C636A), {}, _box);
    _closeButton->setObjectName(QStringLiteral("loginClose"));
    closeRow->addWidget(_closeButton);
    col->addLayout(closeRow);

    auto* title = new QLabel(StringExt::localString(QStringLiteral("SIGN_IN")), _box);
    title->setFont(LoginForm::font(20, 600));
    title->setAlignment(Qt::AlignCenter);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, QColor::fromRgba(kLoginTextColor));
    title->setPalette(tp);
    col->addWidget(title);
    col->addSpacing(30);

    _emailEdit = LoginForm::field(QStringLiteral("EMAIL"), _box);
    // Read-only blocks typing but not setText, so the address can still be filled in by code.
    _emailEdit->setReadOnly(true);
    _emailEdit->setMaxLength(80);
    new LineEditBinding(_emailEdit, &_email);
    col->addWidget(_emailEdit, 0, Qt::AlignHCenter);
    _emailError = LoginForm::errorLabel(_box);
    col->addWidget(_emailError, 0, Qt::AlignHCenter);
    col->addSpacing(28);

    _passwordEdit = LoginForm::field(QStringLiteral("PASSWORD"), _box);
    new LineEditBinding(_passwordEdit, &_password, CustomFilteringTextInputFormatter::passwordFormatters());
    // The eye is a child of the password field and is placed by hand, 20 px from its right edge.
    // redraw reserves 20 + 18 + 8 = 46 px of padding there, so the text ends 8 px before the
    // glyph. Change these numbers together.
    _eyeButton = new PlainGlyphButton(IconFont::passwordHidden, 18, ThemeDataExtension::primaryTextColor40(), {},
                                      _passwordEdit);
    _eyeButton->move(kLoginFieldWidth - 20 - 18, (kLoginFieldHeight - 18) / 2);
    col->addWidget(_passwordEdit, 0, Qt::AlignHCenter);
    _passwordError = LoginForm::errorLabel(_box);
    col->addWidget(_passwordError, 0, Qt::AlignHCenter);
    col->addSpacing(28);

    auto* rowBox = new QWidget(_box);
    rowBox->setFixedWidth(kLoginFieldWidth);
    auto* row = new QHBoxLayout(rowBox);
    row->setContentsMargins(0, 0, 0, 0);
    _rememberButton = new LoginCheckButton(StringExt::localString(QStringLiteral("REMEMBER_ME_FOR_30_DAYS")), rowBox);
    _forgotButton = new LoginLinkButton(StringExt::localString(QStringLiteral("FORGOT_PASSWORD")), rowBox);
    // The stretch gives the check button the width the link leaves over; its text is elided when
    // that is too little.
    row->addWidget(_rememberButton, 1);
    row->addWidget(_forgotButton);
    col->addWidget(rowBox, 0, Qt::AlignHCenter);
    col->addSpacing(40);

    _signInButton = new LoginBusyButton(StringExt::localString(QStringLiteral("SIGN_IN")), true, _box);
    col->addWidget(_signInButton, 0, Qt::AlignHCenter);
    col->addStretch();

    connect(_closeButton, &QAbstractButton::clicked, this, &LoginDialogWidget::close);
    connect(_eyeButton, &QAbstractButton::clicked, this, [this] {
        _passwordHidden = !_passwordHidden;
        redraw();
    });
    // The button is checkable and flips itself on a click, but _remember is what signIn sends.
    // redraw then sets the button from it, which keeps the two equal.
    connect(_rememberButton, &QAbstractButton::clicked, this, [this] {
        _remember = !_remember;
        redraw();
    });
    connect(_forgotButton, &QAbstractButton::clicked, this,
            [] { PublicUtil::launchURL(HttpApi::resetPassword_address_url()); });
    connect(_signInButton, &QAbstractButton::clicked, this, &LoginDialogWidget::signIn);
    connect(_emailEdit, &QLineEdit::returnPressed, this, &LoginDialogWidget::signIn);
    connect(_passwordEdit, &QLineEdit::returnPressed, this, &LoginDialogWidget::signIn);

    // Any edit of either text clears the error.
    auto watch = [this](TextEditingController* c) {
        // The last text is shared because the lambda's own captures are const, and it must survive
        // from one signal to the next. A signal that leaves the text as it was must not clear the
        // error.
        auto last = std::make_shared<QString>(c->text());
        connect(c, &TextEditingController::changed, this, [this, c, last] {
            if (c->text() == *last) return;
            *last = c->text();
            // With no error showing there is nothing to redraw; the texts set by prefill end here
            // too.
            if (_errorStatus == LoginErrorStatus::normal && _errorMessage.isEmpty()) return;
            _errorStatus = LoginErrorStatus::normal;
            _errorMessage.clear();
            redraw();
        });
    };
    watch(&_email);
    watch(&_password);
}

// Without a stored email nothing is filled in and _remember stays false. The remember choice is
// restored even when restorePassword is false; only the password depends on both.
void LoginDialogWidget::prefill(bool restorePassword) {
    const std::optional<QString> email = loginPreference("login-email");
    if (!email) return;
    const bool remembered = loginPreference("is-remember") == QStringLiteral("1");
    _email.setText(*email);
    // The remembered password lives only in the secret store.
    if (restorePassword && remembered) {
        const QString stored = UserInfoManager::instance().storedPassword();
        // A decryption that yields no value leaves the field empty, and the user types the
        // password.
        if (!stored.isEmpty()) _password.setText(AesCipher::decryptAES(stored).value_or(QString()));
    }
    _remember = remembered;
}

// Derives the look from the members alone, so it can be called after a change of any of them, in
// any order. Both labels get the same message, but only the one under the field in error is
// visible.
void LoginDialogWidget::redraw() {
    const bool emailError = _errorStatus == LoginErrorStatus::emailError;
    const bool passwordError = _errorStatus == LoginErrorStatus::passwordError;
    _emailEdit->setStyleSheet(LoginForm::fieldStyle(emailError, 20));
    _passwordEdit->setStyleSheet(LoginForm::fieldStyle(passwordError, 20 + 18 + 8));
    _emailError->setText(_errorMessage);
    _emailError->setVisible(emailError);
    _passwordError->setText(_errorMessage);
    _passwordError->setVisible(passwordError);
    _passwordEdit->setEchoMode(_passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
    // The members are declared as QAbstractButton, and these casts are unchecked. They hold only
    // while buildUi creates exactly these types.
    static_cast<PlainGlyphButton*>(_eyeButton)
        ->setGlyph(_passwordHidden ? IconFont::passwordHidden : IconFont::passwordShown,
                   ThemeDataExtension::primaryTextColor40());
    _rememberButton->setChecked(_remember);
    static_cast<LoginBusyButton*>(_signInButton)->setBusy(_status == LoginStatus::wait);
}

void LoginDialogWidget::setError(LoginErrorStatus status, const QString& messageKey) {
    _errorStatus = status;
    _errorMessage = StringExt::localString(messageKey);
    redraw();
}

// Runs from the button and from Enter in either field. The old error is dropped first, then the
// checks run in order and stop at the first failure, so at most one field is marked.
void LoginDialogWidget::signIn() {
    _errorMessage.clear();
    _errorStatus = LoginErrorStatus::normal;
    // The busy button still accepts clicks, so this is what stops a second request while one is
    // out.
    if (_status == LoginStatus::wait) {
        redraw();
        return;
    }
    const QString email = _email.text();
    const QString password = _password.text();
    if (email.isEmpty()) return setError(LoginErrorStatus::emailError, QStringLiteral("PLEASE_ENTER_YOUR_EMAIL_ADDRESS"));
    if (!StringUtil::isEmail(email))
        return setError(LoginErrorStatus::emailError, QStringLiteral("PLEASE_ENTER_THE_CORRECT_EMAIL_ADDRESS"));
    if (password.isEmpty()) return setError(LoginErrorStatus::passwordError, QStringLiteral("ENTER_YOUR_PASSWORD"));

    // Set before the request goes out, so a reply that came at once would reset it afterwards and
    // not be overwritten.
    _status = LoginStatus::wait;
    redraw();
    // The reply may come after the dialog has been destroyed; the guarded pointer is then null and
    // the reply is dropped.
    QPointer<LoginDialogWidget> self(this);
    UserInfoManager::instance().userLogin(
        email, AesCipher::encodeURIComponent(AesCipher::encryptAES(password)),
        _remember ? QStringLiteral("1") : QStringLiteral("0"),
        [self](bool ok, std::optional<QString> message, std::optional<QString>) {
            if (!self) return;
            // Reset before the result is looked at, so after a failure the button can be pressed
            // again with the typed password still in place.
            self->_status = LoginStatus::normal;
            self->redraw();
            if (!ok) {
                EasyLoading::showError(message.value_or(QString()));
                return;
            }
            // Closed before the caller's callback runs.
            auto onSuccess = self->_onSuccess;
            // Set before the pop, so a close() that arrives from here on returns at once and does
            // not sign the user out again. The callback was copied out first because the pop may
            // end the dialog's life; its members are not used after it.
            self->_closing = true;
            ModalRoute::popOf(self);
            UserInfoManager::instance().clearCurrentUserInfo();
            if (onSuccess) onSuccess();
        });
}

// Hides QWidget::close, which is not virtual, so a call through a QWidget pointer skips this
// sign-out. _closing is never reset, so the body runs once at most.
void LoginDialogWidget::close() {
    if (_closing) return;
    _closing = true;
    // Copied to a local because the member may be gone after the pop. The caller hears last, after
    // the data is cleared and the sign-in page is requested.
    auto onClosed = _onClosed;
    ModalRoute::popOf(this);
    if (Application* app = Application::instance()) app->clearDataOnLogout();
    backToSignInPage();
    if (onClosed) onClosed();
}

void LoginDialogWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Keeps the box in the middle: at 1280 x 800 it sits at (1280 - 480) / 2 = 400 and (800 - 368)
    // / 2 = 216.
    _box->move((width() - _box->width()) / 2, (height() - _box->height()) / 2);
}
