/*
 * Builds the password update form and keeps it in step with its controller. Input runs one way:
 * the fields, eyes and button call controller methods, which change the state and ask for a
 * refresh. Display runs the other way: refresh() reads the whole state and restyles every changing
 * part. The constructor registers the controller, builds the widgets and only then hooks up
 * refresh(), which uses the widgets without checking them.
 */
#include "pages/login_register/update_password/update_password_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/login_register/password_rules.h"
#include "theme/theme_data.h"
#include "widgets/button/plain_glyph_button.h"
#include "widgets/login_dialog/login_form_parts.h"

UpdatePasswordView::UpdatePasswordView(const QString& email, const QString& password, QWidget* parent)
    : QWidget(parent), _controller(new UpdatePasswordController(email, password, this)) {
    ControllerRegistry::instance().put<UpdatePasswordController>(_controller);
    build();
    _controller->registerRefresh(UpdatePasswordController::kUpdatePasswordView, this, [this] { refresh(); });
    _controller->onInit();
    // build() leaves the field styles, the visibility of the rules and the busy state unset, so
    // this call gives the form its starting look.
    refresh();
}

// The body runs before QWidget deletes the children, so the controller is released while the
// fields still exist.
UpdatePasswordView::~UpdatePasswordView() { release(); }

void UpdatePasswordView::release() {
    // Only this pane's own controller is removed: if another pane has registered one since, it
    // stays. The same test lets the destructor call this again after an explicit release().
    if (_controller && ControllerRegistry::instance().find<UpdatePasswordController>() == _controller)
        ControllerRegistry::instance().remove<UpdatePasswordController>();
}

QAbstractButton* UpdatePasswordView::newPasswordEye() const { return _newEye; }
QAbstractButton* UpdatePasswordView::confirmEye() const { return _confirmEye; }

void UpdatePasswordView::build() {
    UpdatePasswordController* c = _controller;
    setFixedWidth(LoginForm::kFieldWidth);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* title = new QLabel(StringExt::localString(QStringLiteral("pc.password.Updateyourpassword")), this);
    title->setFont(LoginForm::font(20, 700));
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, ThemeDataExtension::primaryTextColor());
    title->setPalette(tp);
    col->addWidget(title);
    col->addSpacing(8);
    auto* hint = new QLabel(StringExt::localString(QStringLiteral("pc.password.Pleasesetanewpassword")), this);
    hint->setFont(LoginForm::font(12));
    hint->setWordWrap(true);
    QPalette hp = hint->palette();
    hp.setColor(QPalette::WindowText, ThemeDataExtension::primaryTextColor40());
    hint->setPalette(hp);
    col->addWidget(hint);
    col->addSpacing(24);

    _newPassword = LoginForm::field(QStringLiteral("pc.password.Pleaseenteryournewpassword"), this);
    col->addWidget(_newPassword);
    _rules = new PasswordRuleList(this);
    col->addWidget(_rules);
    col->addSpacing(24);
    _confirm = LoginForm::field(QStringLiteral("pc.password.Pleaseconfirmyournewpassword"), this);
    col->addWidget(_confirm);
    _confirmError = LoginForm::errorLabel(this);
    col->addWidget(_confirmError);
    col->addSpacing(40);
    _button = new LoginBusyButton(StringExt::localString(QStringLiteral("CONFIRM_ONE")), false, this);
    col->addWidget(_button);
    col->addStretch();

    LoginPane::bindField(_newPassword, &c->newPasswordController, [this] {
        // The controller can be gone before the widgets, and the QPointer is then null; the other
        // callbacks test it for the same reason.
        if (!_controller) return;
        // An emptied field goes back to normal instead of listing every rule as broken: typing "a"
        // runs the check, deleting it clears the mark.
        if (_controller->newPasswordController.text().isEmpty()) _controller->changeErrorStatus();
        else _controller->showPasswordCheck();
    }, true);
    LoginPane::bindField(_confirm, &c->confirmPasswordController, [this] {
        // There is one error status for both fields, so editing the confirmation also hides the
        // rule list until the new password is edited or submitted again.
        if (_controller) _controller->changeErrorStatus();
    }, true);
    _newEye = LoginPane::addEye(_newPassword, [this] {
        if (_controller) _controller->changePassswordVisible();
    });
    _confirmEye = LoginPane::addEye(_confirm, [this] {
        if (_controller) _controller->changeNewPassswordVisible();
    });
    connect(_button, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->submintForm();
    });
}

void UpdatePasswordView::refresh() {
    UpdatePasswordController* c = _controller;
    if (!c) return;
    const ResetErrorStatus s = c->errorStatus();
    const bool rules = s == ResetErrorStatus::passwordError;
    // An empty and a differing confirmation look the same here; only the text from the controller
    // tells them apart.
    const bool confirm = s == ResetErrorStatus::newPasswordError || s == ResetErrorStatus::passwordInconsistent;
    _newPassword->setStyleSheet(LoginForm::fieldStyle(rules, 20 + 18 + 8));
    // The rules are passed on even while hidden, so the list is current when it appears.
    _rules->setRules(c->passwordRules());
    _rules->setVisible(rules);
    _confirm->setStyleSheet(LoginForm::fieldStyle(confirm, 20 + 18 + 8));
    _confirmError->setText(c->errorText());
    _confirmError->setVisible(confirm);
    LoginPane::showHidden(_newPassword, _newEye, c->newPasswordHidden());
    LoginPane::showHidden(_confirm, _confirmEye, c->confirmPasswordHidden());
    // The cast holds because build() always makes _button a LoginBusyButton; a different button
    // type there must change this line too.
    static_cast<LoginBusyButton*>(_button)->setBusy(c->resetStatus() == ResetStatus::wait);
}
