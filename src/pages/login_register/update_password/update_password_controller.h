/*
 * Keeps the form's state in two independent values: the error status says which field is marked,
 * and the request status says whether an answer is awaited. The view writes through the two text
 * controllers and the public methods, and reads back through the getters after each refresh. The
 * old credentials are set once, at construction.
 */
#pragma once
// The forced password update's state: the new password with its live rules, its confirmation, and
// the e-mail and password of the sign-in form that asked for it. The form rebuilds by the id
// "updatePasswordView".
#include <QList>
#include <QString>

#include "foundation/extensions/text_editing_controller.h"
#include "pages/login_register/password_rules.h"
#include "platform/screen_controller.h"
#include "theme/app_constants.h"

class LoginController;

class UpdatePasswordController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kUpdatePasswordView = QStringLiteral("updatePasswordView");

    UpdatePasswordController(const QString& oldEmail, const QString& oldPassword, QObject* parent = nullptr);
    ~UpdatePasswordController() override;

    void onClose() override;

    // Judges the new password alone; the confirmation is compared only in submintForm().
    void showPasswordCheck();
    void submintForm();
    void changePassswordVisible();
    void changeNewPassswordVisible();
    void changeErrorStatus();

    // Public because the view binds its input fields straight to these two.
    TextEditingController newPasswordController;
    TextEditingController confirmPasswordController;
    ResetErrorStatus errorStatus() const { return _errorStatus; }
    ResetStatus resetStatus() const { return _resetStatus; }
    QString errorText() const { return _errorText; }
    bool newPasswordHidden() const { return _newPasswordHidden; }
    bool confirmPasswordHidden() const { return _confirmPasswordHidden; }
    QString oldEmail() const { return _oldEmail; }
    QString oldPassword() const { return _oldPassword; }
    const QList<PasswordRule>& passwordRules() const { return _passwordRules; }

private:
    LoginController* login() const;
    void refresh();

    ResetErrorStatus _errorStatus = ResetErrorStatus::normal;
    ResetStatus _resetStatus = ResetStatus::normal;
    // Filled only for confirmation errors; a broken rule is shown by the rule list instead.
    QString _errorText;
    bool _newPasswordHidden = true;
    bool _confirmPasswordHidden = true;
    QString _oldEmail;
    QString _oldPassword;
    QList<PasswordRule> _passwordRules = PasswordRules::initial();
    // Set by onClose() and tested by the request's callback, since the object may outlive its
    // closing.
    bool _closed = false;
};
