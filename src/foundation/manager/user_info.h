#pragma once
// The records decoded from the account endpoints. Decoding is strict: a member of the wrong JSON
// type throws std::runtime_error, which the HTTP client reports as a failed request (code -1).
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace json_read {
using Json = nlohmann::ordered_json;
// JSON string or null/absent; anything else throws.
std::optional<QString> text(const Json& j, const char* key);
// The text form of any value: 200 and "200" both give "200"; absent or null give "null".
QString alwaysText(const Json& j, const char* key);
std::optional<qint64> integer(const Json& j, const char* key);
std::optional<bool> boolean(const Json& j, const char* key);
}  // namespace json_read

// kind, name. Kinds: T text, A always text, I integer. Order is the record's declaration order.
#define PENWICK_USER_INFO_FIELDS(X) \
    X(A, id) X(A, userId) X(T, userRankId) X(T, nickName) X(T, userName) X(T, password) \
    X(T, passwordSalt) X(T, email) X(T, name) X(T, surname) X(T, country) X(T, countryName) \
    X(T, avatarUrl) X(T, birthdate) X(T, lastLoginTime) X(T, lastLoginIp) X(T, phoneCountryCode) \
    X(T, phoneNumber) X(T, addressZipCode) X(T, addressProvince) X(T, addressDistrict) \
    X(T, addressStreet) X(T, referralCode) X(T, safetyKeyExpire) X(T, safetyKeyValue) \
    X(T, safetyQuestionsJson) X(T, extendAttributesJson) X(T, introduction) X(T, createTime) \
    X(T, updateTime) X(I, workshopSubscribe) X(T, file) X(T, verificationCode) X(T, recommendedKey) \
    X(T, recommendedEmail) X(T, whetherToSubscribe) X(T, registerIp) X(T, advanced) X(A, isPic) \
    X(A, status) X(A, gender) X(A, userLevel) X(I, isFirstLogin) X(A, source) X(A, revision) \
    X(A, isDel) X(I, isFontProtocol) X(I, isModifyAvatar) X(I, isSubscribe) X(I, isUpgrade) \
    X(I, spaceSize) X(I, usedSpaceSize) X(I, isTransfer) X(T, unit) X(T, language)

namespace user_info_detail {
using T = std::optional<QString>;
using A = QString;
using I = std::optional<qint64>;
}  // namespace user_info_detail

// The signed-in user's profile. "password" and "passwordSalt" stay in memory: `toJson` leaves
// them out (with "countryName" and "isTransfer").
struct UserInfo {
#define PENWICK_DECLARE(kind, field) user_info_detail::kind field{};
    PENWICK_USER_INFO_FIELDS(PENWICK_DECLARE)
#undef PENWICK_DECLARE

    static UserInfo fromJson(const nlohmann::ordered_json& j);
    nlohmann::ordered_json toJson() const;
};

struct LoginInfo {
    std::optional<QString> tokenName, tokenValue, tag;
    static LoginInfo fromJson(const nlohmann::ordered_json& j);
};

struct LoginResponseData {
    QString code;
    std::optional<QString> msg;
    std::optional<LoginInfo> data;
    static LoginResponseData fromJson(const nlohmann::ordered_json& j);
};

struct UserInfoResponseData {
    QString code;
    std::optional<UserInfo> data;
    static UserInfoResponseData fromJson(const nlohmann::ordered_json& j);
};

struct CaptchaInfo {
    std::optional<QString> verificationImg, verificationKey;
    static CaptchaInfo fromJson(const nlohmann::ordered_json& j);
};

struct CaptchaResponseData {
    QString code;
    std::optional<CaptchaInfo> data;
    static CaptchaResponseData fromJson(const nlohmann::ordered_json& j);
};

struct CountryInfo {
    QString code;
    std::optional<QString> cnName, name;
    static CountryInfo fromJson(const nlohmann::ordered_json& j);
    nlohmann::ordered_json toJson() const;
};

struct CountryResponseData {
    QString code;
    std::optional<QString> message;
    std::optional<QList<CountryInfo>> list;
    std::optional<CountryInfo> country;
    static CountryResponseData fromJson(const nlohmann::ordered_json& j);
};

enum class UserInfoUpadteType { normol, meum, all };

// The item of the application's dropdown lists.
struct SelectValue {
    std::optional<QString> deviceId;
    QString value;
    nlohmann::ordered_json fileType;
    nlohmann::ordered_json fileVersion;
    std::optional<QString> versionType;
    std::optional<QString> productSn;
    nlohmann::ordered_json label;
    std::optional<QString> locale;
    std::optional<QString> connKey;  // not written by toJson
    nlohmann::ordered_json toJson() const;
};

// One firmware version of the version list. Read leniently: a missing or mistyped key is absent,
// an element that is not an object gives a record with every field absent.
struct SelectVerValue {
    std::optional<QString> id;  // the record's "id" written out as text (a number or a text)
    std::optional<QString> value;  // the record's "fileVersion", shown in the drop-down
    nlohmann::ordered_json fileType;
    std::optional<QString> versionType;
    nlohmann::ordered_json fileVersion;
    std::optional<QString> sha256;  // the image's digest, lower-case hex, when the list gives one
    static SelectVerValue fromJson(const nlohmann::ordered_json& j);
    // The drop-down item: deviceId = id, value, fileType, versionType, fileVersion.
    SelectValue toSelectValue() const;
};
