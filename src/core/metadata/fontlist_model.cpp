#include "core/metadata/fontlist_model.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "foundation/log/log.h"

using Json = nlohmann::ordered_json;

namespace {
const Json* member(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

std::optional<QString> textOrNull(const Json& j, const char* key) {
    const Json* v = member(j, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> integerOrNull(const Json& j, const char* key) {
    const Json* v = member(j, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_number_integer()) throw std::runtime_error(std::string("\"") + key + "\" is not an integer");
    return v->get<qint64>();
}

Json textJson(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }
Json integerJson(const std::optional<qint64>& v) { return v ? Json(*v) : Json(nullptr); }
}  // namespace

QString jsonValueText(const Json* value) {
    if (!value) return QStringLiteral("null");
    if (value->is_string()) return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump());
}

FontListData FontListData::fromJson(const Json& j) {
    if (!j.is_object()) throw std::runtime_error("a font record is not an object");
    FontListData d;
    d.id = jsonValueText(member(j, "id"));
    d.fontName = textOrNull(j, "fontName");
    d.family = textOrNull(j, "family");
    d.language = textOrNull(j, "language");
    d.urlPath = textOrNull(j, "urlPath");
    d.suffix = textOrNull(j, "suffix");
    d.remark = textOrNull(j, "remark");
    d.cssInfo = textOrNull(j, "cssInfo");
    d.isSingleLine = integerOrNull(j, "isSingleLine");
    d.isCharge = integerOrNull(j, "isCharge");
    d.userId = jsonValueText(member(j, "userId"));
    d.isCollection = jsonValueText(member(j, "isCollection"));
    d.logo = textOrNull(j, "logo");
    d.fontLoalPath = textOrNull(j, "fontLoalPath");
    d.type = textOrNull(j, "type");
    return d;
}

Json FontListData::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["family"] = textJson(family);
    j["language"] = textJson(language);
    j["remark"] = textJson(remark);
    j["fontName"] = textJson(fontName);
    j["urlPath"] = textJson(urlPath);
    j["logo"] = textJson(logo);
    j["suffix"] = textJson(suffix);
    j["cssInfo"] = textJson(cssInfo);
    j["isSingleLine"] = integerJson(isSingleLine);
    j["isCharge"] = integerJson(isCharge);
    j["userId"] = userId.toStdString();
    j["isCollection"] = isCollection.toStdString();
    j["fontLoalPath"] = textJson(fontLoalPath);
    j["type"] = textJson(type);
    return j;
}

Fontlist Fontlist::fromJson(const Json& j) {
    if (!j.is_object()) throw std::runtime_error("the font list is not an object");
    Fontlist f;
    f.code = jsonValueText(member(j, "code"));
    f.message = textOrNull(j, "message");
    const Json* data = member(j, "data");
    if (data && !data->is_null()) {
        if (!data->is_array()) throw std::runtime_error("\"data\" is not a list");
        std::vector<FontListData> records;
        records.reserve(data->size());
        for (size_t i = 0; i < data->size(); ++i) {
            try {
                records.push_back(FontListData::fromJson((*data)[i]));
            } catch (const std::exception& e) {
                Log::d(QStringLiteral("Fontlist"), QStringLiteral("font record %1 skipped: %2").arg(i).arg(QString::fromUtf8(e.what())));
            }
        }
        f.data = std::move(records);
    }
    return f;
}

Json Fontlist::toJson() const {
    Json j = Json::object();
    j["code"] = code.toStdString();
    j["message"] = textJson(message);
    if (data) {
        Json list = Json::array();
        for (const FontListData& d : *data) list.push_back(d.toJson());
        j["data"] = std::move(list);
    }
    return j;
}
