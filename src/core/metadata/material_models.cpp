/*
 * Reads the material service's replies into records and writes records back as JSON. Fields pass
 * through one checked text reader, whose exception is not caught here, so a wrongly typed field in
 * a size, brand or material entry fails the whole reply. A shared template reads most envelopes;
 * the pattern reply adds a lenient case before it, and the material type reply treats its code
 * differently. Records write absent text fields as null, which reads back as absent.
 */
#include "core/metadata/material_models.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using MaterialJson::orNull;

namespace {

// The text under `key`; none when missing or null; any other kind fails the whole reply.
std::optional<QString> text(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (!it->is_string())
        throw JsonDecodeError(std::string("\"") + key + "\" is not a text: " + it->dump());
    return QString::fromStdString(it->get<std::string>());
}

// Records read from null are empty; from anything but an object the reply fails.
bool readable(const Json& j, const char* what) {
    // False tells the caller to return its still empty record at once, before any field lookup.
    if (j.is_null()) return false;
    if (!j.is_object()) throw JsonDecodeError(std::string(what) + " is not an object: " + j.dump());
    return true;
}

// A missing or null "data" gives no list, while [] gives an empty one. A null entry still becomes
// a record with absent fields, so the list holds no null pointers.
template <class Model>
std::optional<QList<std::shared_ptr<Model>>> readList(const Json& j) {
    const auto it = j.find("data");
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (!it->is_array()) throw JsonDecodeError("\"data\" is not a list: " + it->dump());
    QList<std::shared_ptr<Model>> list;
    for (const Json& e : *it) list.append(std::make_shared<Model>(Model::fromJson(e)));
    return list;
}

// A missing code becomes the text "null", so envelopes filled from here have a code present.
QString codeText(const Json& j) {
    const auto it = j.find("code");
    return MaterialJson::textForm(it == j.end() ? nullptr : &*it);
}

template <class Envelope>
Envelope readEnvelope(const Json& j) {
    if (!j.is_object()) throw JsonDecodeError("reply is not an object");
    Envelope e;
    e.code = codeText(j);
    // Called only for its check: the message is not kept, but one that is neither text nor null
    // still fails the reply.
    text(j, "message");
    // Works out the record type from the envelope's own field: optional list, then shared pointer,
    // then record. decltype does not evaluate its operand, so the empty optional is not
    // dereferenced.
    e.data = readList<typename std::remove_reference_t<decltype(*e.data)>::value_type::element_type>(j);
    return e;
}

}  // namespace

Json MaterialJson::orNull(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(); }

// Accepts a code sent either way: the number 200 and the string "200" both give "200".
QString MaterialJson::textForm(const Json* v) {
    if (!v || v->is_null()) return QStringLiteral("null");
    if (v->is_string()) return QString::fromStdString(v->get<std::string>());
    return QString::fromStdString(v->dump());
}

MaterialSizeModel MaterialSizeModel::fromJson(const Json& j) {
    MaterialSizeModel m;
    if (!readable(j, "size")) return m;
    m.id = text(j, "id");
    m.scantlingName = text(j, "scantlingName");
    m.inch = text(j, "inch");
    m.centimeter = text(j, "centimeter");
    m.millimeter = text(j, "millimeter");
    m.materialType = text(j, "materialType");
    return m;
}

Json MaterialSizeModel::toJson() const {
    Json j = Json::object();
    j["id"] = orNull(id);
    j["scantlingName"] = orNull(scantlingName);
    j["inch"] = orNull(inch);
    j["centimeter"] = orNull(centimeter);
    j["millimeter"] = orNull(millimeter);
    j["materialType"] = orNull(materialType);
    return j;
}

MaterialCutVOModel MaterialCutVOModel::fromJson(const Json& j) {
    MaterialCutVOModel m;
    if (!readable(j, "parameter entry")) return m;
    m.materialKey = text(j, "materialKey");
    m.value = text(j, "value");
    m.materialId = text(j, "materialId");
    return m;
}

Json MaterialCutVOModel::toJson() const {
    Json j = Json::object();
    j["materialKey"] = orNull(materialKey);
    j["value"] = orNull(value);
    j["materialId"] = orNull(materialId);
    return j;
}

MaterialInfoModel MaterialInfoModel::fromJson(const Json& j) {
    MaterialInfoModel m;
    if (!readable(j, "material")) return m;
    m.id = text(j, "id");
    m.materialName = text(j, "materialName");
    if (const auto it = j.find("materialCutVO"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw JsonDecodeError("\"materialCutVO\" is not a list: " + it->dump());
        // Filled aside and moved in when complete, so the field is set only after each entry has
        // been read.
        QList<MaterialCutVOModel> list;
        for (const Json& e : *it) list.append(MaterialCutVOModel::fromJson(e));
        m.materialCutVO = std::move(list);
    }
    m.typeName = text(j, "typeName");
    m.remark = text(j, "remark");
    return m;
}

Json MaterialInfoModel::toJson() const {
    Json j = Json::object();
    j["id"] = orNull(id);
    j["materialName"] = orNull(materialName);
    j["typeName"] = orNull(typeName);
    // An absent list leaves the key out, whereas the absent text fields are written as null.
    if (materialCutVO) {
        Json list = Json::array();
        for (const auto& e : *materialCutVO) list.push_back(e.toJson());
        j["materialCutVO"] = std::move(list);
    }
    j["remark"] = orNull(remark);
    return j;
}

// The first matching entry decides, even when its value is absent: with two entries under one key
// holding "5" and "7" the answer is "5". An entry without a key matches nothing, because an absent
// optional never equals a text.
std::optional<QString> MaterialInfoEx::materialParameterValue(const MaterialInfoModel& m, const QString& key) {
    if (!m.materialCutVO) return std::nullopt;
    for (const auto& e : *m.materialCutVO) {
        if (e.materialKey == key) return e.value;
    }
    return std::nullopt;
}

BrandInfoModel BrandInfoModel::fromJson(const Json& j) {
    BrandInfoModel m;
    if (!readable(j, "brand")) return m;
    m.id = text(j, "id");
    m.brandName = text(j, "brandName");
    // Accepted but not kept; "status" and "isDeleted" may be of any kind.
    for (const char* k : {"createUser", "createDept", "createTime", "updateUser", "updateTime", "remark"}) text(j, k);
    return m;
}

// Only the two kept fields are written, so a brand read and written again loses the other keys of
// the reply.
Json BrandInfoModel::toJson() const {
    Json j = Json::object();
    j["id"] = orNull(id);
    j["brandName"] = orNull(brandName);
    return j;
}

MaterialSizeResponseModel MaterialSizeResponseModel::fromJson(const Json& j) {
    return readEnvelope<MaterialSizeResponseModel>(j);
}

BrandResponseModel BrandResponseModel::fromJson(const Json& j) { return readEnvelope<BrandResponseModel>(j); }

// A reply that is not an object gives the code "null" and no data instead of throwing. An object
// takes the strict path, so a wrongly typed message or data still throws.
PatternResponseModel PatternResponseModel::fromJson(const Json& j) {
    PatternResponseModel e;
    if (!j.is_object()) {
        e.code = QStringLiteral("null");
        return e;
    }
    return readEnvelope<PatternResponseModel>(j);
}

// Differs from the shared envelope reader in its code, which stays absent when missing or null
// instead of becoming the text "null".
MaterialTypeResponseModel MaterialTypeResponseModel::fromJson(const Json& j) {
    if (!j.is_object()) throw JsonDecodeError("reply is not an object");
    MaterialTypeResponseModel e;
    if (const auto it = j.find("code"); it != j.end() && !it->is_null()) e.code = MaterialJson::textForm(&*it);
    if (j.contains("message")) text(j, "message");
    e.data = readList<MaterialInfoModel>(j);
    return e;
}
