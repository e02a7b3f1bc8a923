/*
 * Reads and writes one cut mode and derives the page size and request type from it. Reading turns
 * values of any kind into text rather than rejecting them.
 */
#include "core/metadata/pattern_info_model.h"

#include <QList>
#include <nlohmann/json.hpp>

#include "core/metadata/material_models.h"

using Json = nlohmann::ordered_json;

using MaterialJson::orNull;

PatternInfoModel PatternInfoModel::fromJson(const Json& j) {
    PatternInfoModel m;
    // Here the fields stay absent, whereas an empty object gives fields holding the text "null".
    if (!j.is_object()) return m;
    const auto text = [&](const char* key) {
        const auto it = j.find(key);
        return MaterialJson::textForm(it == j.end() ? nullptr : &*it);
    };
    m.id = text("id");
    m.createTime = text("createTime");
    m.name = text("name");
    m.code = text("code");
    m.type = text("type");
    m.status = text("status");
    const auto r = j.find("remark");
    // A missing remark is present but empty, so it is written back as "" and not as null.
    m.remark = r == j.end() || r->is_null() ? QString() : MaterialJson::textForm(&*r);
    return m;
}

Json PatternInfoModel::toJson() const {
    Json j = Json::object();
    j["id"] = orNull(id);
    j["createTime"] = orNull(createTime);
    j["name"] = orNull(name);
    j["code"] = orNull(code);
    j["type"] = orNull(type);
    j["remark"] = orNull(remark);
    j["status"] = orNull(status);
    return j;
}

// Width comes first, then height. A mode without a code is not printable and gets the mat.
QList<double> CutModeEx::dimensions(const PatternInfoModel& mode) {
    if (mode.isPrintable()) return {595.3, 841.9};
    // The 12-inch mat in points as the page has always sent it, not 864.
    return {863.9999999999882, 863.9999999999882};
}

// Any value other than "1" counts as cutting.
QString TypeStringEx::cutModeType(const QString& type) {
    return type == QStringLiteral("1") ? QStringLiteral("PAINTING") : QStringLiteral("CUTTING");
}
