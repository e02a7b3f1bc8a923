#pragma once
// The forced password update pane: title, hint, the new password with its rules, the confirmation
// and the confirm button. Made with the sign-in form's e-mail and password; its controller lives
// while the pane shows.
#include <QPointer>
#include <QWidget>

#include "pages/login_register/update_password/update_password_controller.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class PasswordRuleList;
class PlainGlyphButton;

class UpdatePasswordView : public QWidget {
    Q_OBJECT
public:
    UpdatePasswordView(const QString& email, const QString& password, QWidget* parent = nullptr);
    ~UpdatePasswordView() override;

    // Releases the controller (its close step) ahead of the widgets' deletion.
    void release();

    UpdatePasswordController* controller() const { return _controller; }
    QLineEdit* newPasswordField() const { return _newPassword; }
    QLineEdit* confirmField() const { return _confirm; }
    QAbstractButton* newPasswordEye() const;
    QAbstractButton* confirmEye() const;
    PasswordRuleList* ruleList() const { return _rules; }
    QLabel* confirmErrorLabel() const { return _confirmError; }
    QAbstractButton* confirmButton() const { return _button; }

private:
    void build();
    void refresh();

    QPointer<UpdatePasswordController> _controller;
    QLineEdit* _newPassword = nullptr;
    QLineEdit* _confirm = nullptr;
    PlainGlyphButton* _newEye = nullptr;
    PlainGlyphButton* _confirmEye = nullptr;
    PasswordRuleList* _rules = nullptr;
    QLabel* _confirmError = nullptr;
    QAbstractButton* _button = nullptr;
};
