#pragma once
// The sign-in dialog that asks the signed-in user for the password again when the cloud has
// rejected the stored session: a 480 x 368 box in a kit modal route that neither a press outside
// nor Escape closes. It signs in through the account service; the close glyph signs out and goes
// back to the sign-in page.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "foundation/extensions/text_editing_controller.h"
#include "theme/app_constants.h"

class QLabel;
class QLineEdit;
class QAbstractButton;
class QTimer;
class ModalRoute;

class LoginDialogWidget : public QWidget {
    Q_OBJECT
public:
    // `onSuccess` runs after a successful sign-in, once the dialog has closed; `onClosed` (optional)
    // after the close glyph has signed out, so the opener can end what waits on the dialog.
    LoginDialogWidget(std::function<void()> onSuccess, bool restorePassword, QWidget* parent = nullptr,
                      std::function<void()> onClosed = {});
    ~LoginDialogWidget() override;

    // Opens the dialog over the application window.
    static LoginDialogWidget* open(bool restorePassword, std::function<void()> onSuccess,
                                   std::function<void()> onClosed = {});

    void signIn();
    void close();

    // State, for the screens' own tests and the gallery.
    TextEditingController& emailController() { return _email; }
    TextEditingController& passwordController() { return _password; }
    LoginErrorStatus errorStatus() const { return _errorStatus; }
    LoginStatus status() const { return _status; }
    QString errorMessage() const { return _errorMessage; }
    bool remember() const { return _remember; }
    bool passwordHidden() const { return _passwordHidden; }

    QWidget* box() const { return _box; }
    QLineEdit* emailField() const { return _emailEdit; }
    QLineEdit* passwordField() const { return _passwordEdit; }
    QLabel* emailErrorLabel() const { return _emailError; }
    QLabel* passwordErrorLabel() const { return _passwordError; }
    QAbstractButton* closeButton() const { return _closeButton; }
    QAbstractButton* eyeButton() const { return _eyeButton; }
    QAbstractButton* rememberButton() const { return _rememberButton; }
    QAbstractButton* forgotButton() const { return _forgotButton; }
    QAbstractButton* signInButton() const { return _signInButton; }

    static constexpr int kBoxWidth = 480;
    static constexpr int kBoxHeight = 368;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void prefill(bool restorePassword);
    void buildUi();
    void redraw();
    void setError(LoginErrorStatus status, const QString& messageKey);

    std::function<void()> _onSuccess;
    std::function<void()> _onClosed;
    TextEditingController _email;
    TextEditingController _password;
    LoginErrorStatus _errorStatus = LoginErrorStatus::normal;
    LoginStatus _status = LoginStatus::normal;
    QString _errorMessage;
    bool _remember = false;
    bool _passwordHidden = true;
    bool _closing = false;

    QWidget* _box = nullptr;
    QLineEdit* _emailEdit = nullptr;
    QLineEdit* _passwordEdit = nullptr;
    QLabel* _emailError = nullptr;
    QLabel* _passwordError = nullptr;
    QAbstractButton* _closeButton = nullptr;
    QAbstractButton* _eyeButton = nullptr;
    QAbstractButton* _rememberButton = nullptr;
    QAbstractButton* _forgotButton = nullptr;
    QAbstractButton* _signInButton = nullptr;
};
