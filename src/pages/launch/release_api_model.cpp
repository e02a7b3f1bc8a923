/*
 * Turns the version query's JSON into optional fields and back. The outer decoder hands a non-null
 * "data" to the version decoder, and both throw std::runtime_error on a wrong container or code,
 * so a caller gets a whole model or an exception. Text fields are lenient.
 */
#include "pages/launch/release_api_model.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {

// Missing and null both give nullopt, so callers cannot tell them apart. A value of another kind
// keeps its JSON text: the number 12 becomes "12" and true becomes "true".
std::optional<QString> versionText(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

void putVersionText(Json& j, const char* key, const std::optional<QString>& v) {
    // An empty optional is written as an explicit null, so the key stays in the output.
    if (v) j[key] = v->toStdString();
    else j[key] = nullptr;
}

}  // namespace

VersionModel VersionModel::fromJson(const Json& j) {
    if (!j.is_object()) throw std::runtime_error("data is not an object");
    VersionModel m;
    m.softwareType = versionText(j, "softwareType");
    m.downloadUrl = versionText(j, "downloadUrl");
    m.incPkgDownloadUrl = versionText(j, "incPkgDownloadUrl");
    // A missing or null list leaves the optional empty, while [] gives a list that is set but has
    // no entries.
    if (auto it = j.find("versionList"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw std::runtime_error("versionList is not a list");
        QStringList list;
        for (const auto& e : *it) list << (e.is_string() ? QString::fromStdString(e.get<std::string>()) : QString::fromStdString(e.dump()));
        m.versionList = list;
    }
    m.versionDesc = versionText(j, "versionDesc");
    m.englishVersionDesc = versionText(j, "englishVersionDesc");
    m.createTime = versionText(j, "createTime");
    m.downloadName = versionText(j, "downloadName");
    m.incPkgDownloadName = versionText(j, "incPkgDownloadName");
    m.incPkgSha256 = versionText(j, "incPkgSha256");
    return m;
}

Json VersionModel::toJson() const {
    Json j = Json::object();
    putVersionText(j, "softwareType", softwareType);
    putVersionText(j, "downloadUrl", downloadUrl);
    putVersionText(j, "incPkgDownloadUrl", incPkgDownloadUrl);
    // Unlike the text fields, an empty optional here leaves the key out instead of writing null.
    if (versionList) {
        Json list = Json::array();
        for (const auto& v : *versionList) list.push_back(v.toStdString());
        j["versionList"] = list;
    }
    putVersionText(j, "versionDesc", versionDesc);
    putVersionText(j, "englishVersionDesc", englishVersionDesc);
    putVersionText(j, "createTime", createTime);
    putVersionText(j, "downloadName", downloadName);
    putVersionText(j, "incPkgDownloadName", incPkgDownloadName);
    return j;
}

ReleaseApiModel ReleaseApiModel::fromJson(const Json& j) {
    if (!j.is_object()) throw std::runtime_error("the answer is not an object");
    ReleaseApiModel m;
    if (auto it = j.find("code"); it != j.end() && !it->is_null()) {
        // 200.0 and "200" are not integers: the body does not fit the record.
        if (!it->is_number_integer()) throw std::runtime_error("code is not an integer");
        m.code = it->get<long long>();
    }
    // A value that is not a boolean is passed over and leaves `success` empty, where a code of the
    // wrong kind throws.
    if (auto it = j.find("success"); it != j.end() && it->is_boolean()) m.success = it->get<bool>();
    if (auto it = j.find("data"); it != j.end() && !it->is_null()) m.data = VersionModel::fromJson(*it);
    m.msg = versionText(j, "msg");
    return m;
}

Json ReleaseApiModel::toJson() const {
    Json j = Json::object();
    if (code) j["code"] = *code;
    else j["code"] = nullptr;
    if (success) j["success"] = *success;
    else j["success"] = nullptr;
    if (data) j["data"] = data->toJson();
    putVersionText(j, "msg", msg);
    return j;
}

QString ReleaseApiModel::toJsonText() const { return QString::fromStdString(toJson().dump()); }
