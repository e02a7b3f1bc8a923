/*
 * Turns the JSON answers of the account endpoints into records, and some records back into JSON.
 * The `json_read` helpers look up a member and check its type, and the strict `fromJson` methods
 * are built on them, so one mistyped member fails the whole record. The user profile is driven by
 * the field list macro, where overloads pick the reading and writing rule from each field's C++
 * type. The version list record uses a lenient reader of its own instead.
 */
#include "foundation/manager/user_info.h"

#include <stdexcept>

namespace json_read {

namespace {
// Gives nullptr for an absent member and for a null one, so the readers treat both alike. The
// pointer refers into `j` and must not outlive it.
const Json* find(const Json& j, const char* key) {
    if (!j.is_object()) throw std::runtime_error("expected a JSON object");
    auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}
[[noreturn]] void wrongType(const char* key, const char* want) {
    throw std::runtime_error(std::string("type error: \"") + key + "\" is not " + want);
}
}  // namespace

std::optional<QString> text(const Json& j, const char* key) {
    const Json* v = find(j, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrongType(key, "a string");
    return QString::fromStdString(v->get<std::string>());
}

QString alwaysText(const Json& j, const char* key) {
    const Json* v = find(j, key);
    if (!v) return QStringLiteral("null");
    if (v->is_string()) return QString::fromStdString(v->get<std::string>());
    // Non-strings are written as JSON text: true gives "true", 200 gives "200". The member's type
    // therefore never causes an error here.
    return QString::fromStdString(v->dump());
}

std::optional<qint64> integer(const Json& j, const char* key) {
    const Json* v = find(j, key);
    if (!v) return std::nullopt;
    // 5 passes, but 5.0 is held as a floating-point number and throws, as does the string "5".
    if (!v->is_number_integer()) wrongType(key, "an integer");
    return v->get<qint64>();
}

std::optional<bool> boolean(const Json& j, const char* key) {
    const Json* v = find(j, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) wrongType(key, "a boolean");
    return v->get<bool>();
}

}  // namespace json_read

namespace {
using Json = nlohmann::ordered_json;
using namespace json_read;

// The field's declared type selects the overload, so a new entry in the field list needs no
// further code here unless it brings a new kind.
void readField(std::optional<QString>& f, const Json& j, const char* k) { f = text(j, k); }
void readField(QString& f, const Json& j, const char* k) { f = alwaysText(j, k); }
void readField(std::optional<qint64>& f, const Json& j, const char* k) { f = integer(j, k); }

Json toJsonValue(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }
Json toJsonValue(const QString& v) { return Json(v.toStdString()); }
Json toJsonValue(const std::optional<qint64>& v) { return v ? Json(*v) : Json(nullptr); }

// A boolean "data" counts as no data. A number, string or array still passes and then throws in
// the nested `fromJson`, which accepts only an object.
bool presentAndNotBool(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && !it->is_null() && !it->is_boolean();
}
}  // namespace

UserInfo UserInfo::fromJson(const Json& j) {
    UserInfo u;
#define PENWICK_READ(kind, field) readField(u.field, j, #field);
    PENWICK_USER_INFO_FIELDS(PENWICK_READ)
#undef PENWICK_READ
    return u;
}

Json UserInfo::toJson() const {
    Json j = Json::object();
// Absent optionals are written as null, so each key that is not filtered out appears in the
// result. An always-text field that was absent on reading is written as the string "null".
#define PENWICK_WRITE(kind, field)                                                      \
    if (std::string_view(#field) != "countryName" && std::string_view(#field) != "isTransfer" && \
        std::string_view(#field) != "password" && std::string_view(#field) != "passwordSalt")    \
        j[#field] = toJsonValue(field);
    PENWICK_USER_INFO_FIELDS(PENWICK_WRITE)
#undef PENWICK_WRITE
    return j;
}

LoginInfo LoginInfo::fromJson(const Json& j) {
    LoginInfo l;
    l.tokenName = text(j, "tokenName");
    l.tokenValue = text(j, "tokenValue");
    l.tag = text(j, "tag");
    // The results of these four calls are dropped; they only check types. A "tokenTimeout" of "60"
    // throws here and fails the whole login answer.
    boolean(j, "isLogin");
    integer(j, "tokenTimeout");
    text(j, "loginId");
    text(j, "loginType");
    return l;
}

LoginResponseData LoginResponseData::fromJson(const Json& j) {
    LoginResponseData r;
    r.code = alwaysText(j, "code");
    r.msg = text(j, "msg");
    // The check also makes the lookup valid: `operator[]` on a const JSON object requires the key
    // to exist.
    if (presentAndNotBool(j, "data")) r.data = LoginInfo::fromJson(j["data"]);
    return r;
}

UserInfoResponseData UserInfoResponseData::fromJson(const Json& j) {
    UserInfoResponseData r;
    r.code = alwaysText(j, "code");
    text(j, "message");
    auto it = j.find("data");
    if (it != j.end() && !it->is_null()) r.data = UserInfo::fromJson(*it);
    return r;
}

CaptchaInfo CaptchaInfo::fromJson(const Json& j) {
    CaptchaInfo c;
    c.verificationImg = text(j, "verificationImg");
    c.verificationKey = text(j, "verificationKey");
    return c;
}

CaptchaResponseData CaptchaResponseData::fromJson(const Json& j) {
    CaptchaResponseData r;
    r.code = alwaysText(j, "code");
    text(j, "msg");
    if (presentAndNotBool(j, "data")) r.data = CaptchaInfo::fromJson(j["data"]);
    return r;
}

CountryInfo CountryInfo::fromJson(const Json& j) {
    CountryInfo c;
    c.code = alwaysText(j, "code");
    c.cnName = text(j, "cnName");
    c.name = text(j, "name");
    return c;
}

Json CountryInfo::toJson() const {
    return Json{{"code", code.toStdString()}, {"cnName", toJsonValue(cnName)}, {"name", toJsonValue(name)}};
}

CountryResponseData CountryResponseData::fromJson(const Json& j) {
    CountryResponseData r;
    r.code = alwaysText(j, "code");
    r.message = text(j, "message");
    auto it = j.find("data");
    if (it == j.end() || it->is_null()) return r;
    // One record serves two answer shapes: an object fills `country` and leaves `list` unset, an
    // array does the reverse.
    if (it->is_object()) {
        r.country = CountryInfo::fromJson(*it);
        return r;
    }
    // A value that is neither object nor array, such as a string, ends as an empty list without
    // throwing. A malformed array element still throws.
    r.list = QList<CountryInfo>();
    if (it->is_array())
        for (const auto& e : *it) r.list->append(CountryInfo::fromJson(e));
    return r;
}

Json SelectValue::toJson() const {
    Json j = Json::object();
    j["deviceId"] = toJsonValue(deviceId);
    j["value"] = value.toStdString();
    // `fileType`, `fileVersion` and `label` are raw JSON copied with their type; one that was not
    // set is written as null.
    j["fileType"] = fileType;
    j["versionType"] = toJsonValue(versionType);
    j["fileVersion"] = fileVersion;
    j["productSn"] = toJsonValue(productSn);
    j["label"] = label;
    j["locale"] = toJsonValue(locale);
    return j;
}

namespace {
std::optional<QString> selectVerText(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // 12 gives "12", and 1.50 gives "1.5" because the number is written anew.
    if (it->is_number()) return QString::fromStdString(it->dump());
    return std::nullopt;
}
}  // namespace

SelectVerValue SelectVerValue::fromJson(const Json& j) {
    SelectVerValue v;
    if (!j.is_object()) return v;
    v.id = selectVerText(j, "id");
    // "fileVersion" is read twice: as text for display here, and with its JSON type kept below. A
    // 3 gives `value` "3" and `fileVersion` 3.
    v.value = selectVerText(j, "fileVersion");
    // `value()` throws on anything but an object, which the check at the top rules out.
    v.fileType = j.value("fileType", Json());
    v.versionType = selectVerText(j, "versionType");
    v.fileVersion = j.value("fileVersion", Json());
    v.sha256 = selectVerText(j, "sha256");
    return v;
}

SelectValue SelectVerValue::toSelectValue() const {
    SelectValue s;
    s.deviceId = id;
    // A missing version becomes an empty string, since the target field is not optional.
    s.value = value.value_or(QString());
    s.fileType = fileType;
    s.versionType = versionType;
    s.fileVersion = fileVersion;
    return s;
}
