#pragma once
// The registration pane: the form in a scroll area 350 high (names, e-mail, password with its
// rules, country, verification code beside the captcha, agreement, news consent, the agreement
// notice) and the register button under it. Its controller is made with the pane and released
// with it.
#include <QPointer>
#include <QWidget>

#include "pages/login_register/register/register_controller.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class CountriesField;
class PasswordRuleList;
class PlainGlyphButton;

class RegisterView : public QWidget {
    Q_OBJECT
public:
    explicit RegisterView(QWidget* parent = nullptr);
    ~RegisterView() override;

    // Releases the controller (its close step) ahead of the widgets' deletion.
    void release();

    static constexpr int kScrollHeight = 350;
    static constexpr int kHalfWidth = 187;

    RegisterController* controller() const { return _controller; }
    QScrollArea* scrollArea() const { return _scroll; }
    QLineEdit* firstNameField() const { return _firstName; }
    QLineEdit* lastNameField() const { return _lastName; }
    QLineEdit* emailField() const { return _email; }
    QLineEdit* passwordField() const { return _password; }
    QLineEdit* codeField() const { return _code; }
    CountriesField* countryField() const { return _country; }
    QLabel* nameErrorLabel() const { return _nameError; }
    QLabel* emailErrorLabel() const { return _emailError; }
    QLabel* codeErrorLabel() const { return _codeError; }
    PasswordRuleList* ruleList() const { return _rules; }
    QAbstractButton* eyeButton() const;
    QLabel* captchaPicture() const { return _captchaPicture; }
    QAbstractButton* captchaRefresh() const { return _refresh; }
    QAbstractButton* agreeButton() const { return _agree; }
    QAbstractButton* termsLink() const { return _terms; }
    QAbstractButton* privacyLink() const { return _privacy; }
    QAbstractButton* subscribeButton() const { return _subscribe; }
    QWidget* agreeNotice() const { return _notice; }
    QAbstractButton* registerButton() const { return _register; }
    // The refresh glyph's turn, in degrees.
    double refreshAngle() const;

private:
    void build();
    void refresh();

    QPointer<RegisterController> _controller;
    QScrollArea* _scroll = nullptr;
    QLineEdit* _firstName = nullptr;
    QLineEdit* _lastName = nullptr;
    QLineEdit* _email = nullptr;
    QLineEdit* _password = nullptr;
    QLineEdit* _code = nullptr;
    CountriesField* _country = nullptr;
    QLabel* _nameError = nullptr;
    QLabel* _emailError = nullptr;
    QLabel* _codeError = nullptr;
    PasswordRuleList* _rules = nullptr;
    PlainGlyphButton* _eye = nullptr;
    QLabel* _captchaPicture = nullptr;
    QAbstractButton* _refresh = nullptr;
    QAbstractButton* _agree = nullptr;
    QAbstractButton* _terms = nullptr;
    QAbstractButton* _privacy = nullptr;
    QAbstractButton* _subscribe = nullptr;
    QWidget* _notice = nullptr;
    QAbstractButton* _register = nullptr;
    QString _shownCaptcha;
};
