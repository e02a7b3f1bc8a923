#pragma once
// The process-wide account service: sign-in and the stored session, the signed-in user's cached
// profile (applying its unit and language), registration, the forced password update, countries
// and the registration captcha. Every request goes through the shared HTTP client.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/manager/secret_store.h"
#include "foundation/manager/user_info.h"
#include "platform/clock.h"

class UserInfoManager : public QObject {
    Q_OBJECT
public:
    static UserInfoManager& instance();

    // (success, message, code or tag)
    using LoginCallback = std::function<void(bool, std::optional<QString>, std::optional<QString>)>;

    // `password`: the encrypted password in Base64 form, URI-component encoded; `remember` "1"/"0".
    void userLogin(const QString& email, const QString& password, const QString& remember,
                   LoginCallback callback, bool clearBoardData = false);
    // Completes with the cached profile (nullptr when there is none), fetching it first when none is
    // cached and no fetch is under way. A call during a fetch completes at once with nullptr.
    void getUserInfo(std::function<void(UserInfo*)> done = {},
                     UserInfoUpadteType type = UserInfoUpadteType::normol);
    void clearCurrentUserInfo() { userInfo.reset(); }
    void getCountryList(std::function<void(const QList<CountryInfo>&)> done);
    void getCurrentCountryInfo(std::function<void(const std::optional<CountryInfo>&)> done);
    void clearCountryInfo();
    void getCurrentCaptchaInfo(std::function<void(const CaptchaInfo&)> done);
    void userRegister(const nlohmann::ordered_json& body,
                      std::function<void(bool, std::optional<QString>, QString)> callback,
                      std::function<void(QString, int)> failureCallback);
    void userResetPassword(const nlohmann::ordered_json& body,
                           std::function<void(bool, std::optional<QString>)> callback);
    void synchronizeFiles(const QString& email, const QString& userId);

    // The remembered password (Base64 form, as "login-password" holds it), "" when none is kept.
    QString storedPassword() const;
    void forgetPassword();

    // State (the service owns the records; callers get the cached instances).
    std::optional<UserInfo> userInfo;
    QList<CountryInfo> countryList;
    std::optional<CountryInfo> currentCountry;
    bool canFetchUserInfo = true;
    QString captchaImage;
    QString captchaKey;

    // What the service reaches in other areas; start-up wires them, tests replace them.
    struct Hooks {
        std::function<void()> clearBoardData;
        std::function<void(const QString& unit)> applySizeUnit;      // UpdateSizeUnitEvent
        std::function<void(const QString& code)> applyLanguage;      // LocaleManager.updateLocale
        std::function<void(std::function<void()> done)> refreshUserMenu;
        std::function<void(std::function<void()> done)> refreshMainWindow;
        std::function<void()> startGuideCheck;
        std::function<void(const QString& message)> toastError;
        Clock clock = systemClock();
    };
    Hooks hooks;
    void setSecretStore(std::shared_ptr<SecretStore> store);
    SecretStore& secretStore() const { return *_secrets; }

    // Back to the state of a new process (tests).
    void reset();

private:
    UserInfoManager();
    void fetchUserInfo(std::function<void(bool)> done);
    void applyProfile(UserInfo& p);
    void afterFetch(UserInfoUpadteType type, std::function<void()> done);

    std::shared_ptr<SecretStore> _secrets;
};
