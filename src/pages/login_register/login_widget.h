/*
 * Shows the state of a LoginController and passes the user's actions back to it; of that state the
 * page itself remembers only which pane is on screen. The controller is not owned and is held
 * weakly, so each use checks it first. The child widgets belong to Qt's parent tree, which deletes
 * them with the page.
 */
#pragma once
// The sign-in page: a picture at the left and, at the right, the top row (back arrow in the forced
// password update, close), the tabs, the pane of the controller's `loginType` and the message
// banner; a strip across the top drags the frameless window.
#include <QPointer>
#include <QWidget>

#include "pages/login_register/login_controller.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class PlainGlyphButton;
class RegisterView;
class UpdatePasswordView;

class LoginWidget : public QWidget {
    Q_OBJECT
public:
    explicit LoginWidget(LoginController* controller, QWidget* parent = nullptr);
    ~LoginWidget() override;

    static constexpr int kWidth = 900;
    // Also the height the picture is scaled to, so changing it changes the picture's width and
    // with it the room at the right.
    static constexpr int kHeight = 590;
    static constexpr int kDragStripHeight = 24;

    LoginController* controller() const { return _controller; }
    // The parts, for the screen's tests.
    QLabel* picture() const { return _picture; }
    QWidget* dragStrip() const { return _dragStrip; }
    // Defined in the .cpp, like the others without a body here: turning a PlainGlyphButton into a
    // QAbstractButton needs the full class, which is only declared above.
    QAbstractButton* backButton() const;
    QAbstractButton* closeButton() const;
    QWidget* tabs() const { return _tabs; }
    QAbstractButton* signInTab() const { return _signInTab; }
    QAbstractButton* registerTab() const { return _registerTab; }
    QLabel* banner() const { return _banner; }
    QWidget* signInForm() const { return _form; }
    QLineEdit* emailField() const { return _email; }
    QLineEdit* passwordField() const { return _password; }
    QLabel* emailErrorLabel() const { return _emailError; }
    QLabel* passwordErrorLabel() const { return _passwordError; }
    // Null when the page was built without a controller.
    QAbstractButton* eyeButton() const;
    QAbstractButton* rememberButton() const { return _remember; }
    QAbstractButton* forgotButton() const { return _forgot; }
    QAbstractButton* signInButton() const { return _signIn; }
    QAbstractButton* registerLink() const { return _registerLink; }
    // Null unless the registration pane is the one shown; updatePasswordView follows the same rule
    // for its pane.
    RegisterView* registerView() const;
    UpdatePasswordView* updatePasswordView() const;

private:
    void buildSignInForm();
    void refreshView();
    void refreshForm();
    void showPane(LoginType type);

    // Turns null when the controller is deleted first, as can happen when a route change removes
    // it while the page still exists.
    QPointer<LoginController> _controller;
    QLabel* _picture = nullptr;
    QWidget* _right = nullptr;
    QWidget* _dragStrip = nullptr;
    PlainGlyphButton* _back = nullptr;
    PlainGlyphButton* _close = nullptr;
    QWidget* _tabs = nullptr;
    QAbstractButton* _signInTab = nullptr;
    QAbstractButton* _registerTab = nullptr;
    QLabel* _banner = nullptr;
    QWidget* _paneHost = nullptr;
    QWidget* _form = nullptr;
    QLineEdit* _email = nullptr;
    QLineEdit* _password = nullptr;
    PlainGlyphButton* _eye = nullptr;
    QLabel* _emailError = nullptr;
    QLabel* _passwordError = nullptr;
    QAbstractButton* _remember = nullptr;
    QAbstractButton* _forgot = nullptr;
    QAbstractButton* _signIn = nullptr;
    QAbstractButton* _registerLink = nullptr;
    // These two come and go with their panes, so they are weak pointers, unlike the parts that
    // last as long as the page.
    QPointer<RegisterView> _registerView;
    QPointer<UpdatePasswordView> _updateView;
    // Matches what the constructor builds, a visible sign-in form, so a first showPane for sign-in
    // has nothing to do.
    LoginType _shown = LoginType::loginsignin;
};
