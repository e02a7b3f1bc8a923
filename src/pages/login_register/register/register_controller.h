/*
 * Declares the controller between the registration form and the services behind it. The form
 * writes into the public text controllers and calls the public methods, and reads the getters back
 * when it rebuilds. The owner hands over the scroll bar and registers for refreshes before onInit
 * starts the first requests; onClose ends the work for good.
 */
#pragma once
// The registration pane's state: names, e-mail, password with its live rules, country, captcha
// with its code, the agreement and the news consent. It lives while the pane shows; a success
// hands the new account to the sign-in form. The form rebuilds by the id "RegisterViewPage".
#include <QList>
#include <QPointer>
#include <optional>

#include "foundation/extensions/text_editing_controller.h"
#include "foundation/manager/user_info.h"
#include "pages/login_register/password_rules.h"
#include "platform/screen_controller.h"
#include "theme/app_constants.h"

class QScrollBar;
class TickerAnimation;
class TickerTimer;
class LoginController;

class RegisterController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kRegisterViewPage = QStringLiteral("RegisterViewPage");
    // From the press on the refresh glyph to the request for a new captcha.
    static constexpr int kCaptchaDelayMs = 500;
    // From showing the agreement notice to the start of the scroll.
    static constexpr int kScrollDelayMs = 300;
    static constexpr int kScrollMs = 200;

    explicit RegisterController(QObject* parent = nullptr);
    ~RegisterController() override;

    void onInit() override;
    void onClose() override;

    // The form's scroll area (the scroll controller of the form).
    void setScrollBar(QScrollBar* bar);

    void getCountry();
    void getCountryList();
    void getCaptcha(bool animated);
    void showPasswordCheck();
    // Submits the registration; it signs nobody out.
    void userSignOut();
    void changeCountryList(const CountryInfo& country);
    void changeAgreeStatus();
    void changeSendStatus();
    void changePassswordVisible();
    void changeErrorStatus();

    TextEditingController firstNameController;
    TextEditingController lastNameController;
    TextEditingController emailController;
    TextEditingController passwordController;
    TextEditingController countryController;
    TextEditingController codeController;

    RegisterErrorStatus errorStatus() const { return _errorStatus; }
    RegisterStatus registerStatus() const { return _registerStatus; }
    bool passwordHidden() const { return _passwordHidden; }
    QString errorText() const { return _errorText; }
    bool agree() const { return _agree; }
    bool subscribe() const { return _subscribe; }
    const QList<CountryInfo>& countryList() const { return _countryList; }
    const QList<PasswordRule>& passwordRules() const { return _passwordRules; }
    const std::optional<CountryInfo>& country() const { return _country; }
    const std::optional<CaptchaInfo>& captcha() const { return _captcha; }
    bool captchaLoading() const { return _captchaLoading; }

private:
    LoginController* login() const;
    void setError(RegisterErrorStatus status, const char* key);
    void register_(const QString& password);
    void scrollToEnd();
    void refresh();

    // One status for the whole form, so a new error replaces the one shown before.
    RegisterErrorStatus _errorStatus = RegisterErrorStatus::normal;
    RegisterStatus _registerStatus = RegisterStatus::normal;
    bool _passwordHidden = true;
    // Shared by all error labels; the status decides which of them shows it.
    QString _errorText;
    bool _agree = false;
    bool _subscribe = false;
    QList<CountryInfo> _countryList;
    QList<PasswordRule> _passwordRules = PasswordRules::initial();
    // Empty until the lookup answers with a country or the user picks one.
    std::optional<CountryInfo> _country;
    std::optional<CaptchaInfo> _captcha;
    // Set only by an animated load; the first load and the one after a refusal leave it false.
    bool _captchaLoading = false;
    // Never goes back to false, so a closed controller cannot be started again.
    bool _closed = false;
    // The bar belongs to the view's scroll area; the pointer turns null when the bar is deleted.
    QPointer<QScrollBar> _scrollBar;
    // The bar's position when the scroll began, fixed while the animation runs.
    int _scrollFrom = 0;
    TickerTimer* _captchaTimer;
    TickerTimer* _scrollTimer;
    TickerAnimation* _scroll;
};
