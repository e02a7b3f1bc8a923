/*
 * Builds the sign-in page and keeps it in step with LoginController. The constructor lays out the
 * parts, connects the buttons to controller calls and registers refreshView and refreshForm under
 * the controller's two view ids; a click changes the controller, whose update then brings the
 * widgets up to date from its getters. refreshView chooses the pane through showPane, sets the
 * tabs and banner and ends with refreshForm. The sign-in form is built once and merely hidden,
 * while the registration and password update views are made anew when their pane opens.
 */
#include "pages/login_register/login_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

#include "localization/string_ext.h"
#include "pages/login_register/password_rules.h"
#include "pages/login_register/register/register_view.h"
#include "pages/login_register/update_password/update_password_view.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/plain_glyph_button.h"
#include "widgets/login_dialog/login_form_parts.h"

namespace {

constexpr int kPictureHeight = LoginWidget::kHeight;
// Must fit the row inside: margins 2 + 2 and tabs 126 + 130 make 260.
constexpr int kTabsWidth = 260;
// The tab row's margins of 4 above and below leave 32, which is the kTabsHeight - 8 each tab takes
// as its height.
constexpr int kTabsHeight = 40;

// Drags the window while pulled (not in full screen).
class DragStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The window system carries out the move once startSystemMove is called, so no mouse move
    // handling is needed. The handle is null until the native window exists; then, as for other
    // buttons and in full screen, the press gets the default handling.
    void mousePressEvent(QMouseEvent* e) override {
        QWindow* handle = window()->windowHandle();
        if (e->button() != Qt::LeftButton || !handle || window()->isFullScreen()) return QWidget::mousePressEvent(e);
        handle->startSystemMove();
    }
};

// A tab of the bar: white with dark bold text when current, else transparent with grey text.
class LoginTab : public QAbstractButton {
public:
    LoginTab(const QString& text, int width, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        // A checkable button flips itself on a click, so clicking the current tab would uncheck
        // it; the refreshView that follows changePage sets both tabs right again.
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(width, kTabsHeight - 8);
    }

protected:
    // QAbstractButton draws nothing by itself, so the tab paints its own shape and text. Half the
    // height as radius gives round ends: 16 for a tab 32 high.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        p.setFont(LoginForm::font(14, isChecked() ? 700 : 400));
        p.setPen(isChecked() ? ThemeDataExtension::primaryTextColor() : ThemeDataExtension::primaryTextColor30());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The bar behind the two tabs.
class TabBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeDataExtension::primaryFillColor20());
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

// Looks the key up once, when the label is made; a later change of language does not alter the
// text.
QLabel* plainText(const QString& key, QWidget* parent) {
    auto* l = new QLabel(StringExt::localString(key), parent);
    l->setFont(LoginForm::font(12));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, ThemeDataExtension::primaryTextColor40());
    l->setPalette(pal);
    return l;
}

}  // namespace

LoginWidget::LoginWidget(LoginController* controller, QWidget* parent) : QWidget(parent), _controller(controller) {
    // A child widget paints its palette's Window colour only with this flag on; without it the
    // white set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _picture = new QLabel(this);
    const QPixmap art(QStringLiteral(":/assets/images/login_register/sign_in.png"));
    // scaledToHeight keeps the proportions, so the picture's width follows from its height and the
    // right side takes the rest of the row. If the image does not load, the label stays empty but
    // keeps its height.
    if (!art.isNull()) _picture->setPixmap(art.scaledToHeight(kPictureHeight, Qt::SmoothTransformation));
    _picture->setFixedHeight(kPictureHeight);
    row->addWidget(_picture, 0, Qt::AlignTop);

    _right = new QWidget(this);
    row->addWidget(_right, 1);
    auto* col = new QVBoxLayout(_right);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(0);

    auto* top = new QHBoxLayout();
    _back = new PlainGlyphButton(IconFont::back, 20, ThemeDataExtension::primaryTextColor(), QSize(24, 24), _right);
    _back->setCursor(Qt::PointingHandCursor);
    _close = new PlainGlyphButton(IconFont::close, 20, ThemeDataExtension::primaryTextColor40(), QSize(24, 24), _right);
    _close->setCursor(Qt::PointingHandCursor);
    top->addWidget(_back);
    top->addStretch();
    top->addWidget(_close);
    col->addLayout(top);
    col->addSpacing(20);

    _tabs = new TabBar(_right);
    _tabs->setFixedSize(kTabsWidth, kTabsHeight);
    auto* tabRow = new QHBoxLayout(_tabs);
    tabRow->setContentsMargins(2, 4, 2, 4);
    tabRow->setSpacing(0);
    _signInTab = new LoginTab(StringExt::localString(QStringLiteral("SIGN_IN")), 126, _tabs);
    _registerTab = new LoginTab(StringExt::localString(QStringLiteral("REGISTER")), 130, _tabs);
    tabRow->addWidget(_signInTab);
    tabRow->addWidget(_registerTab);
    col->addWidget(_tabs, 0, Qt::AlignHCenter);
    col->addSpacing(28);

    _paneHost = new QWidget(_right);
    auto* paneCol = new QVBoxLayout(_paneHost);
    paneCol->setContentsMargins(0, 0, 0, 0);
    col->addWidget(_paneHost, 0, Qt::AlignHCenter);
    col->addStretch();
    // Needs _paneHost as the form's parent, so it runs after the host is made.
    buildSignInForm();
    paneCol->addWidget(_form);

    // Left out of the column's layout on purpose: refreshView places it by hand over the top, so
    // showing it does not push the tabs and the form down.
    _banner = new QLabel(_right);
    _banner->setAlignment(Qt::AlignCenter);
    _banner->setTextFormat(Qt::PlainText);  // the service's text, never markup
    _banner->setWordWrap(true);
    _banner->setFont(LoginForm::font(12));
    _banner->setMinimumHeight(24);
    _banner->hide();

    _dragStrip = new DragStrip(this);
    // The strip is in no layout either, so its place and size are given here in fixed numbers: 900
    // wide and 24 high.
    _dragStrip->setGeometry(0, 0, kWidth, kDragStripHeight);
    _dragStrip->raise();
    _back->raise();
    _close->raise();

    connect(_back, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->changePage(LoginType::loginsignin);
    });
    connect(_close, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->closeWindows();
    });
    connect(_signInTab, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->changePage(LoginType::loginsignin);
    });
    connect(_registerTab, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->changePage(LoginType::loginsignout);
    });

    if (_controller) {
        // Lets the controller work on the window this page sits in and not fall back to the
        // application's.
        _controller->setView(this);
        // Published by type so that other code can find the controller through the registry; the
        // destructor takes the entry out again.
        ControllerRegistry::instance().put<LoginController>(_controller);
        _controller->registerRefresh(LoginController::kLoginView, this, [this] { refreshView(); });
        _controller->registerRefresh(LoginController::kLoginViewPage, this, [this] { refreshForm(); });
    }
    // Fills the page for the first time, since the registered callbacks run only on a later
    // update. Without a controller it returns at once.
    refreshView();
}

LoginWidget::~LoginWidget() {
    // Compared first because another page may have registered its own controller by now; removing
    // by type alone would take that one out.
    if (_controller && ControllerRegistry::instance().find<LoginController>() == _controller)
        ControllerRegistry::instance().remove<LoginController>();
}

QAbstractButton* LoginWidget::backButton() const { return _back; }
QAbstractButton* LoginWidget::closeButton() const { return _close; }
QAbstractButton* LoginWidget::eyeButton() const { return _eye; }
RegisterView* LoginWidget::registerView() const { return _registerView; }
UpdatePasswordView* LoginWidget::updatePasswordView() const { return _updateView; }

void LoginWidget::buildSignInForm() {
    _form = new QWidget(_paneHost);
    _form->setFixedWidth(LoginForm::kFieldWidth);
    auto* col = new QVBoxLayout(_form);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    _email = LoginForm::field(QStringLiteral("EMAIL"), _form);
    _email->setMaxLength(80);
    _emailError = LoginForm::errorLabel(_form);
    col->addWidget(_email);
    col->addWidget(_emailError);
    col->addSpacing(24);

    _password = LoginForm::field(QStringLiteral("PASSWORD"), _form);
    _passwordError = LoginForm::errorLabel(_form);
    col->addWidget(_password);
    col->addWidget(_passwordError);
    col->addSpacing(20);

    auto* rememberRow = new QHBoxLayout();
    _remember = new LoginCheckButton(StringExt::localString(QStringLiteral("REMEMBER_ME_FOR_30_DAYS")), _form);
    _forgot = new LoginLinkButton(StringExt::localString(QStringLiteral("FORGOT_PASSWORD")), _form);
    rememberRow->addWidget(_remember, 1);
    rememberRow->addWidget(_forgot);
    col->addLayout(rememberRow);
    col->addSpacing(40);

    _signIn = new LoginBusyButton(StringExt::localString(QStringLiteral("SIGN_IN")), true, _form);
    col->addWidget(_signIn);
    col->addSpacing(20);

    auto* registerRow = new QHBoxLayout();
    registerRow->setSpacing(4);
    registerRow->addStretch();
    registerRow->addWidget(plainText(QStringLiteral("HAVE_NO_NORVEL_ACCOUNT"), _form));
    _registerLink = new LoginLinkButton(StringExt::localString(QStringLiteral("CLICK_TO_REGISTER")), _form);
    registerRow->addWidget(_registerLink);
    registerRow->addStretch();
    col->addLayout(registerRow);

    LoginController* c = _controller;
    // Without a controller the form is laid out but not connected, and _eye stays null;
    // refreshForm returns before it would use it.
    if (!c) return;
    auto typed = [this] {
        if (_controller) _controller->changeErrorStatus();
    };
    LoginPane::bindField(_email, &c->emailController, typed);
    LoginPane::bindField(_password, &c->passwordController, typed, true);
    // The eye does not touch the field itself: the controller flips its flag, and refreshForm
    // applies it to the field and the eye together.
    _eye = LoginPane::addEye(_password, [this] {
        if (_controller) _controller->changePassswordVisible();
    });
    // One path for Enter in either field and for the button; userSignIn drops repeats while a
    // request is waiting.
    auto signIn = [this] {
        if (_controller) _controller->userSignIn();
    };
    connect(_email, &QLineEdit::returnPressed, this, signIn);
    connect(_password, &QLineEdit::returnPressed, this, signIn);
    connect(_signIn, &QAbstractButton::clicked, this, signIn);
    connect(_remember, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->changeRemember();
    });
    connect(_forgot, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->openForgotPassword();
    });
    connect(_registerLink, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->changePage(LoginType::loginsignout);
    });
}

void LoginWidget::showPane(LoginType type) {
    // refreshView comes here on each update, also for a mere error or banner, and rebuilding the
    // pane then would lose what was typed in it. The sign-in form always exists; for the other
    // panes one of the views must still be alive, otherwise the pane is built again.
    if (type == _shown && (type == LoginType::loginsignin || _registerView || _updateView)) return;
    // The pane that leaves releases its controller now; the widgets go once the caller has returned.
    for (QWidget* old : {static_cast<QWidget*>(_registerView.data()), static_cast<QWidget*>(_updateView.data())}) {
        if (!old) continue;
        old->hide();
        old->deleteLater();
    }
    // Done before the new view is made below, so the old view has let go of its controller by
    // then.
    if (_registerView) _registerView->release();
    if (_updateView) _updateView->release();
    // The QPointers would turn null only when the delayed deletion happens. Until then the old
    // view would still count as present, so they are cleared by hand.
    _registerView = nullptr;
    _updateView = nullptr;
    _shown = type;
    _form->setVisible(type == LoginType::loginsignin);
    auto* col = static_cast<QVBoxLayout*>(_paneHost->layout());
    if (type == LoginType::loginsignout) {
        _registerView = new RegisterView(_paneHost);
        col->addWidget(_registerView);
    } else if (type == LoginType::loginresetpassword) {
        // Takes over the address and password that the sign-in form left in the controller.
        // refreshView has already checked that _controller is not null.
        _updateView = new UpdatePasswordView(_controller->emailController.text(), _controller->passwordController.text(),
                                             _paneHost);
        col->addWidget(_updateView);
    }
}

void LoginWidget::refreshView() {
    if (!_controller) return;
    const LoginType type = _controller->loginType();
    showPane(type);
    // In the forced password update the tabs are hidden, so the arrow is there to lead back to
    // sign-in.
    _back->setVisible(type == LoginType::loginresetpassword);
    _tabs->setVisible(type != LoginType::loginresetpassword);
    _signInTab->setChecked(type == LoginType::loginsignin);
    _registerTab->setChecked(type == LoginType::loginsignout);
    _signInTab->update();
    _registerTab->update();

    // Success messages use the networkError status too: the status only says that a banner is up,
    // and messageSuccess decides between green and red.
    const bool bannerShown = _controller->errorStatus() == LoginErrorStatus::networkError;
    if (bannerShown) {
        const bool ok = _controller->messageSuccess();
        _banner->setText(_controller->message());
        _banner->setStyleSheet(ok ? QStringLiteral("QLabel{color:#00B42A;background:#E8FFEA;padding:4px 12px;}")
                                  : QStringLiteral("QLabel{color:#F53F3F;background:#FFECE8;padding:4px 12px;}"));
        // While the right side has no width, the page width less the picture's is used: a picture
        // 400 wide would give 900 - 400 = 500.
        _banner->setFixedWidth(_right->width() > 0 ? _right->width() : kWidth - _picture->sizeHint().width());
        // The width has to be fixed before this, as the height of the wrapped text depends on it.
        _banner->adjustSize();
        _banner->move(0, 0);
        // The banner covers the top row, so the two buttons are raised again after it; otherwise
        // it would hide them and take their clicks.
        _banner->raise();
        _back->raise();
        _close->raise();
    }
    _banner->setVisible(bannerShown);
    refreshForm();
}

void LoginWidget::refreshForm() {
    if (!_controller) return;
    // One status holds one error, so at most one of the two flags is true. Both labels get the
    // same text and only the matching one is shown.
    const LoginErrorStatus status = _controller->errorStatus();
    const bool emailError = status == LoginErrorStatus::emailError;
    const bool passwordError = status == LoginErrorStatus::passwordError;
    _email->setStyleSheet(LoginForm::fieldStyle(emailError));
    _password->setStyleSheet(LoginForm::fieldStyle(passwordError, 20 + 18 + 8));
    _emailError->setText(_controller->errorText());
    _emailError->setVisible(emailError);
    _passwordError->setText(_controller->errorText());
    _passwordError->setVisible(passwordError);
    LoginPane::showHidden(_password, _eye, _controller->passwordHidden());
    // setChecked does not emit clicked, the signal that leads to changeRemember, so copying the
    // state here cannot flip it back.
    _remember->setChecked(_controller->remember());
    // The member is declared as QAbstractButton; the cast holds because buildSignInForm puts a
    // LoginBusyButton there.
    static_cast<LoginBusyButton*>(_signIn)->setBusy(_controller->loginStatus() == LoginStatus::wait);
}
