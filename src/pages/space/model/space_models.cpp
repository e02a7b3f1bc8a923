/*
 * Turns the cloud space's JSON answers into records with optional fields, and records back into
 * JSON. The SpaceJson helpers judge a reply and take out its `data`; the list readers then go
 * through the elements and call each record's fromJson(). Two ways of reading exist side by side:
 * the typed one loses a single field on a mismatch, while the strict one, through StrictReader,
 * loses the whole list. Both use fitsInt(), so they agree on what counts as an integer. Writing
 * goes through orNull(), which turns an absent field into null.
 */
#include "pages/space/model/space_models.h"

#include <limits>

namespace SpaceJson {

// Adds to the `code` check that `success` is a real boolean: the text "true" or the number 1
// fails. A reply with code "200" and success false therefore passes isAddressSuccess() but not
// this.
bool isSuccess(const Json& reply) {
    if (!isAddressSuccess(reply)) return false;
    auto it = reply.find("success");
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

bool isAddressSuccess(const Json& reply) { return MaterialJson::isSuccess(reply); }

QString message(const Json& reply) {
    // The test is for presence, not content: whenever `msg` could be read as text, `message` is
    // not looked at.
    if (auto m = MaterialJson::text(reply, "msg")) return *m;
    return MaterialJson::text(reply, "message").value_or(QString());
}

// Returns a copy, so the result does not depend on the reply's lifetime. A null result reads as an
// empty list in spaceFoldersOf() and as a rejected answer in the strict readers.
Json data(const Json& reply) {
    if (!reply.is_object()) return nullptr;
    auto it = reply.find("data");
    return it == reply.end() ? Json() : *it;
}

}  // namespace SpaceJson

using SpaceJson::Json;

namespace {

std::optional<QString> typedText(const Json& j, const char* key) { return MaterialJson::text(j, key); }

bool fitsInt(const Json& v) {
    // Must come first, because is_number_integer() is also true for unsigned values. Read as long
    // long, 18446744073709551615 would become -1 and pass the range check below.
    if (v.is_number_unsigned()) return v.get<unsigned long long>() <= unsigned(std::numeric_limits<int>::max());
    // Booleans and floating point numbers stop here, so 3.0 is refused although its value is
    // whole. For the rest, 2147483647 fits and 2147483648 does not.
    if (!v.is_number_integer()) return false;
    const long long n = v.get<long long>();
    return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
}

// Absent covers four cases: no object, no such key, another type, or a number outside the range of
// int. None of them is turned into 0.
std::optional<int> typedInt(const Json& j, const char* key) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end() || !fitsInt(*it)) return std::nullopt;
    return int(it->get<long long>());
}

// Strict reading: an absent key or null leaves the field absent; another type spoils the record.
struct StrictReader {
    // Borrowed, so the JSON element must outlive the reader. Callers check first that it is an
    // object; otherwise each lookup would find nothing and the record would pass as merely empty.
    const Json& j;
    // Goes from true to false and never back. A caller can read all fields and test once at the
    // end, but needs a new reader for each record.
    bool ok = true;

    std::optional<QString> text(const char* key) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return std::nullopt;
        if (!it->is_string()) {
            ok = false;
            return std::nullopt;
        }
        return QString::fromStdString(it->get<std::string>());
    }
    std::optional<int> integer(const char* key) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return std::nullopt;
        // A number too large for int counts as a wrong type: a `fileSize` of 3000000000 spoils the
        // record here, while typedInt() would only leave the field absent.
        if (!fitsInt(*it)) {
            ok = false;
            return std::nullopt;
        }
        return int(it->get<long long>());
    }
};

template <class T>
Json orNull(const std::optional<T>& v) {
    if (!v) return nullptr;
    // The JSON library has no conversion of its own for QString, so text goes out as a UTF-8
    // std::string. The branch is chosen at compile time, since toStdString() would not compile for
    // int.
    if constexpr (std::is_same_v<T, QString>) return v->toStdString();
    else return *v;
}

}  // namespace

QString spaceTypeOf(SpaceSelectedType type) {
    return type == SpaceSelectedType::pngLibrary ? QStringLiteral("1") : QStringLiteral("0");
}

// --- capacity -------------------------------------------------------------------------------------

UserSpaceCapacity UserSpaceCapacity::fromJson(const Json& j) {
    // Anything but an object gives a capacity with each field absent, which is distinct from a
    // count of 0.
    UserSpaceCapacity c;
    c.materialQuantity = typedInt(j, "materialQuantity");
    c.materialCount = typedInt(j, "materialCount");
    c.imgQuantity = typedInt(j, "imgQuantity");
    c.imgCount = typedInt(j, "imgCount");
    return c;
}

Json UserSpaceCapacity::toJson() const {
    // The JSON type is an ordered one, so the order of these assignments is the order of the keys
    // in the output. Moving a line changes the text that is written.
    Json j = Json::object();
    j["materialQuantity"] = orNull(materialQuantity);
    j["materialCount"] = orNull(materialCount);
    j["imgQuantity"] = orNull(imgQuantity);
    j["imgCount"] = orNull(imgCount);
    return j;
}

// --- folders --------------------------------------------------------------------------------------

UserSpaceFoldersModel UserSpaceFoldersModel::fromJson(const Json& j) {
    UserSpaceFoldersModel f;
    f.id = typedText(j, "id");
    f.userId = typedText(j, "userId");
    f.parentId = typedText(j, "parentId");
    f.spaceName = typedText(j, "spaceName");
    f.isRoot = typedInt(j, "isRoot");
    f.createTime = typedText(j, "createTime");
    f.updateTime = typedText(j, "updateTime");
    return f;
}

Json UserSpaceFoldersModel::toJson() const {
    Json j = Json::object();
    j["id"] = orNull(id);
    j["userId"] = orNull(userId);
    j["parentId"] = orNull(parentId);
    j["spaceName"] = orNull(spaceName);
    j["isRoot"] = orNull(isRoot);
    j["createTime"] = orNull(createTime);
    j["updateTime"] = orNull(updateTime);
    return j;
}

// --- files ----------------------------------------------------------------------------------------

UserSpaceFileSourceModel UserSpaceFileSourceModel::fromJson(const Json& j) {
    UserSpaceFileSourceModel f;
    f.id = typedText(j, "id");
    f.createUser = typedInt(j, "createUser");
    f.createDept = typedInt(j, "createDept");
    f.createTime = typedText(j, "createTime");
    f.updateUser = typedInt(j, "updateUser");
    f.updateTime = typedText(j, "updateTime");
    f.status = typedInt(j, "status");
    f.isDeleted = typedInt(j, "isDeleted");
    f.userId = typedText(j, "userId");
    f.spaceId = typedText(j, "spaceId");
    f.fileType = typedInt(j, "fileType");
    f.ossCode = typedText(j, "ossCode");
    f.fileName = typedText(j, "fileName");
    f.fileNameSave = typedText(j, "fileNameSave");
    f.filePath = typedText(j, "filePath");
    f.coverPicPath = typedText(j, "coverPicPath");
    f.fileSize = typedInt(j, "fileSize");
    f.fileStatus = typedInt(j, "fileStatus");
    f.trashOperateTime = typedText(j, "trashOperateTime");
    f.fileSuffix = typedText(j, "fileSuffix");
    f.trashRoot = typedInt(j, "trashRoot");
    return f;
}

Json UserSpaceFileSourceModel::toJson() const {
    Json j = Json::object();
    j["id"] = orNull(id);
    j["createUser"] = orNull(createUser);
    j["createDept"] = orNull(createDept);
    j["createTime"] = orNull(createTime);
    j["updateUser"] = orNull(updateUser);
    j["updateTime"] = orNull(updateTime);
    j["status"] = orNull(status);
    j["isDeleted"] = orNull(isDeleted);
    j["userId"] = orNull(userId);
    j["spaceId"] = orNull(spaceId);
    j["fileType"] = orNull(fileType);
    j["ossCode"] = orNull(ossCode);
    j["fileName"] = orNull(fileName);
    j["fileNameSave"] = orNull(fileNameSave);
    j["filePath"] = orNull(filePath);
    j["coverPicPath"] = orNull(coverPicPath);
    j["fileSize"] = orNull(fileSize);
    j["fileStatus"] = orNull(fileStatus);
    j["trashOperateTime"] = orNull(trashOperateTime);
    j["fileSuffix"] = orNull(fileSuffix);
    j["trashRoot"] = orNull(trashRoot);
    return j;
}

// --- recycle bin ----------------------------------------------------------------------------------

UserSpaceTrashListModel UserSpaceTrashListModel::fromJson(const Json& j) {
    UserSpaceTrashListModel t;
    t.id = typedText(j, "id");
    t.fileType = typedInt(j, "fileType");
    t.spaceName = typedText(j, "spaceName");
    t.fileSize = typedInt(j, "fileSize");
    t.fileConvertSize = typedText(j, "fileConvertSize");
    t.filePath = typedText(j, "filePath");
    t.coverPicPath = typedText(j, "coverPicPath");
    t.trashOperateTime = typedText(j, "trashOperateTime");
    t.isFile = typedInt(j, "isFile");
    t.day = typedText(j, "day");
    return t;
}

Json UserSpaceTrashListModel::toJson() const {
    Json j = Json::object();
    j["id"] = orNull(id);
    j["fileType"] = orNull(fileType);
    j["spaceName"] = orNull(spaceName);
    j["fileSize"] = orNull(fileSize);
    j["fileConvertSize"] = orNull(fileConvertSize);
    j["filePath"] = orNull(filePath);
    j["coverPicPath"] = orNull(coverPicPath);
    j["trashOperateTime"] = orNull(trashOperateTime);
    j["isFile"] = orNull(isFile);
    j["day"] = orNull(day);
    return j;
}

// The caller learns only that the record was refused, not which field was at fault.
std::optional<UserSpaceTrashChildModel> UserSpaceTrashChildModel::fromJson(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    StrictReader r{j};
    UserSpaceTrashChildModel c;
    c.id = r.text("id");
    // Text here, but an integer in UserSpaceTrashListModel. The number 1 spoils this record, and
    // the text "1" would leave the field absent in the other.
    c.fileType = r.text("fileType");
    c.fileNameSave = r.text("fileNameSave");
    c.fileName = r.text("fileName");
    c.filePath = r.text("filePath");
    c.coverPicPath = r.text("coverPicPath");
    c.fileSize = r.integer("fileSize");
    c.fileConvertSize = r.text("fileConvertSize");
    c.fileSuffix = r.text("fileSuffix");
    if (!r.ok) return std::nullopt;
    return c;
}

// The nulls written for absent fields are accepted by the strict reader, so a written record can
// be read back.
Json UserSpaceTrashChildModel::toJson() const {
    Json j = Json::object();
    j["id"] = orNull(id);
    j["fileType"] = orNull(fileType);
    j["fileNameSave"] = orNull(fileNameSave);
    j["fileName"] = orNull(fileName);
    j["filePath"] = orNull(filePath);
    j["coverPicPath"] = orNull(coverPicPath);
    j["fileSize"] = orNull(fileSize);
    j["fileConvertSize"] = orNull(fileConvertSize);
    j["fileSuffix"] = orNull(fileSuffix);
    return j;
}

// --- lists ----------------------------------------------------------------------------------------

QList<UserSpaceFoldersModel> spaceFoldersOf(const Json& data) {
    QList<UserSpaceFoldersModel> out;
    if (!data.is_array()) return out;
    for (const Json& e : data) {
        if (!e.is_object()) continue;
        // The comparison below is false for an absent mark. With `isRoot` 0 the folder is listed;
        // with 1, null, the text "0" or 0.0 it is not.
        UserSpaceFoldersModel f = UserSpaceFoldersModel::fromJson(e);
        // Roots are never listed; an element without an integer mark cannot be told from one.
        if (f.isRoot == 0) out << std::move(f);
    }
    return out;
}

// An answer that is not an array looks the same as an empty one. An object with none of the known
// keys still becomes a record, with its fields absent.
QList<UserSpaceFileSourceModel> spaceFilesOf(const Json& list) {
    QList<UserSpaceFileSourceModel> out;
    if (!list.is_array()) return out;
    for (const Json& e : list)
        if (e.is_object()) out << UserSpaceFileSourceModel::fromJson(e);
    return out;
}

QList<UserSpaceTrashListModel> spaceTrashOf(const Json& list) {
    QList<UserSpaceTrashListModel> out;
    if (!list.is_array()) return out;
    for (const Json& e : list)
        if (e.is_object()) out << UserSpaceTrashListModel::fromJson(e);
    return out;
}

// An empty array gives an empty list, which is different from no list at all.
std::optional<QList<UserSpaceTrashChildModel>> spaceTrashChildrenOf(const Json& list) {
    if (!list.is_array()) return std::nullopt;
    QList<UserSpaceTrashChildModel> out;
    for (const Json& e : list) {
        auto c = UserSpaceTrashChildModel::fromJson(e);
        // Records already collected are dropped too, so a partial list is never returned.
        if (!c) return std::nullopt;
        out << std::move(*c);
    }
    return out;
}

std::optional<QList<MaterialListRecords>> spaceCollectOf(const Json& list) {
    if (!list.is_array()) return std::nullopt;
    QList<MaterialListRecords> out;
    for (const Json& e : list) {
        // Unlike the typed lists, an element that is not an object is not skipped but ends the
        // reading.
        if (!e.is_object()) return std::nullopt;
        StrictReader r{e};
        MaterialListRecords m;
        m.id = r.text("id");
        m.name = r.text("name");
        m.code = r.text("code");
        m.price = r.text("price");
        m.coverPicPath = r.text("coverPicPath");
        m.designType = r.integer("designType");
        m.isFree = r.integer("isFree");
        // Taken over without a type check, so it cannot spoil the record. An absent key and an
        // explicit null both end up as null.
        auto it = e.find("isCollection");
        m.isCollection = it == e.end() ? Json() : *it;
        if (!r.ok) return std::nullopt;
        out << std::move(m);
    }
    return out;
}
