/*
 * Turns the font catalogue's JSON into records and back. Optional fields are read through
 * type-checking helpers that throw on a wrong kind, while a few loosely typed fields are reduced
 * to text and accept numbers, booleans or null. The list reader catches a record's failure and
 * moves on, but lets errors in the answer's own structure reach the caller. Writing uses an
 * ordered JSON type, so the order of the assignments is the order of the keys in the output.
 */
#include "core/metadata/fontlist_model.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "foundation/log/log.h"

using Json = nlohmann::ordered_json;

namespace {
// The pointer refers into `j` and is valid only while that value lives unchanged. A null pointer
// means the key is missing; a key holding JSON null gives a pointer to that null.
const Json* fontJsonMember(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

std::optional<QString> fontTextOrNull(const Json& j, const char* key) {
    const Json* v = fontJsonMember(j, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(v->get<std::string>());
}

// Only JSON integers pass: 1 is accepted, while 1.0, true and "1" throw.
std::optional<qint64> fontIntegerOrNull(const Json& j, const char* key) {
    const Json* v = fontJsonMember(j, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_number_integer()) throw std::runtime_error(std::string("\"") + key + "\" is not an integer");
    return v->get<qint64>();
}

// An absent value is written as an explicit null, so the key stays in the output and reads back as
// absent.
Json fontTextJson(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }
Json fontIntegerJson(const std::optional<qint64>& v) { return v ? Json(*v) : Json(nullptr); }
}  // namespace

// Strings skip dump() because it would add quotes and escapes. The number 12 gives "12" and true
// gives "true"; a missing value, JSON null and the string "null" cannot be told apart afterwards.
QString jsonValueText(const Json* value) {
    if (!value) return QStringLiteral("null");
    if (value->is_string()) return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump());
}

FontListData FontListData::fromJson(const Json& j) {
    if (!j.is_object()) throw std::runtime_error("a font record is not an object");
    FontListData d;
    // The id may arrive as a number or a string; 7 and "7" give the same text. The same holds for
    // userId and isCollection below.
    d.id = jsonValueText(fontJsonMember(j, "id"));
    d.fontName = fontTextOrNull(j, "fontName");
    d.family = fontTextOrNull(j, "family");
    d.language = fontTextOrNull(j, "language");
    d.urlPath = fontTextOrNull(j, "urlPath");
    d.suffix = fontTextOrNull(j, "suffix");
    d.remark = fontTextOrNull(j, "remark");
    d.cssInfo = fontTextOrNull(j, "cssInfo");
    d.isSingleLine = fontIntegerOrNull(j, "isSingleLine");
    d.isCharge = fontIntegerOrNull(j, "isCharge");
    d.userId = jsonValueText(fontJsonMember(j, "userId"));
    d.isCollection = jsonValueText(fontJsonMember(j, "isCollection"));
    d.logo = fontTextOrNull(j, "logo");
    d.fontLoalPath = fontTextOrNull(j, "fontLoalPath");
    d.type = fontTextOrNull(j, "type");
    return d;
}

Json FontListData::toJson() const {
    Json j = Json::object();
    // An id that was missing on reading is written as the string "null", not as JSON null.
    j["id"] = id.toStdString();
    j["family"] = fontTextJson(family);
    j["language"] = fontTextJson(language);
    j["remark"] = fontTextJson(remark);
    j["fontName"] = fontTextJson(fontName);
    j["urlPath"] = fontTextJson(urlPath);
    j["logo"] = fontTextJson(logo);
    j["suffix"] = fontTextJson(suffix);
    j["cssInfo"] = fontTextJson(cssInfo);
    j["isSingleLine"] = fontIntegerJson(isSingleLine);
    j["isCharge"] = fontIntegerJson(isCharge);
    j["userId"] = userId.toStdString();
    j["isCollection"] = isCollection.toStdString();
    j["fontLoalPath"] = fontTextJson(fontLoalPath);
    j["type"] = fontTextJson(type);
    return j;
}

Fontlist Fontlist::fromJson(const Json& j) {
    if (!j.is_object()) throw std::runtime_error("the font list is not an object");
    Fontlist f;
    f.code = jsonValueText(fontJsonMember(j, "code"));
    f.message = fontTextOrNull(j, "message");
    const Json* data = fontJsonMember(j, "data");
    if (data && !data->is_null()) {
        if (!data->is_array()) throw std::runtime_error("\"data\" is not a list");
        std::vector<FontListData> records;
        records.reserve(data->size());
        for (size_t i = 0; i < data->size(); ++i) {
            // The try sits inside the loop so that a bad record costs only itself: with three
            // records and a bad second one, the first and third are kept.
            try {
                records.push_back(FontListData::fromJson((*data)[i]));
            } catch (const std::exception& e) {
                Log::d(QStringLiteral("Fontlist"), QStringLiteral("font record %1 skipped: %2").arg(i).arg(QString::fromUtf8(e.what())));
            }
        }
        // An empty array, or one whose records were all skipped, gives a present but empty list;
        // only a missing or null "data" leaves it absent.
        f.data = std::move(records);
    }
    return f;
}

Json Fontlist::toJson() const {
    Json j = Json::object();
    j["code"] = code.toStdString();
    j["message"] = fontTextJson(message);
    // Absent data leaves the key out, unlike an absent message, which is written as null; both
    // read back as absent.
    if (data) {
        Json list = Json::array();
        for (const FontListData& d : *data) list.push_back(d.toJson());
        j["data"] = std::move(list);
    }
    return j;
}
