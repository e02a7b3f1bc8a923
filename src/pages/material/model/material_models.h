#pragma once
// The material library's wire records. Every field is optional: an absent key, a null, or a value
// of another JSON type than the field's leaves the field unset (never an exception), and `toJson`
// writes back only the fields that are set, in the order of the tables.
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace MaterialJson {
using Json = nlohmann::ordered_json;
// The envelope's test: `code` as text equals "200" (so the number 200 passes too).
bool isSuccess(const Json& reply);
// `code` as text: a string as it is, a number in its shortest form, "" for anything else.
QString codeText(const Json& reply);
std::optional<QString> text(const Json& j, const char* key);
std::optional<int> integer(const Json& j, const char* key);
std::optional<bool> boolean(const Json& j, const char* key);
// List query values: the keys joined with ",".
QString joinKeys(const QStringList& keys);
}  // namespace MaterialJson

// One material of a home row or of the all-materials grid.
struct MaterialListRecords {
    std::optional<QString> id, name, code, price, coverPicPath;
    std::optional<int> designType, isFree;
    // Any JSON value as sent; only the integer 1 means "in the favourites".
    MaterialJson::Json isCollection;

    bool isCollected() const;
    static MaterialListRecords fromJson(const MaterialJson::Json& j);
    MaterialJson::Json toJson() const;
};

// One theme of the home page.
struct MaterialSubjectData {
    std::optional<QString> id, name, icon, description;
    std::optional<int> mateCount, sort;
    std::optional<QStringList> attrIds;

    static MaterialSubjectData fromJson(const MaterialJson::Json& j);
    MaterialJson::Json toJson() const;
};

// One banner of the home carousel.
struct MaterialBannerData {
    std::optional<QString> id, name, picPath, link;
    std::optional<QStringList> attrIds;

    static MaterialBannerData fromJson(const MaterialJson::Json& j);
    MaterialJson::Json toJson() const;
};

// A node of the attribute tree; `children` is unset (no list at all) when the key is absent or null.
struct Attr {
    std::optional<QString> id, parentId;
    std::optional<QList<Attr>> children;
    std::optional<bool> hasChildren;
    std::optional<QString> title, key, value;

    static Attr fromJson(const MaterialJson::Json& j);
    MaterialJson::Json toJson() const;
};

// One option of a flat option list (design types, featured types).
struct DesignType {
    std::optional<QString> dictKey, dictValue;

    static DesignType fromJson(const MaterialJson::Json& j);
    MaterialJson::Json toJson() const;
};

// The details of one material.
struct MaterialInfo {
    std::optional<QString> id, name, description, price;
    std::optional<int> isFree;
    std::optional<QString> author, coverPicPath;
    std::optional<bool> isCollection;
    std::optional<QString> createTime, designType;

    static MaterialInfo fromJson(const MaterialJson::Json& j);
    MaterialJson::Json toJson() const;
};

// The whole reply of the detail endpoint; `data` is unset when the reply's `data` is null.
struct MaterialDetail {
    QString code;
    std::optional<MaterialInfo> data;
    std::optional<QString> msg;
    std::optional<bool> success;

    static MaterialDetail fromJson(const MaterialJson::Json& j);
    MaterialJson::Json toJson() const;
};

// The list parts of the replies: each element that is an object becomes one record, in order.
QList<MaterialListRecords> materialRecordsOf(const MaterialJson::Json& list);
QList<MaterialSubjectData> subjectsOf(const MaterialJson::Json& list);
QList<MaterialBannerData> bannersOf(const MaterialJson::Json& list);
QList<DesignType> designTypesOf(const MaterialJson::Json& list);
QList<Attr> attrsOf(const MaterialJson::Json& list);
