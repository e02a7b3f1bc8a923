/*
 * Keeps the account state of the running application: profile, countries, captcha and the saved
 * login data. Each request that expects an answer has a handler that decodes it into an optional
 * record first, tests `r.ok` next, and only then looks at the server's code. Results land in
 * members that serve as caches, in the preferences, and for a remembered password in the secret
 * store. The user interface is reached only through `hooks`; the optional ones are tested before
 * each call.
 */
#include "foundation/manager/user_info_manager.h"

#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/utils/aes_cipher.h"
#include "localization/string_ext.h"

namespace {

const QString kUserInfoTag = QStringLiteral("UserInfoManager");
// Thirty days are 2,592,000,000 ms, more than a 32-bit int holds, so the product is computed in 64
// bits from its first factor.
constexpr qint64 kRememberMs = 30LL * 24 * 60 * 60 * 1000;

Preferences& userPrefs() { return GlobalInstance::instance().ensurePreferences(); }

std::optional<QString> prefString(const QString& key) { return GlobalInstance::instance().textPreference(key); }

}  // namespace

UserInfoManager& UserInfoManager::instance() {
    static UserInfoManager* singleton = new UserInfoManager();  // lives until the process ends
    return *singleton;
}

UserInfoManager::UserInfoManager() : _secrets(std::make_shared<NoSecretStore>()) {}

void UserInfoManager::setSecretStore(std::shared_ptr<SecretStore> store) {
    _secrets = store ? std::move(store) : std::make_shared<NoSecretStore>();
}

// Clears memory only: the preferences, the secret store's content and the chosen store stay as
// they are. The hooks are replaced as well and must be assigned again afterwards.
void UserInfoManager::reset() {
    userInfo.reset();
    countryList.clear();
    currentCountry.reset();
    canFetchUserInfo = true;
    captchaImage.clear();
    captchaKey.clear();
    hooks = Hooks{};
}

// Gives an empty string when nothing is kept or the read fails, so callers cannot tell these cases
// apart.
QString UserInfoManager::storedPassword() const {
    return _secrets->read(QStringLiteral("login-password")).value_or(QString());
}

void UserInfoManager::forgetPassword() {
    _secrets->remove(QStringLiteral("login-password"));
    // The preferences entry of the same name goes too, so no password under that key outlives the
    // one in the secret store.
    userPrefs().remove(QStringLiteral("login-password"));
}

void UserInfoManager::userLogin(const QString& email, const QString& password, const QString& remember,
                                LoginCallback callback, bool clearBoardData) {
    // Empty input sends no request and does not call `callback`.
    if (email.isEmpty() || password.isEmpty()) {
        Log::d(kUserInfoTag, QStringLiteral("account or password is empty"));
        return;
    }
    nlohmann::ordered_json body;
    body["name"] = email.toStdString();
    body["pwd"] = password.toStdString();
    // The arguments are references, so the handler captures copies: it may run after this method
    // has returned.
    HttpClient::instance().post(HttpApi::login_url(), body, this, [=, this](HttpResult r) {
        std::optional<LoginResponseData> answer;
        // Must run before `r.ok` is tested, because a decoding error is reported through the
        // result as well. The code below dereferences `answer` on the strength of that test.
        r.decode([&](const auto& j) { answer = LoginResponseData::fromJson(j); });
        if (!r.ok) {
            Log::e(kUserInfoTag, r.message);
            if (callback) callback(false, r.message, QStringLiteral("0"));
            return;
        }
        if (answer->code != QLatin1String("200")) {
            if (callback) callback(false, answer->msg, answer->code);
            return;
        }
        if (!answer->data) {
            // A "200" without data holds no session; report it so that no caller waits for ever.
            if (callback) callback(false, answer->msg, answer->code);
            return;
        }
        const auto& data = *answer->data;
        // Tag "1" is reported as success, yet nothing is saved: no token, address or password. A
        // caller must therefore look at the third argument and not only at the first.
        if (data.tag == QStringLiteral("1")) {
            if (callback) callback(true, answer->msg, data.tag);
            return;
        }
        if (clearBoardData) {
            // Has to precede the write of "last-email" below, or the comparison would always find
            // the same address. A first login, with no address saved, counts as a change of
            // account too.
            auto last = prefString(QStringLiteral("last-email"));
            if ((!last || *last != email) && hooks.clearBoardData) hooks.clearBoardData();
        }
        auto& p = userPrefs();
        p.setString(QStringLiteral("login-email"), email);
        p.setString(QStringLiteral("last-email"), email);
        // The password is kept only when remembered, and then only in the secret store.
        p.remove(QStringLiteral("login-password"));
        // The password is sent as it was given but decoded before it is kept, so
        // `storedPassword()` can return a text that differs from the argument. Without "1" any
        // password remembered earlier is removed.
        if (remember == QLatin1String("1") && _secrets->available())
            _secrets->store(QStringLiteral("login-password"), AesCipher::decodeURIComponent(password));
        else
            _secrets->remove(QStringLiteral("login-password"));
        // A missing token is saved as the text "null", so readers of these two keys must not take
        // a non-empty value for a token.
        p.setString(QStringLiteral("user_token"), data.tokenValue.value_or(QStringLiteral("null")));
        p.setString(QStringLiteral("user_tokenName"), data.tokenName.value_or(QStringLiteral("null")));
        p.setString(QStringLiteral("is-remember"), remember);
        // "login-time" holds the moment the remembered login expires, not the moment of login: a
        // login at 1,000 ms saves 2,592,001,000.
        if (remember == QLatin1String("1"))
            p.setString(QStringLiteral("login-time"),
                        QString::number(hooks.clock().toMSecsSinceEpoch() + kRememberMs));
        else
            p.remove(QStringLiteral("login-time"));
        if (callback) callback(true, answer->msg, data.tag);
    });
}

void UserInfoManager::getUserInfo(std::function<void(UserInfo*)> done, UserInfoUpadteType type) {
    // Answers at once from the cache, or with nullptr while the first fetch is still running; such
    // a caller does not get the later result, and the steps for `type` are skipped. The pointer
    // refers to the member `userInfo`, so it must not be kept across `reset()`.
    if (userInfo || !canFetchUserInfo) {
        if (done) done(userInfo ? &*userInfo : nullptr);
        return;
    }
    // Marks a fetch as running. The handler in `fetchUserInfo` sets it back before anything else,
    // on success and on failure, so a failed fetch can be tried again.
    canFetchUserInfo = false;
    fetchUserInfo([this, done, type](bool ok) {
        if (!ok) {
            if (done) done(userInfo ? &*userInfo : nullptr);
            return;
        }
        afterFetch(type, [this, done] {
            if (done) done(userInfo ? &*userInfo : nullptr);
        });
    });
}

// Runs the interface steps one after another and `done` last. A missing hook is passed over, but a
// hook that is set must call the continuation it receives, or `done` never runs.
void UserInfoManager::afterFetch(UserInfoUpadteType type, std::function<void()> done) {
    auto menu = [this](std::function<void()> next) {
        if (hooks.refreshUserMenu) hooks.refreshUserMenu(std::move(next));
        else next();
    };
    switch (type) {
    case UserInfoUpadteType::normol:
        done();
        return;
    case UserInfoUpadteType::meum:
        menu(std::move(done));
        return;
    case UserInfoUpadteType::all:
        // Only started here; the menu and the main window do not wait for it.
        if (hooks.startGuideCheck) hooks.startGuideCheck();
        menu([this, done] {
            if (hooks.refreshMainWindow) hooks.refreshMainWindow(done);
            else done();
        });
        return;
    }
}

// Ignores the cached profile and the running flag, so a direct call always sends a request. `done`
// is called unchecked and must be set.
void UserInfoManager::fetchUserInfo(std::function<void(bool)> done) {
    HttpClient::instance().get(HttpApi::userQuery_url(), this, [this, done](HttpResult r) {
        canFetchUserInfo = true;
        std::optional<UserInfoResponseData> answer;
        r.decode([&](const auto& j) { answer = UserInfoResponseData::fromJson(j); });
        if (!r.ok) {
            Log::e(kUserInfoTag, r.message);
            done(false);
            return;
        }
        if (answer->code != QLatin1String("200") || !answer->data) {
            done(false);
            return;
        }
        UserInfo p = std::move(*answer->data);
        applyProfile(p);
        done(true);
    });
}

void UserInfoManager::applyProfile(UserInfo& p) {
    // Comes first because the file sync and the saved profile both use `userId`.
    if (!p.id.isEmpty()) p.userId = p.id;
    // Only an explicit 1 skips the sync; an absent value differs from 1 and requests it.
    if (p.isTransfer != 1) synchronizeFiles(p.email.value_or(QString()), p.userId);
    userInfo = p;
    auto& store = userPrefs();
    store.setString(QStringLiteral("user_userInfo"), QString::fromStdString(p.toJson().dump()));

    const QString unit = p.unit.value_or(QString());
    // The server's unit replaces the local one, but the hook runs only on a real change, so
    // fetching the same profile again has no visible effect. An empty or absent unit keeps the
    // local setting.
    if (!unit.isEmpty() && unit != prefString(QStringLiteral("local_selected_sizeUnit_key")).value_or(QString())) {
        store.setString(QStringLiteral("local_selected_sizeUnit_key"), unit);
        if (hooks.applySizeUnit) hooks.applySizeUnit(unit);
    }
    const QString language = p.language.value_or(QString());
    if (!language.isEmpty() &&
        language != prefString(QStringLiteral("local_selected_language_key")).value_or(QString())) {
        // The language is applied before it is saved, the reverse of the unit above, so a hook
        // that reads the preference still sees the previous language.
        if (hooks.applyLanguage) hooks.applyLanguage(language);
        store.setString(QStringLiteral("local_selected_language_key"), language);
    }
}

void UserInfoManager::getCountryList(std::function<void(const QList<CountryInfo>&)> done) {
    if (!countryList.isEmpty()) {
        if (done) done(countryList);
        return;
    }
    HttpClient::instance().get(HttpApi::countryCode_url(), this, [this, done](HttpResult r) {
        std::optional<CountryResponseData> answer;
        r.decode([&](const auto& j) { answer = CountryResponseData::fromJson(j); });
        if (!r.ok) {
            Log::e(kUserInfoTag, r.message);
        } else if (answer->code == QLatin1String("200") && answer->list && !answer->list->isEmpty()) {
            // Two overlapping calls can both find the cache empty and both arrive here; clearing
            // first keeps the list from being doubled.
            countryList.clear();
            countryList.append(*answer->list);
        } else if (hooks.toastError) {
            // Reached when the server answered but gave no usable list; a failed request is only
            // logged.
            hooks.toastError(answer->message.value_or(QString()));
        }
        // Runs on every outcome. After a failure the list is normally still empty, so the next
        // call asks the server again.
        if (done) done(countryList);
    });
}

void UserInfoManager::getCurrentCountryInfo(std::function<void(const std::optional<CountryInfo>&)> done) {
    if (currentCountry) {
        if (done) done(currentCountry);
        return;
    }
    HttpClient::instance().get(HttpApi::getCurrent_country_url(), this, [this, done](HttpResult r) {
        std::optional<CountryResponseData> answer;
        r.decode([&](const auto& j) { answer = CountryResponseData::fromJson(j); });
        if (!r.ok) {
            Log::e(kUserInfoTag, r.message);
        } else if (answer->code == QLatin1String("200") && answer->country) {
            // `country` is set only when "data" was an object; a list in the answer ends in the
            // toast branch instead.
            currentCountry = answer->country;
        } else if (hooks.toastError) {
            hooks.toastError(answer->message.value_or(QString()));
        }
        if (done) done(currentCountry);
    });
}

// Makes the next call of either country getter ask the server again.
void UserInfoManager::clearCountryInfo() {
    countryList.clear();
    currentCountry.reset();
}

void UserInfoManager::getCurrentCaptchaInfo(std::function<void(const CaptchaInfo&)> done) {
    HttpClient::instance().get(HttpApi::get_user_captcha(), this, [this, done](HttpResult r) {
        std::optional<CaptchaResponseData> answer;
        r.decode([&](const auto& j) { answer = CaptchaResponseData::fromJson(j); });
        // On any failure the previous image and key stay, so `done` receives the last captcha, or
        // empty texts if there was none.
        if (r.ok && answer->code == QLatin1String("200") && answer->data && answer->data->verificationImg) {
            captchaImage = *answer->data->verificationImg;
            captchaKey = answer->data->verificationKey.value_or(QString());
        }
        // The image is expected as a data URL: "data:image/png;base64,AAAA" yields "AAAA". A text
        // without a comma yields an empty image.
        const QStringList parts = captchaImage.split(QLatin1Char(','));
        CaptchaInfo out;
        out.verificationImg = parts.size() < 2 ? QString() : parts.at(1);
        out.verificationKey = captchaKey;
        if (done) done(out);
    });
}

void UserInfoManager::userRegister(const nlohmann::ordered_json& body,
                                   std::function<void(bool, std::optional<QString>, QString)> callback,
                                   std::function<void(QString, int)> failureCallback) {
    HttpClient::instance().post(HttpApi::register_url(), body, this, [callback, failureCallback](HttpResult r) {
        std::optional<LoginResponseData> answer;
        // The login record is reused for its code and message, but its "data" is decoded too, so a
        // malformed one there ends in `failureCallback`.
        r.decode([&](const auto& j) { answer = LoginResponseData::fromJson(j); });
        if (!r.ok) {
            // `failureCallback` is for requests that gave no usable answer; a refusal by the
            // server goes to `callback` with false and the server's code.
            if (failureCallback) failureCallback(r.message, r.code);
            Log::e(kUserInfoTag, r.message);
            return;
        }
        if (!callback) return;
        if (answer->code == QLatin1String("200"))
            callback(true, StringExt::localString(QStringLiteral("REGISTRATION_SUCCESSFUL")), answer->code);
        else
            callback(false, answer->msg, answer->code);
    });
}

void UserInfoManager::userResetPassword(const nlohmann::ordered_json& body,
                                        std::function<void(bool, std::optional<QString>)> callback) {
    HttpClient::instance().post(HttpApi::oldUser_reset_password(), body, this, [callback](HttpResult r) {
        std::optional<QString> msg;
        QString code;
        // Reads only the two members it needs, so the content of "data" cannot make the decoding
        // fail.
        r.decode([&](const auto& j) {
            code = json_read::alwaysText(j, "code");
            msg = json_read::text(j, "msg");
        });
        if (!r.ok) {
            Log::e(kUserInfoTag, r.message);
            if (callback) callback(false, r.message);
            return;
        }
        if (callback) callback(code == QLatin1String("200"), msg);
    });
}

void UserInfoManager::synchronizeFiles(const QString& email, const QString& userId) {
    // No handler is passed, so the outcome is not seen here, and `applyProfile` carries on without
    // waiting for it.
    HttpClient::instance().get(HttpApi::userspace_files_sync(), this, {},
                               {{QStringLiteral("email"), email}, {QStringLiteral("userId"), userId}});
}
