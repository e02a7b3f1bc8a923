/*
 * Turns the JSON of the library's replies into records and back. The small readers check the type
 * before they take a value, so the `fromJson` methods can read field by field without error
 * handling, and the `put` overloads are their counterpart for writing. Reply lists go through
 * `recordsOf`, which calls the record type's own `fromJson`; `Attr` uses it for its children as
 * well, so a tree is read by recursion.
 */
#include "pages/material/model/material_models.h"

namespace MaterialJson {

QString codeText(const Json& reply) {
    if (!reply.is_object()) return {};
    auto it = reply.find("code");
    if (it == reply.end()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // The integer 200 becomes "200", but 200.0 becomes "200.0" and does not pass `isSuccess`.
    if (it->is_number()) return QString::fromStdString(it->dump());
    return {};
}

bool isSuccess(const Json& reply) { return codeText(reply) == QLatin1String("200"); }

std::optional<QString> text(const Json& j, const char* key) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<int> integer(const Json& j, const char* key) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    // Strict on purpose of the type: neither "3" nor 3.0 is taken for the integer 3. The test must
    // come before `get`, which throws on a value of an unfitting type such as a string.
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    return int(it->get<long long>());
}

std::optional<bool> boolean(const Json& j, const char* key) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

QString joinKeys(const QStringList& keys) { return keys.join(QLatin1Char(',')); }

}  // namespace MaterialJson

namespace {

using MaterialJson::Json;

// Elements that are not strings are dropped without unsetting the list: ["a", 5, "b"] gives a and
// b. An empty array gives a list that is set but empty, unlike an absent key.
std::optional<QStringList> textList(const Json& j, const char* key) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return std::nullopt;
    QStringList out;
    for (const Json& e : *it)
        if (e.is_string()) out << QString::fromStdString(e.get<std::string>());
    return out;
}

// `j` is an ordered object, so the order of the `put` calls in a `toJson` is the order of the keys
// in the output.
void put(Json& j, const char* key, const std::optional<QString>& v) {
    if (v) j[key] = v->toStdString();
}
// Serves the int and bool fields. For texts and text lists the plain overloads win over the
// template, as those Qt types need converting first.
template <class T>
void put(Json& j, const char* key, const std::optional<T>& v) {
    if (v) j[key] = *v;
}
// A list that is set but empty is written as [], an unset one not at all, so the difference
// survives a round trip.
void put(Json& j, const char* key, const std::optional<QStringList>& v) {
    if (!v) return;
    Json list = Json::array();
    for (const QString& s : *v) list.push_back(s.toStdString());
    j[key] = std::move(list);
}

// Elements that are not objects are skipped: [{...}, null, {...}] gives two records, so a record's
// index need not match its element's. Anything but an array gives an empty list.
template <class R>
QList<R> recordsOf(const Json& list) {
    QList<R> out;
    if (!list.is_array()) return out;
    for (const Json& e : list)
        if (e.is_object()) out << R::fromJson(e);
    return out;
}

}  // namespace

using namespace MaterialJson;

// The type is tested first because `get` would throw on a string; `true` and "1" do not count as
// collected.
bool MaterialListRecords::isCollected() const { return isCollection.is_number_integer() && isCollection.get<long long>() == 1; }

MaterialListRecords MaterialListRecords::fromJson(const Json& j) {
    MaterialListRecords r;
    r.id = text(j, "id");
    r.name = text(j, "name");
    r.code = text(j, "code");
    r.price = text(j, "price");
    r.coverPicPath = text(j, "coverPicPath");
    r.designType = integer(j, "designType");
    r.isFree = integer(j, "isFree");
    // Kept exactly as sent, whatever its type, so `toJson` can return it unchanged. The key is
    // checked first because indexing a const object with a missing key is not allowed.
    if (j.is_object() && j.contains("isCollection")) r.isCollection = j["isCollection"];
    return r;
}

Json MaterialListRecords::toJson() const {
    Json j = Json::object();
    put(j, "id", id);
    put(j, "name", name);
    put(j, "code", code);
    put(j, "price", price);
    put(j, "coverPicPath", coverPicPath);
    put(j, "designType", designType);
    put(j, "isFree", isFree);
    // Null stands for both an absent key and a null that was sent; neither is written back.
    if (!isCollection.is_null()) j["isCollection"] = isCollection;
    return j;
}

MaterialSubjectData MaterialSubjectData::fromJson(const Json& j) {
    MaterialSubjectData r;
    r.id = text(j, "id");
    r.name = text(j, "name");
    r.icon = text(j, "icon");
    r.description = text(j, "description");
    r.mateCount = integer(j, "mateCount");
    r.sort = integer(j, "sort");
    r.attrIds = textList(j, "attrIds");
    return r;
}

Json MaterialSubjectData::toJson() const {
    Json j = Json::object();
    put(j, "id", id);
    put(j, "name", name);
    put(j, "icon", icon);
    put(j, "description", description);
    put(j, "mateCount", mateCount);
    put(j, "sort", sort);
    put(j, "attrIds", attrIds);
    return j;
}

MaterialBannerData MaterialBannerData::fromJson(const Json& j) {
    MaterialBannerData r;
    r.id = text(j, "id");
    r.name = text(j, "name");
    r.picPath = text(j, "picPath");
    r.link = text(j, "link");
    r.attrIds = textList(j, "attrIds");
    return r;
}

Json MaterialBannerData::toJson() const {
    Json j = Json::object();
    put(j, "id", id);
    put(j, "name", name);
    put(j, "picPath", picPath);
    put(j, "link", link);
    put(j, "attrIds", attrIds);
    return j;
}

Attr Attr::fromJson(const Json& j) {
    Attr r;
    r.id = text(j, "id");
    r.parentId = text(j, "parentId");
    if (j.is_object()) {
        auto it = j.find("children");
        // Reads the subtree by calling `fromJson` for each child. An empty array gives a node with
        // a set but empty list, while a value that is no array leaves `children` unset.
        if (it != j.end() && it->is_array()) r.children = recordsOf<Attr>(*it);
    }
    r.hasChildren = boolean(j, "hasChildren");
    r.title = text(j, "title");
    r.key = text(j, "key");
    r.value = text(j, "value");
    return r;
}

Json Attr::toJson() const {
    Json j = Json::object();
    put(j, "id", id);
    put(j, "parentId", parentId);
    if (children) {
        Json list = Json::array();
        for (const Attr& c : *children) list.push_back(c.toJson());
        j["children"] = std::move(list);
    }
    put(j, "hasChildren", hasChildren);
    put(j, "title", title);
    put(j, "key", key);
    put(j, "value", value);
    return j;
}

// Filled by position, so the order here must match the order of the members in the struct.
DesignType DesignType::fromJson(const Json& j) { return {text(j, "dictKey"), text(j, "dictValue")}; }

Json DesignType::toJson() const {
    Json j = Json::object();
    put(j, "dictKey", dictKey);
    put(j, "dictValue", dictValue);
    return j;
}

MaterialInfo MaterialInfo::fromJson(const Json& j) {
    MaterialInfo r;
    r.id = text(j, "id");
    r.name = text(j, "name");
    r.description = text(j, "description");
    r.price = text(j, "price");
    r.isFree = integer(j, "isFree");
    r.author = text(j, "author");
    r.coverPicPath = text(j, "coverPicPath");
    // Other types than in the list record: the favourite flag must be a JSON boolean here, so a 1
    // leaves it unset, and `designType` is text instead of an integer.
    r.isCollection = boolean(j, "isCollection");
    r.createTime = text(j, "createTime");
    r.designType = text(j, "designType");
    return r;
}

Json MaterialInfo::toJson() const {
    Json j = Json::object();
    put(j, "id", id);
    put(j, "name", name);
    put(j, "description", description);
    put(j, "price", price);
    put(j, "isFree", isFree);
    put(j, "author", author);
    put(j, "coverPicPath", coverPicPath);
    put(j, "isCollection", isCollection);
    put(j, "createTime", createTime);
    put(j, "designType", designType);
    return j;
}

MaterialDetail MaterialDetail::fromJson(const Json& j) {
    MaterialDetail r;
    r.code = codeText(j);
    if (j.is_object()) {
        auto it = j.find("data");
        // Without an object under `data` the field stays unset, while code and message are still
        // read, so an error reply keeps its reason.
        if (it != j.end() && it->is_object()) r.data = MaterialInfo::fromJson(*it);
    }
    r.msg = text(j, "msg");
    r.success = boolean(j, "success");
    return r;
}

Json MaterialDetail::toJson() const {
    Json j = Json::object();
    // `code` and `data` are written in any case, the latter as null when unset. A code that came
    // as the number 200 goes out as the text "200".
    j["code"] = code.toStdString();
    j["data"] = data ? data->toJson() : Json();
    put(j, "msg", msg);
    put(j, "success", success);
    return j;
}

// `recordsOf` is local to this file, so a new record type needs a wrapper like these before other
// code can read lists of it.
QList<MaterialListRecords> materialRecordsOf(const Json& list) { return recordsOf<MaterialListRecords>(list); }
QList<MaterialSubjectData> subjectsOf(const Json& list) { return recordsOf<MaterialSubjectData>(list); }
QList<MaterialBannerData> bannersOf(const Json& list) { return recordsOf<MaterialBannerData>(list); }
QList<DesignType> designTypesOf(const Json& list) { return recordsOf<DesignType>(list); }
QList<Attr> attrsOf(const Json& list) { return recordsOf<Attr>(list); }
