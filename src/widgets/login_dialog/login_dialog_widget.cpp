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
#include "foundation/config/page_routes.h"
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
#include "widgets/modal_route/modal_route.h"
#include "widgets/text_field/line_edit_binding.h"

namespace {

constexpr QRgb kLoginHintColor = 0xFF92979E;
constexpr QRgb kLoginTextColor = 0xFF131A20;
constexpr QRgb kLoginErrorText = 0xFFD52515;
constexpr QRgb kLoginBusyFill = 0xFFBAF6F1;
constexpr int kLoginFieldWidth = 384;
constexpr int kLoginFieldHeight = 42;

QFont loginFont(int px, int weight = 400) {
    QFont f = kLightThemeData().bodyMedium().toFont();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The pill border of the two fields: idle, focused, both red in error.
QString loginFieldStyle(bool error, int rightPadding) {
    const QString idle = error ? QStringLiteral("#D32029") : QStringLiteral("rgba(229,230,235,229)");
    const QString focus = error ? QStringLiteral("#D32029") : QStringLiteral("#1ECAD3");
    return QStringLiteral(
               "QLineEdit{background:white;border:1px solid %1;border-radius:21px;padding:0 %3px 0 20px;"
               "color:#131A20;lineedit-password-character:8226;}"
               "QLineEdit:focus{border-color:%2;}")
        .arg(idle, focus)
        .arg(rightPadding);
}

std::optional<QString> loginPreference(const char* key) {
    return GlobalInstance::instance().textPreference(QString::fromLatin1(key));
}

// The remember row: check glyph, a gap of 3 and the label; a press anywhere flips it.
class LoginRememberButton : public QAbstractButton {
public:
    explicit LoginRememberButton(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setText(StringExt::localString(QStringLiteral("REMEMBER_ME_FOR_30_DAYS")));
        setFont(loginFont(12));
        setFixedHeight(18);
    }
    QSize sizeHint() const override { return {14 + 3 + fontMetrics().horizontalAdvance(text()), 18}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(IconFont::font(14));
        p.setPen(QColor::fromRgba(isChecked() ? 0xFF1ECAD3 : 0xFFE5E6EB));
        p.drawText(QRect(0, 0, 14, height()), Qt::AlignCenter,
                   IconFont::glyph(isChecked() ? IconFont::checkedBox : IconFont::uncheckedBox));
        p.setFont(font());
        p.setPen(ThemeDataExtension::primaryTextColor40());
        p.drawText(QRect(17, 0, width() - 17, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width() - 17));
    }
};

class LoginLinkButton : public QAbstractButton {
public:
    LoginLinkButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(loginFont(12));
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 1, 18}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(kLightThemeData().primaryColor);
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignRight, text());
    }
};

// The sign-in button: primary fill, pale while busy with a turning white ring before the label.
class LoginSignInButton : public QAbstractButton {
public:
    explicit LoginSignInButton(QWidget* parent) : QAbstractButton(parent) {
        setText(StringExt::localString(QStringLiteral("SIGN_IN")));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(loginFont(14));
        setFixedSize(kLoginFieldWidth, 40);
        _spin.setInterval(16);
        QObject::connect(&_spin, &QTimer::timeout, this, [this] {
            _angle = (_angle + 12) % 360;
            update();
        });
    }
    void setBusy(bool busy) {
        if (busy == _busy) return;
        _busy = busy;
        busy ? _spin.start() : _spin.stop();
        update();
    }
    bool busy() const { return _busy; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_busy ? QColor::fromRgba(kLoginBusyFill) : kLightThemeData().primaryColor);
        p.drawRoundedRect(QRectF(rect()), 20, 20);
        const int textW = fontMetrics().horizontalAdvance(text());
        const int ringBox = _busy ? 20 + 5 : 0;
        int x = (width() - textW - ringBox) / 2;
        if (_busy) {
            // A 20 x 20 box with padding 3 and a stroke of 2.
            const QRectF ring(x + 3 + 1, (height() - 20) / 2.0 + 3 + 1, 12, 12);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(ring, -_angle * 16, 270 * 16);
            x += ringBox;
        }
        p.setPen(Qt::white);
        p.drawText(QRect(x, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    bool _busy = false;
    int _angle = 0;
    QTimer _spin;
};

QLabel* loginErrorLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFixedWidth(kLoginFieldWidth);
    l->setFont(loginFont(12));
    l->setWordWrap(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(kLoginErrorText));
    l->setPalette(pal);
    l->setContentsMargins(0, 6, 0, 0);
    l->hide();
    return l;
}

QLineEdit* loginField(const QString& hintKey, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setFixedSize(kLoginFieldWidth, kLoginFieldHeight);
    e->setFont(loginFont(14));
    e->setPlaceholderText(StringExt::localString(hintKey));
    QPalette pal = e->palette();
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(kLoginHintColor));
    pal.setColor(QPalette::Text, QColor::fromRgba(kLoginTextColor));
    e->setPalette(pal);
    e->setFrame(false);
    return e;
}

}  // namespace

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
    QWidget* opener = ModalRoute::mainWindow();
    if (!opener) {
        if (PageNavigator* nav = PageNavigator::current()) opener = nav->view()->window();
    }
    auto* dialog = new LoginDialogWidget(std::move(onSuccess), restorePassword, nullptr, std::move(onClosed));
    ModalRouteOptions options = kitDialogOptions();
    options.barrierDismissible = false;  // only the close glyph and a sign-in close it
    showKitDialog(opener, dialog, options);
    dialog->_passwordEdit->setFocus();
    return dialog;
}

void LoginDialogWidget::buildUi() {
    _box = new QWidget(this);
    _box->setObjectName(QStringLiteral("loginBox"));
    _box->setFixedSize(kBoxWidth, kBoxHeight);
    _box->setAttribute(Qt::WA_StyledBackground);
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
    title->setFont(loginFont(20, 600));
    title->setAlignment(Qt::AlignCenter);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, QColor::fromRgba(kLoginTextColor));
    title->setPalette(tp);
    col->addWidget(title);
    col->addSpacing(30);

    _emailEdit = loginField(QStringLiteral("EMAIL"), _box);
    _emailEdit->setReadOnly(true);
    _emailEdit->setMaxLength(80);
    new LineEditBinding(_emailEdit, &_email);
    col->addWidget(_emailEdit, 0, Qt::AlignHCenter);
    _emailError = loginErrorLabel(_box);
    col->addWidget(_emailError, 0, Qt::AlignHCenter);
    col->addSpacing(28);

    _passwordEdit = loginField(QStringLiteral("PASSWORD"), _box);
    new LineEditBinding(_passwordEdit, &_password, CustomFilteringTextInputFormatter::passwordFormatters());
    _eyeButton = new PlainGlyphButton(IconFont::passwordHidden, 18, ThemeDataExtension::primaryTextColor40(), {},
                                      _passwordEdit);
    _eyeButton->move(kLoginFieldWidth - 20 - 18, (kLoginFieldHeight - 18) / 2);
    col->addWidget(_passwordEdit, 0, Qt::AlignHCenter);
    _passwordError = loginErrorLabel(_box);
    col->addWidget(_passwordError, 0, Qt::AlignHCenter);
    col->addSpacing(28);

    auto* rowBox = new QWidget(_box);
    rowBox->setFixedWidth(kLoginFieldWidth);
    auto* row = new QHBoxLayout(rowBox);
    row->setContentsMargins(0, 0, 0, 0);
    _rememberButton = new LoginRememberButton(rowBox);
    _forgotButton = new LoginLinkButton(StringExt::localString(QStringLiteral("FORGOT_PASSWORD")), rowBox);
    row->addWidget(_rememberButton, 1);
    row->addWidget(_forgotButton);
    col->addWidget(rowBox, 0, Qt::AlignHCenter);
    col->addSpacing(40);

    _signInButton = new LoginSignInButton(_box);
    col->addWidget(_signInButton, 0, Qt::AlignHCenter);
    col->addStretch();

    connect(_closeButton, &QAbstractButton::clicked, this, &LoginDialogWidget::close);
    connect(_eyeButton, &QAbstractButton::clicked, this, [this] {
        _passwordHidden = !_passwordHidden;
        redraw();
    });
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
        auto last = std::make_shared<QString>(c->text());
        connect(c, &TextEditingController::changed, this, [this, c, last] {
            if (c->text() == *last) return;
            *last = c->text();
            if (_errorStatus == LoginErrorStatus::normal && _errorMessage.isEmpty()) return;
            _errorStatus = LoginErrorStatus::normal;
            _errorMessage.clear();
            redraw();
        });
    };
    watch(&_email);
    watch(&_password);
}

void LoginDialogWidget::prefill(bool restorePassword) {
    const std::optional<QString> email = loginPreference("login-email");
    if (!email) return;
    const bool remembered = loginPreference("is-remember") == QStringLiteral("1");
    _email.setText(*email);
    // The remembered password lives only in the secret store.
    if (restorePassword && remembered) {
        const QString stored = UserInfoManager::instance().storedPassword();
        if (!stored.isEmpty()) _password.setText(AesCipher::decryptAES(stored).value_or(QString()));
    }
    _remember = remembered;
}

void LoginDialogWidget::redraw() {
    const bool emailError = _errorStatus == LoginErrorStatus::emailError;
    const bool passwordError = _errorStatus == LoginErrorStatus::passwordError;
    _emailEdit->setStyleSheet(loginFieldStyle(emailError, 20));
    _passwordEdit->setStyleSheet(loginFieldStyle(passwordError, 20 + 18 + 8));
    _emailError->setText(_errorMessage);
    _emailError->setVisible(emailError);
    _passwordError->setText(_errorMessage);
    _passwordError->setVisible(passwordError);
    _passwordEdit->setEchoMode(_passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
    static_cast<PlainGlyphButton*>(_eyeButton)
        ->setGlyph(_passwordHidden ? IconFont::passwordHidden : IconFont::passwordShown,
                   ThemeDataExtension::primaryTextColor40());
    _rememberButton->setChecked(_remember);
    static_cast<LoginSignInButton*>(_signInButton)->setBusy(_status == LoginStatus::wait);
}

void LoginDialogWidget::setError(LoginErrorStatus status, const QString& messageKey) {
    _errorStatus = status;
    _errorMessage = StringExt::localString(messageKey);
    redraw();
}

void LoginDialogWidget::signIn() {
    _errorMessage.clear();
    _errorStatus = LoginErrorStatus::normal;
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

    _status = LoginStatus::wait;
    redraw();
    QPointer<LoginDialogWidget> self(this);
    UserInfoManager::instance().userLogin(
        email, AesCipher::encodeURIComponent(AesCipher::encryptAES(password)),
        _remember ? QStringLiteral("1") : QStringLiteral("0"),
        [self](bool ok, std::optional<QString> message, std::optional<QString>) {
            if (!self) return;
            self->_status = LoginStatus::normal;
            self->redraw();
            if (!ok) {
                EasyLoading::showError(message.value_or(QString()));
                return;
            }
            // Closed before the caller's callback runs.
            auto onSuccess = self->_onSuccess;
            self->_closing = true;
            ModalRoute::popOf(self);
            UserInfoManager::instance().clearCurrentUserInfo();
            if (onSuccess) onSuccess();
        });
}

void LoginDialogWidget::close() {
    if (_closing) return;
    _closing = true;
    auto onClosed = _onClosed;
    ModalRoute::popOf(this);
    if (Application* app = Application::instance()) app->clearDataOnLogout();
    if (PageNavigator* nav = PageNavigator::current()) {
        // The sign-in page is on the stack: back to it; else it replaces every route.
        if (nav->routeNames().contains(PageRoutes::login)) {
            setWindowSize(nav->view()->window());
            nav->untilNamed(PageRoutes::login);
        } else {
            nav->offAllNamed(PageRoutes::login);
        }
    }
    if (onClosed) onClosed();
}

void LoginDialogWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    _box->move((width() - _box->width()) / 2, (height() - _box->height()) / 2);
}
