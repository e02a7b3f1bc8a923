/*
 * Checks a new password against the rules and its confirmation, sends it with the old credentials,
 * and passes the outcome to LoginController. State reaches the view through refresh(), after which
 * the view reads the getters again. A submit goes from validation to the wait state and then to
 * the request's callback, which either moves on to the sign-in page or makes the form usable
 * again.
 */
#include "pages/login_register/update_password/update_password_controller.h"

#include <QPointer>
#include <nlohmann/json.hpp>

#include "foundation/manager/user_info_manager.h"
#include "foundation/utils/aes_cipher.h"
#include "localization/string_ext.h"
#include "pages/login_register/login_controller.h"

UpdatePasswordController::UpdatePasswordController(const QString& oldEmail, const QString& oldPassword, QObject* parent)
    : ScreenController(parent), _oldEmail(oldEmail), _oldPassword(oldPassword) {}

UpdatePasswordController::~UpdatePasswordController() = default;

void UpdatePasswordController::onClose() { _closed = true; }

LoginController* UpdatePasswordController::login() const {
    // Looked up at every call instead of kept, so a caller must handle null when no such
    // controller is registered.
    return ControllerRegistry::instance().find<LoginController>();
}

void UpdatePasswordController::refresh() { update({kUpdatePasswordView}); }

void UpdatePasswordController::showPasswordCheck() {
    const bool allHold = PasswordRules::check(_passwordRules, newPasswordController.text());
    // The view shows the rule list only under passwordError, so passwordRight hides it once every
    // rule holds.
    _errorStatus = allHold ? ResetErrorStatus::passwordRight : ResetErrorStatus::passwordError;
    refresh();
}

void UpdatePasswordController::submintForm() {
    _errorText.clear();
    _errorStatus = ResetErrorStatus::normal;
    if (_resetStatus == ResetStatus::wait) return;
    // Both sides are compared trimmed: "Abc123 " matches "Abc123", and a confirmation of spaces
    // alone counts as empty.
    const QString confirm = confirmPasswordController.text().trimmed();
    // The first failing check decides the one status shown, so a password that breaks a rule hides
    // an empty confirmation until it is corrected.
    if (!PasswordRules::check(_passwordRules, newPasswordController.text())) {
        _errorStatus = ResetErrorStatus::passwordError;
    } else if (confirm.isEmpty()) {
        _errorStatus = ResetErrorStatus::newPasswordError;
        _errorText = StringExt::localString(QStringLiteral("pc.password.Pleaseconfirmyournewpassword"));
    } else if (confirm != newPasswordController.text().trimmed()) {
        _errorStatus = ResetErrorStatus::passwordInconsistent;
        _errorText = StringExt::localString(QStringLiteral("PLEASE_ENTER_THE_SAME_PASSWORD"));
    } else {
        // Set before the request goes out: the refresh shows the button busy, and another submit
        // returns early while the status is wait.
        _resetStatus = ResetStatus::wait;
        refresh();
        const QString password = PasswordRules::judged(newPasswordController.text());
        nlohmann::ordered_json body;
        body["email"] = _oldEmail.toStdString();
        body["oldPassword"] = _oldPassword.toStdString();
        body["password"] = AesCipher::encodeURIComponent(LoginController::encryptAES(password)).toStdString();
        QPointer<UpdatePasswordController> self(this);
        UserInfoManager::instance().userResetPassword(body, [self, password](bool ok, std::optional<QString> message) {
            // The answer can come after the pane has closed or the controller is gone; both cases
            // drop it.
            if (!self || self->_closed) return;
            LoginController* l = self->login();
            if (ok) {
                // The sign-in form takes over; this pane leaves the page.
                if (l) {
                    l->getAccount(self->_oldEmail, password);
                    l->changePage(LoginType::loginsignin);
                    l->openMessage(message.value_or(QString()), true);
                }
                // The status stays at wait, so this form accepts no second submit after a success.
                return;
            }
            self->_resetStatus = ResetStatus::normal;
            self->refresh();
            if (l) l->openMessage(message.value_or(QString()), false);
        });
        return;
    }
    refresh();
}

void UpdatePasswordController::changePassswordVisible() {
    // Despite its name's counterpart below, this one toggles the new password field;
    // changeNewPassswordVisible() toggles the confirmation.
    _newPasswordHidden = !_newPasswordHidden;
    refresh();
}

void UpdatePasswordController::changeNewPassswordVisible() {
    _confirmPasswordHidden = !_confirmPasswordHidden;
    refresh();
}

void UpdatePasswordController::changeErrorStatus() {
    // The old error text stays stored, but the view hides its label under the normal status.
    _errorStatus = ResetErrorStatus::normal;
    refresh();
}
