#pragma once
// The cloud space's wire records. Most are read typed: a key keeps its value only when the JSON
// type is the field's own (3 is not "3"), anything else leaves that one field absent. The files of
// a trashed folder and the favourites are read strictly: one value of another type rejects the
// whole answer. Writers give every key in table order, null for an absent field.
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "pages/material/model/material_models.h"
#include "theme/app_constants.h"  // SpaceSelectedType: the section of the page that is shown

namespace SpaceJson {
using Json = nlohmann::ordered_json;
// The cloud space's success: `code` as text "200" and `success` the boolean true.
bool isSuccess(const Json& reply);
// The two address calls look at `code` only.
bool isAddressSuccess(const Json& reply);
// `msg`, else `message`, else "".
QString message(const Json& reply);
// `data` of the reply, null when absent.
Json data(const Json& reply);
}  // namespace SpaceJson

// The "fileType" / "spaceType" value a section sends: "1" for AI pictures, "0" otherwise.
QString spaceTypeOf(SpaceSelectedType type);

struct UserSpaceCapacity {
    std::optional<int> materialQuantity, materialCount, imgQuantity, imgCount;

    static UserSpaceCapacity fromJson(const SpaceJson::Json& j);
    SpaceJson::Json toJson() const;
    bool operator==(const UserSpaceCapacity&) const = default;
};

struct UserSpaceFoldersModel {
    std::optional<QString> id, userId, parentId, spaceName;
    std::optional<int> isRoot;
    std::optional<QString> createTime, updateTime;

    static UserSpaceFoldersModel fromJson(const SpaceJson::Json& j);
    SpaceJson::Json toJson() const;
};

struct UserSpaceFileSourceModel {
    std::optional<QString> id;
    std::optional<int> createUser, createDept;
    std::optional<QString> createTime;
    std::optional<int> updateUser;
    std::optional<QString> updateTime;
    std::optional<int> status, isDeleted;
    std::optional<QString> userId, spaceId;
    std::optional<int> fileType;
    std::optional<QString> ossCode, fileName, fileNameSave, filePath, coverPicPath;
    std::optional<int> fileSize, fileStatus;
    std::optional<QString> trashOperateTime, fileSuffix;
    std::optional<int> trashRoot;

    static UserSpaceFileSourceModel fromJson(const SpaceJson::Json& j);
    SpaceJson::Json toJson() const;
};

struct UserSpaceTrashListModel {
    std::optional<QString> id;
    std::optional<int> fileType;
    std::optional<QString> spaceName;
    std::optional<int> fileSize;
    std::optional<QString> fileConvertSize, filePath, coverPicPath, trashOperateTime;
    std::optional<int> isFile;
    std::optional<QString> day;

    static UserSpaceTrashListModel fromJson(const SpaceJson::Json& j);
    SpaceJson::Json toJson() const;
};

// Strict: `fromJson` answers nothing when a present, non-null value has another type.
struct UserSpaceTrashChildModel {
    std::optional<QString> id, fileType, fileNameSave, fileName, filePath, coverPicPath;
    std::optional<int> fileSize;
    std::optional<QString> fileConvertSize, fileSuffix;

    static std::optional<UserSpaceTrashChildModel> fromJson(const SpaceJson::Json& j);
    SpaceJson::Json toJson() const;
};

// The list readers of the answers.
// Folder list: only elements whose `isRoot` is the integer 0; a root or an element without an
// integer `isRoot` is not listed, and the rest is still read.
QList<UserSpaceFoldersModel> spaceFoldersOf(const SpaceJson::Json& data);
// Typed lists: each object element becomes one record, in order; anything else is skipped.
QList<UserSpaceFileSourceModel> spaceFilesOf(const SpaceJson::Json& list);
QList<UserSpaceTrashListModel> spaceTrashOf(const SpaceJson::Json& list);
// Strict lists: nothing at all when one element (or its type) does not fit.
std::optional<QList<UserSpaceTrashChildModel>> spaceTrashChildrenOf(const SpaceJson::Json& list);
// The favourites: `id`, `name`, `code`, `price`, `coverPicPath` text, `designType`, `isFree`
// integers, `isCollection` as it comes.
std::optional<QList<MaterialListRecords>> spaceCollectOf(const SpaceJson::Json& list);
