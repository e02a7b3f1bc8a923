#pragma once
// The sign-in page's controller: the sign-in form, the pane shown (sign-in, registration, forced
// password update), the page's message banner and the password cipher the three panes use.
// Views rebuild by the ids "loginView" (the whole right side) and "loginViewPage" (the form).
#include <QPointer>
#include <QString>
#include <optional>

#include "foundation/extensions/text_editing_controller.h"
#include "platform/screen_controller.h"
#include "theme/app_constants.h"

class LoginController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kLoginView = QStringLiteral("loginView");
    static inline const QString kLoginViewPage = QStringLiteral("loginViewPage");
    static constexpr int kMessageMs = 5000;

    explicit LoginController(QObject* parent = nullptr);
    ~LoginController() override;

    void onReady() override;
    void onClose() override;

    // The window the page shapes (the page's own when it has one, else the application's).
    void setView(QWidget* view) { _view = view; }

    void setWindowSize();
    void setAccount();
    void userSignIn();
    void changePage(LoginType type);
    void changeRemember();
    void changeErrorStatus();
    void changePassswordVisible();
    void closeWindows();
    void openMessage(const QString& message, bool success);
    void getAccount(const QString& email, const QString& password);
    void openForgotPassword();

    static QString encryptAES(const QString& text);
    // nullopt when the text is not a password this cipher made.
    static std::optional<QString> decryptAES(const QString& text);

    // The public site's pages the registration's agreement links to.
    static QString termsUrl();
    static QString privacyUrl();

    // The account service's hooks that sign-in reaches: clearing the boards for another account,
    // and applying the profile's unit and language.
    static void installAccountHooks();

    TextEditingController emailController;
    TextEditingController passwordController;
    LoginType loginType() const { return _loginType; }
    LoginStatus loginStatus() const { return _loginStatus; }
    LoginErrorStatus errorStatus() const { return _errorStatus; }
    bool passwordHidden() const { return _passwordHidden; }
    QString message() const { return _message; }
    QString errorText() const { return _errorText; }
    bool messageSuccess() const { return _messageSuccess; }
    bool remember() const { return _remember; }

private:
    QWidget* window() const;
    void onSignInResult(bool success, const std::optional<QString>& message, const std::optional<QString>& code);
    void setError(LoginErrorStatus status, const char* key);

    LoginType _loginType = LoginType::loginsignin;
    LoginStatus _loginStatus = LoginStatus::normal;
    LoginErrorStatus _errorStatus = LoginErrorStatus::normal;
    bool _passwordHidden = true;
    QString _message;
    QString _errorText;
    bool _messageSuccess = true;
    bool _remember = false;
    bool _closed = false;
    QPointer<QWidget> _view;
};

class LoginBinding {
public:
    static ScreenController* dependencies() { return new LoginController(); }
};
