/*
 * Builds the registration form and keeps it in step with its RegisterController. The widgets are
 * made once in build, where their signals are tied to controller methods. Those methods change the
 * state and ask for a refresh, and refresh then writes the whole state into the widgets without
 * deciding anything itself. The fields sit in a scroll area of fixed height with the register
 * button below it, and two small buttons of this page draw the turning captcha glyph and the
 * agreement row.
 */
#include "pages/login_register/register/register_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/login_register/login_controller.h"
#include "pages/login_register/password_rules.h"
#include "foundation/utils/public_util.h"
#include "platform/ticker.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/plain_glyph_button.h"
#include "widgets/dropdown/countries_field.h"
#include "widgets/login_dialog/login_form_parts.h"

namespace {

constexpr int kTurnMs = 800;
// What two half-width fields leave of a full one, so the paired rows end flush with the fields
// above and below.
constexpr int kGap = LoginForm::kFieldWidth - 2 * RegisterView::kHalfWidth;

// The captcha's refresh glyph; while turning it goes round once per 800 ms on the frame clock.
class CaptchaRefreshButton : public QAbstractButton {
public:
    explicit CaptchaRefreshButton(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(28, 28);
    }
    // Stopping here gives the ticker back if the button is deleted while it still turns.
    ~CaptchaRefreshButton() override { setTurning(false); }
    void setTurning(bool on) {
        // The view calls this on every refresh, so a repeated state must do nothing; otherwise
        // retain and release would no longer pair up and the turn would start over.
        if (on == _turning) return;
        _turning = on;
        if (on) {
            _ticker = &Ticker::instance();
            _start = _ticker->nowMs();
            _frames = connect(_ticker, &Ticker::frame, this, [this] {
                // The angle comes from the time passed, not from a count of frames, so dropped
                // frames do not slow the turn. After 200 ms it is 90 degrees, and after 1000 ms
                // the remainder is 200 and it is 90 again.
                if (_ticker) _angle = double((_ticker->nowMs() - _start) % kTurnMs) * 360.0 / kTurnMs;
                update();
            });
            _ticker->retain();
        } else {
            disconnect(_frames);
            // The pointer is weak, so a ticker that is already gone is not released.
            if (_ticker) _ticker->release();
            _ticker = nullptr;
            // The glyph goes back upright instead of halting at a slant.
            _angle = 0;
            update();
        }
    }
    double angle() const { return _angle; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With the origin moved to the middle the glyph turns about its own centre; the text
        // rectangle therefore runs from -14 to 14 both ways.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(_angle);
        p.setFont(IconFont::font(18));
        p.setPen(ThemeDataExtension::primaryTextColor40());
        p.drawText(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), Qt::AlignCenter,
                   IconFont::glyph(IconFont::refresh));
    }

private:
    bool _turning = false;
    QPointer<Ticker> _ticker;
    qint64 _start = 0;
    double _angle = 0;
    QMetaObject::Connection _frames;
};

// The agreement row: its box and texts toggle it; the two links open their pages.
class AgreeRow : public QAbstractButton {
public:
    explicit AgreeRow(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(18);
        auto* row = new QHBoxLayout(this);
        // The left margin keeps the texts clear of the box, which paintEvent draws in the first 14
        // pixels.
        row->setContentsMargins(17, 0, 0, 0);
        row->setSpacing(0);
        auto text = [this](const QString& t) {
            auto* l = new QLabel(t, this);
            l->setFont(LoginForm::font(12));
            // The labels let the mouse through, so a press on the text reaches the row and toggles
            // it. The two links are buttons of their own and take their presses themselves.
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, ThemeDataExtension::primaryTextColor40());
            l->setPalette(pal);
            return l;
        };
        // The layout has no spacing, so the gaps around the links are blanks within the labels.
        const QString blank = QStringLiteral(" ");
        row->addWidget(text(StringExt::localString(QStringLiteral("I_AGREE_WITH_N_ORVEL")) + blank));
        terms = new LoginLinkButton(StringExt::localString(QStringLiteral("TERMS")), this);
        row->addWidget(terms);
        row->addWidget(text(blank + StringExt::localString(QStringLiteral("AND")) + blank));
        privacy = new LoginLinkButton(StringExt::localString(QStringLiteral("PRIVACY_POLICY")), this);
        row->addWidget(privacy);
        row->addStretch();
    }
    QAbstractButton* terms = nullptr;
    QAbstractButton* privacy = nullptr;

protected:
    // Draws only the box; the labels and links are child widgets and paint themselves.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(IconFont::font(14));
        p.setPen(QColor::fromRgba(isChecked() ? 0xFF1ECAD3 : 0xFFE5E6EB));
        p.drawText(QRect(0, 0, 14, height()), Qt::AlignCenter,
                   IconFont::glyph(isChecked() ? IconFont::checkedBox : IconFont::uncheckedBox));
    }
};

QPixmap captchaPixmap(const QString& base64) {
    // Decoding stops at the first wrong character, so a damaged text yields no picture. Empty text
    // and data that is no image also give a null pixmap, which clears the label.
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QPixmap pm;
    if (!base64.isEmpty() && decoded && pm.loadFromData(*decoded)) return pm;
    return {};
}

}  // namespace

// The order matters: build creates the scroll area whose bar is handed over next, and the refresh
// is registered before onInit so that no answer finds the view unregistered. The last refresh
// shows the starting state without waiting for an answer.
RegisterView::RegisterView(QWidget* parent) : QWidget(parent), _controller(new RegisterController(this)) {
    ControllerRegistry::instance().put<RegisterController>(_controller);
    build();
    _controller->setScrollBar(_scroll->verticalScrollBar());
    _controller->registerRefresh(RegisterController::kRegisterViewPage, this, [this] { refresh(); });
    _controller->onInit();
    refresh();
}

RegisterView::~RegisterView() { release(); }

void RegisterView::release() {
    // Removes the entry only if it is still this view's controller, so a newer view that has put
    // its own one there keeps it. Calling this again does no harm for the same reason.
    if (_controller && ControllerRegistry::instance().find<RegisterController>() == _controller)
        ControllerRegistry::instance().remove<RegisterController>();
}

QAbstractButton* RegisterView::eyeButton() const { return _eye; }

// The cast holds because build makes _refresh a CaptchaRefreshButton; the same goes for the casts
// in refresh.
double RegisterView::refreshAngle() const { return static_cast<CaptchaRefreshButton*>(_refresh)->angle(); }

void RegisterView::build() {
    RegisterController* c = _controller;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setFixedHeight(kScrollHeight);
    // The bar is always there, so the width left for the fields does not jump when an error label
    // makes the form taller.
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{background:#F1F5F6;width:6px;border-radius:3px;margin:0;}"
        "QScrollBar::handle:vertical{background:#C9CDD4;border-radius:3px;min-height:24px;}"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}"));
    auto* form = new QWidget(_scroll);
    form->setAutoFillBackground(true);
    QPalette pal = form->palette();
    pal.setColor(QPalette::Window, Qt::white);
    form->setPalette(pal);
    auto* col = new QVBoxLayout(form);
    col->setContentsMargins(0, 1, 8, 8);
    col->setSpacing(0);
    // One field, the form's right margin of 8 and the bar side by side. The bar's style is set
    // above, before its size is asked for here, since the style fixes its width.
    _scroll->setFixedWidth(LoginForm::kFieldWidth + 8 + _scroll->verticalScrollBar()->sizeHint().width());

    auto* names = new QHBoxLayout();
    names->setSpacing(kGap);
    _firstName = LoginForm::field(QStringLiteral("FIRST_NAME"), form, kHalfWidth);
    _firstName->setMaxLength(50);
    _lastName = LoginForm::field(QStringLiteral("LAST_NAME"), form, kHalfWidth);
    _lastName->setMaxLength(30);
    names->addWidget(_firstName);
    names->addWidget(_lastName);
    names->addStretch();
    col->addLayout(names);
    _nameError = LoginForm::errorLabel(form);
    col->addWidget(_nameError);
    col->addSpacing(16);

    _email = LoginForm::field(QStringLiteral("EMAIL"), form);
    _email->setMaxLength(80);
    col->addWidget(_email);
    _emailError = LoginForm::errorLabel(form);
    col->addWidget(_emailError);
    col->addSpacing(16);

    // This field gets no maximum length here; the rule list below it judges the length instead.
    _password = LoginForm::field(QStringLiteral("PASSWORD"), form);
    col->addWidget(_password);
    _rules = new PasswordRuleList(form);
    col->addWidget(_rules);
    col->addSpacing(16);

    // The field works on the controller's own text, so a name set by the country lookup and one
    // picked here share the same place.
    _country = new CountriesField(&c->countryController, {}, [this](const CountryInfo& country) {
        if (_controller) _controller->changeCountryList(country);
    }, LoginForm::kFieldWidth, form);
    _country->setPlaceholderText(StringExt::localString(QStringLiteral("COUNTRY")));
    col->addWidget(_country);
    col->addSpacing(16);

    auto* codeRow = new QHBoxLayout();
    codeRow->setSpacing(kGap);
    _code = LoginForm::field(QStringLiteral("VERIFICATION_CODE"), form, kHalfWidth);
    _code->setMaxLength(5);
    codeRow->addWidget(_code);
    auto* box = new QWidget(form);
    box->setObjectName(QStringLiteral("captchaBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box, so the style does not spread to the picture and button inside
    // it.
    box->setStyleSheet(QStringLiteral("#captchaBox{background:#F7F8FA;border-radius:8px;}"));
    box->setFixedSize(kHalfWidth, LoginForm::kFieldHeight);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(4, 1, 8, 1);
    _captchaPicture = new QLabel(box);
    _captchaPicture->setFixedSize(135, 40);
    // The picture is stretched to the label's 135 by 40 whatever size it arrives in.
    _captchaPicture->setScaledContents(true);
    _refresh = new CaptchaRefreshButton(box);
    boxRow->addWidget(_captchaPicture);
    boxRow->addStretch();
    boxRow->addWidget(_refresh);
    codeRow->addWidget(box);
    codeRow->addStretch();
    col->addLayout(codeRow);
    _codeError = LoginForm::errorLabel(form);
    col->addWidget(_codeError);
    col->addSpacing(16);

    auto* agree = new AgreeRow(form);
    // The row is kept as a plain button; its two links are taken out here because they are wired
    // separately below.
    _agree = agree;
    _terms = agree->terms;
    _privacy = agree->privacy;
    col->addWidget(_agree);
    col->addSpacing(10);
    _subscribe = new LoginCheckButton(StringExt::localString(QStringLiteral("SUBSCRIPTION_PUSH")), form);
    col->addWidget(_subscribe);

    _notice = new QWidget(form);
    auto* noticeRow = new QHBoxLayout(_notice);
    noticeRow->setContentsMargins(0, 10, 0, 0);
    noticeRow->setSpacing(4);
    auto* warning = new PlainGlyphButton(IconFont::warning, 14, QColor::fromRgba(LoginForm::kErrorText), {}, _notice);
    // The warning sign is a button class used as a mere picture, so it must not take the mouse.
    warning->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The sign takes 14 and the spacing 4, so a text narrower by 20 fits beside it within the
    // field width.
    auto* noticeText = LoginForm::errorLabel(_notice, LoginForm::kFieldWidth - 20);
    noticeText->setContentsMargins(0, 0, 0, 0);
    noticeText->setText(StringExt::localString(QStringLiteral("PLEASE_AGREE_WITH_THE_NORVEL_PRIVACY_POLICY_AND_TERMS")));
    // The text is shown once for good inside its row; from here on only _notice is switched.
    noticeText->show();
    noticeRow->addWidget(warning, 0, Qt::AlignTop);
    noticeRow->addWidget(noticeText, 1);
    _notice->hide();
    // The notice is the last row of the form, which is why the controller scrolls to the end to
    // reveal it.
    col->addWidget(_notice);
    col->addStretch();
    _scroll->setWidget(form);
    _scroll->setWidgetResizable(true);
    outer->addWidget(_scroll);
    outer->addSpacing(20);

    _register = new LoginBusyButton(StringExt::localString(QStringLiteral("REGISTER")), false, this);
    // The button is added to the outer layout, so it stays in view while the fields scroll.
    outer->addWidget(_register, 0, Qt::AlignLeft);

    // An edit in one of these fields clears the current error, even one that belongs to another
    // field.
    auto typed = [this] {
        if (_controller) _controller->changeErrorStatus();
    };
    LoginPane::bindField(_firstName, &c->firstNameController, typed);
    LoginPane::bindField(_lastName, &c->lastNameController, typed);
    LoginPane::bindField(_email, &c->emailController, typed);
    LoginPane::bindField(_code, &c->codeController, typed);
    // The rules are checked anew on each edit, so the list follows the typing. An emptied field
    // goes back to the normal status rather than showing three broken rules. The last argument
    // turns on the password filters.
    LoginPane::bindField(_password, &c->passwordController, [this] {
        if (!_controller) return;
        if (_controller->passwordController.text().isEmpty()) _controller->changeErrorStatus();
        else _controller->showPasswordCheck();
    }, true);
    _eye = LoginPane::addEye(_password, [this] {
        if (_controller) _controller->changePassswordVisible();
    });
    // A press asks for the animated load, while the loads the controller starts itself are not
    // animated.
    connect(_refresh, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->getCaptcha(true);
    });
    connect(_agree, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->changeAgreeStatus();
    });
    connect(_subscribe, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->changeSendStatus();
    });
    connect(_terms, &QAbstractButton::clicked, this, [] { PublicUtil::launchURL(LoginController::termsUrl()); });
    connect(_privacy, &QAbstractButton::clicked, this, [] { PublicUtil::launchURL(LoginController::privacyUrl()); });
    connect(_register, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->userSignOut();
    });
}

// Puts the controller's whole state into the widgets. It may run at any time and any number of
// times, since the steps set values and do not toggle.
void RegisterView::refresh() {
    RegisterController* c = _controller;
    if (!c) return;
    const RegisterErrorStatus s = c->errorStatus();
    const bool first = s == RegisterErrorStatus::fristNameError, last = s == RegisterErrorStatus::lastNameError;
    _firstName->setStyleSheet(LoginForm::fieldStyle(first));
    _lastName->setStyleSheet(LoginForm::fieldStyle(last));
    // First and last name share one label under their row; the red style tells which of them is
    // meant.
    _nameError->setText(c->errorText());
    _nameError->setVisible(first || last);
    const bool email = s == RegisterErrorStatus::emailError;
    _email->setStyleSheet(LoginForm::fieldStyle(email));
    _emailError->setText(c->errorText());
    _emailError->setVisible(email);
    const bool password = s == RegisterErrorStatus::passwordError;
    // The 20 and 18 are the right inset and size of the eye in addEye, and 8 is added to them, 46
    // in all.
    _password->setStyleSheet(LoginForm::fieldStyle(password, 20 + 18 + 8));
    _rules->setRules(c->passwordRules());
    // The list shows only while a rule is broken; once all three hold the status is passwordRight
    // and it disappears.
    _rules->setVisible(password);
    LoginPane::showHidden(_password, _eye, c->passwordHidden());
    _country->setCountries(c->countryList());
    const bool code = s == RegisterErrorStatus::catchaError;
    _code->setStyleSheet(LoginForm::fieldStyle(code));
    _codeError->setText(c->errorText());
    _codeError->setVisible(code);
    const QString image = c->captcha() ? c->captcha()->verificationImg.value_or(QString()) : QString();
    // The picture is decoded only when its text has changed, as a refresh comes with each edit.
    // Without a captcha the label is cleared.
    if (image != _shownCaptcha || !c->captcha()) {
        _shownCaptcha = image;
        _captchaPicture->setPixmap(captchaPixmap(image));
    }
    static_cast<CaptchaRefreshButton*>(_refresh)->setTurning(c->captchaLoading());
    // The click has already toggled the button and the controller its own flag; setting it here
    // keeps the two equal. It emits no clicked signal, so it cannot loop back into the controller.
    _agree->setChecked(c->agree());
    _subscribe->setChecked(c->subscribe());
    _notice->setVisible(s == RegisterErrorStatus::agreenError);
    // The button stays busy from the sending until a failed answer; after a success the pane gives
    // way to the sign-in form.
    static_cast<LoginBusyButton*>(_register)->setBusy(c->registerStatus() == RegisterStatus::wait);
}
